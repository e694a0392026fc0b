// The handlers the engine installs in the vector table.
#pragma once

namespace playback {

void sample_interrupt();  // INT 08h with the beeper or the SSG, once per sample period
void tick_interrupt();    // INT 08h with the 86 board, every 25 ms
void fifo_interrupt();    // the 86 board's FIFO request
void frame_interrupt();   // INT 0Ah, vertical retrace

} // namespace playback
