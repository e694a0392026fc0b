// The palette checks of an image command, fed from the screen, the palette registers and the
// capture's masks.
#pragma once
#include "codec/capture.h"

namespace builder {

// After the first picture of "diff" is captured: keeps its colour numbers and its palette.
void keep_first_picture();
// After the rectangle mask is built, before the record is encoded.
void check_captured_record(const codec::CaptureArea& area, bool difference);

} // namespace builder
