// picvu, the image loader: draws one PNG, GIF, BMP, MAG, MAKI01, Pi or PIC picture on the 640 x 480,
// 256-colour screen.
//
//   picvu [-t] [-pN] NAME
//
// Without -t the screen is cleared to colour 0 and the picture drawn at the top left. An
// indexed picture keeps its colour numbers and loads the palette entries it defines; entries
// it does not define keep the colours they have. A true-colour picture is quantised to at most
// 256 colours, which become palette entries 0 onwards; its transparent pixels, if any, all get
// colour number 255, which no opaque colour shares. Every pixel of the picture is drawn,
// transparent or not, so that a "clear" capture finds the transparent colour number.
//
// With -t the picture is drawn over what the screen shows and the palette is kept: transparent
// pixels (alpha below half in a PNG, through tRNS too, or a BMP; the GIF transparent index)
// are left alone; the others keep their colour numbers when the picture's palette agrees with
// the screen's for every number they use, and take the nearest colour of the screen's palette
// otherwise (nearest in RGB, the lowest entry on a tie).
//
// -pN (N = 0 to 15) is the picture's position in the builder's name list. Every position draws
// at the top left (a MAG picture at its own rectangle), so that what a capture finds does not
// depend on it; N names the picture in messages.
//
// A picture wider than 640 or taller than 480 is clipped, with a note on the error stream.
// A name that cannot be read or decoded leaves the screen untouched: the message goes to the
// error stream and the exit code is 1.
#pragma once
#include <span>
#include <string>

namespace picvu {

// The whole program; ends through pc98::dos::terminate.
[[noreturn]] void run(std::span<const std::string> arguments);

} // namespace picvu
