// What picvu made of a picture file, kept for the later loader runs of its process (tov runs
// its own picvu in its process, once per picture): a picture named again, and unchanged, is
// decoded and quantised once. The memory is bounded; the longest unused go first.
#pragma once
#include <memory>
#include <string>

#include "pictures/picture.h"
#include "platform/host/input_file.h"

namespace picvu {

enum class Stage { decoded, quantised };

// Shared, so that keeping a picture copies none of its pixels.
using SharedPicture = std::shared_ptr<const pictures::Picture>;

struct KeptPicture {
    SharedPicture picture;
    std::string note;  // the decoder's note, given again with the picture
};

// The picture kept for a file of this identity at `stage`, or null.
const KeptPicture* find_kept(const pc98::host::FileIdentity& file, Stage stage);
void keep(const pc98::host::FileIdentity& file, Stage stage, KeptPicture picture);

// Far more than one run of a build script names again, within the few megabytes a run takes.
constexpr size_t kept_pictures_bytes = 4u << 20;

} // namespace picvu
