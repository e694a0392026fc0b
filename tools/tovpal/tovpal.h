// tovpal: gives a set of pictures one shared palette, for a build script whose one "pal"
// serves every record. "tovpal [OPTIONS] --out DIR PICTURE..." writes, into DIR, each picture
// as an indexed PNG of its base name in that palette, and palette.png, 16 x 16 pixels, pixel
// e on entry e.
#pragma once
#include <string>
#include <vector>

namespace tovpal {

// The exit code: 0 when every file is written, 1 with a message and nothing written otherwise.
int run(const std::vector<std::string>& arguments);

} // namespace tovpal
