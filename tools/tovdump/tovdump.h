// tovdump, the graphics pack viewer.
//
//   tovdump PACK               lists the title, the description and every record
//   tovdump PACK --png DIR     also writes each record as a PNG into DIR (created if missing):
//                              NNN-normal.png, NNN-transparent.png, NNN-difference.png: the
//                              whole 640 x 480 screen, pixels the record does not draw
//                              transparent, in the colours the palette records before it set
//                              (a grey ramp for entries none has set); NNN-palette.png: a
//                              swatch of 16 x 16 cells of 16 x 16 pixels, entry e at column
//                              e mod 16 and row e div 16, the entries it does not set transparent.
//   tovdump PACK --mag DIR     also writes each image record as NNNK.mag into DIR, K the first
//                              letter of its kind (a DOS 8.3 name): its rectangle at its place,
//                              undrawn pixels colour 0, 16 colours when every number is below
//                              16 (else 256), in the palette in force, the pack's title as the
//                              comment. Both options may be given.
//   --indexed                  the PNGs of image records indexed, colour numbers kept; undrawn
//                              pixels the lowest entry the record leaves unused (tRNS alpha 0),
//                              or, when it uses all 256, 0 and NNN-KIND-mask.png beside it
//   --crop                     each PNG only over the box of its drawn pixels, named
//                              NNN-KIND+X+Y.png, X and Y also in its oFFs chunk
//   --composite                also NNN-screen.png: the screen after each image record when the
//                              records are drawn in order over each other
//   --palette N | PICTURE      every picture in the palette the pack holds at record N, or in
//                              an indexed picture's palette, instead of the one in force
//   --sheet FILE.png           one picture of the whole pack: thumbnails, numbers, kinds, sizes
//
// Under an image record whose colour numbers the palette it is shown in does not all set, the
// listing prints one "note:" line.
//
// A malformed pack is listed up to its fault, which is reported with its byte offset on the
// error stream; the exit code is then 1.
#pragma once
#include <span>
#include <string>

namespace tovdump {

[[noreturn]] void run(std::span<const std::string> arguments);

} // namespace tovdump
