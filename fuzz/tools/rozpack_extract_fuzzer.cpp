// Fuzzes what `rozpack --extract` does with a pack: parsing, decoding every sample, naming its
// file, and (for small packs) the whole extraction into a scratch folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz/tools/scratch_folder.h"
#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/extract_pack.h"
#include "tools/rozpack/sample_file_name.h"

namespace {

// A name from a pack must never lead out of the folder nor hold a control character.
void check_file_name(const std::string& name)
{
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        std::abort();
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto pack = rozpack::parse_pack(std::span<const uint8_t>(data, size));
    if (!pack)
        return 0;
    size_t points = 0;
    for (size_t i = 0; i < pack->records.size(); ++i) {
        const rozpack::SoundRecord& record = pack->records[i];
        const std::vector<int8_t> decoded = rozpack::sample_points(record);
        if (decoded.size() != (rozpack::is_adpcm(record.format) ? 2 : 1) * record.data.size())
            std::abort();
        points += decoded.size();
        check_file_name(rozpack::sample_file_name(i, rozpack::shown_text(record.source_name)));
    }
    if (pack->records.size() <= 4 && points <= 65536) {
        const std::string folder = scratch_folder();
        const std::string pack_path = folder + "/input.roz";
        if (rozpack::write_file_atomically(pack_path, std::span<const uint8_t>(data, size)))
            return 0;
        std::ostringstream out;
        rozpack::extract_pack({pack_path, folder + "/out"}, out);
        std::filesystem::remove_all(folder + "/out");
    }
    return 0;
}
