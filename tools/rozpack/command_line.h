// The command line of rozpack:
//   rozpack OUT.roz [--force] [--author TEXT] [--adpcm | --pcm8] [--rate HZ] FILE...
//   rozpack --extract PACK DIR
//   rozpack --manifest DIR/pack.txt OUT.roz [--force]
//   rozpack --p86 OUT.P86 PACK.roz [--force]
// --adpcm, --pcm8 and --rate apply to the files that follow them, so one pack may mix formats
// and rates: rozpack out.roz a.wav --adpcm b.wav --pcm8 --rate 8000 c.wav
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tools/rozpack/pack_format.h"
#include "tools/rozpack/result.h"

namespace rozpack {

// One record to make, from one sound file.
struct InputSpec {
    std::string path;
    SampleFormat format = SampleFormat::Pcm8;
    int rate = 0;  // 0: the file's own rate, brought down to 44100 Hz when it is above
    // From a manifest: the source name field's bytes exactly (otherwise the file's name in
    // Shift-JIS), and a file of ADPCM bytes taken as they are while the sound file still holds
    // exactly what they decode to.
    std::optional<std::string> source_name;
    std::string kept_adpcm;
};

struct MakeOptions {
    std::string output;
    std::string author;                        // as typed (UTF-8)
    std::optional<std::string> author_field;   // from a manifest: the field's bytes exactly
    HeaderReserved header_reserved{};          // from a manifest: header bytes 3 to 7
    std::string manifest;                      // the manifest they come from, if any
    bool force = false;                        // replace whatever file OUT is
    std::vector<InputSpec> inputs;
};

struct ExtractOptions {
    std::string pack;
    std::string directory;
};

struct ManifestOptions {
    std::string manifest;
    std::string output;
    bool force = false;
};

// A pack's samples written as the P86 bank of the 86 board's PCM driver.
struct P86Options {
    std::string output;
    std::string pack;
    bool force = false;
};

using Command = std::variant<MakeOptions, ExtractOptions, ManifestOptions, P86Options>;

// The arguments after the program name (--help and --version are answered before).
Result<Command> parse_command_line(const std::vector<std::string>& args);

} // namespace rozpack
