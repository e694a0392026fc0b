// Images for the disk tests, made independently of the disk layers: FAT volumes by mtools'
// mformat (or, for 256-byte sectors, which mformat does not make, by hand from the FAT
// layout), wrapped in each container by small writers made from the formats' public
// descriptions, and checked after every write by mtools and fsck.fat.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace disk_test {

using Bytes = std::vector<uint8_t>;

struct Outcome {
    int exit_code;
    std::string out, err;
};
// A shell command; its standard output and error.
Outcome shell(const std::string& command);
std::string shell_quoted(const std::string& text);

Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);
Bytes random_bytes(size_t count, uint32_t seed);

// A FAT volume made by mformat on a file of `bytes` bytes, with logical sectors of
// `sector_size` and `mformat_options` (geometry, clusters, root size) besides.
Bytes mformat_volume(const std::string& scratch, uint64_t bytes, uint32_t sector_size,
                     const std::string& mformat_options);
// A FAT12 volume of 256-byte sectors, 1 a cluster, two FATs and 64 root entries, built by hand.
Bytes hand_made_volume_256(uint32_t total_sectors);

// A disk image and where, in the image file, each of the disk's sectors lies.
struct Image {
    std::string format;
    Bytes bytes;
    std::vector<uint64_t> sector_at;  // file offset of each sector, in the disk's order
    uint32_t sector_size;
    uint64_t volume_first_sector;     // where the FAT volume starts on the disk
};

struct DiskShape {
    uint32_t cylinders, heads, sectors, sector_size;
    uint64_t bytes() const { return uint64_t(cylinders) * heads * sectors * sector_size; }
};

// Floppies: the volume is the whole disk.
Image wrap_flat(const std::string& format, const Bytes& volume);                 // HDM, raw
Image wrap_fdi(const Bytes& volume, const DiskShape& shape);
Image wrap_d88(const Bytes& volume, const DiskShape& shape);     // sectors of each track in reverse
Image wrap_nfd_r0(const Bytes& volume, const DiskShape& shape);  // likewise
Image wrap_nfd_r1(const Bytes& volume, const DiskShape& shape);  // with a special-read record
// NFD r1 from its tracks, each sector with its own ID and retries: its data is one copy per
// read, 1 + retries copies of 128 << N bytes.
struct NfdSector {
    uint8_t cylinder, head, record, size_code, retries;
    Bytes copies;
};
struct NfdTrack {
    std::vector<NfdSector> sectors;
    std::vector<uint32_t> special_lengths;  // the special-read records' data, after the sectors'
};
struct NfdFile {
    Bytes bytes;
    std::vector<std::vector<uint64_t>> data_at;  // where each sector's first copy lies, by track
};
NfdFile nfd_r1(const std::vector<NfdTrack>& tracks, uint8_t heads);
// Hard disks: an IPL, a partition table of one MS-DOS entry from cylinder 1 to the last, and
// the volume at cylinder 1.
Image wrap_hdi(const Bytes& volume, const DiskShape& shape);
Image wrap_nhd(const Bytes& volume, const DiskShape& shape);
Image wrap_thd(const Bytes& volume, uint32_t cylinders);       // 8 heads, 33 sectors of 256 bytes

// The volume's bytes, gathered from the image as the test's own writer laid them out.
Bytes volume_of(const Image& image, const Bytes& file, uint64_t volume_bytes);
// The image's bytes outside its sectors (headers, tables): writes must never change them.
Bytes outside_sectors(const Image& image, const Bytes& file);

// mtools' view of a volume file: the contents of each file, by path ("SUB/A.TXT"), found by a
// recursive listing; and fsck.fat's verdict (empty when it finds nothing).
std::map<std::string, Bytes> files_by_mtools(const std::string& volume_path);
std::string fsck_findings(const std::string& volume_path);

} // namespace disk_test
