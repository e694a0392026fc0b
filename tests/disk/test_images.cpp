#include "tests/disk/test_images.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace disk_test {
namespace {

void put16(Bytes& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

void put32(Bytes& bytes, size_t at, uint32_t value)
{
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

void append(Bytes& to, const uint8_t* from, size_t count) { to.insert(to.end(), from, from + count); }

uint8_t size_code(uint32_t sector_size)
{
    uint8_t n = 0;
    while ((128u << n) < sector_size)
        ++n;
    return n;
}

// The flat formats: a header, then every sector in order.
Image flat_after(const std::string& format, Bytes header, const Bytes& disk, uint32_t sector_size,
                 uint64_t volume_first_sector)
{
    Image image{format, std::move(header), {}, sector_size, volume_first_sector};
    const uint64_t start = image.bytes.size();
    for (uint64_t s = 0; s < disk.size() / sector_size; ++s)
        image.sector_at.push_back(start + s * sector_size);
    image.bytes.insert(image.bytes.end(), disk.begin(), disk.end());
    return image;
}

// A hard disk of the shape with the volume from cylinder 1: sector 0 the IPL, sector 1 the
// partition table (32-byte entries: mid, sid, two reserved bytes, the IPL's sector, head and
// cylinder, the start's, the end's, a 16-byte name; cylinder, head and sector from 0).
Bytes partitioned(const Bytes& volume, const DiskShape& shape)
{
    Bytes disk(shape.bytes(), 0);
    const uint64_t cylinder = uint64_t(shape.heads) * shape.sectors * shape.sector_size;
    if (volume.size() > disk.size() - cylinder)
        throw std::logic_error("volume larger than the disk");
    disk[0] = 0xCB;
    disk[shape.sector_size - 2] = 0x55;
    disk[shape.sector_size - 1] = 0xAA;
    const size_t entry = shape.sector_size;
    disk[entry + 0] = 0xA0;  // bootable, MS-DOS
    disk[entry + 1] = 0xA1;  // active
    put16(disk, entry + 6, 1);
    put16(disk, entry + 10, 1);
    put16(disk, entry + 14, shape.cylinders - 1);
    const char name[] = "MS-DOS 6.20     ";
    std::copy(name, name + 16, disk.begin() + entry + 16);
    std::copy(volume.begin(), volume.end(), disk.begin() + cylinder);
    return disk;
}

Bytes fdi_header(uint32_t type, uint64_t data, const DiskShape& shape)
{
    Bytes header(4096, 0);
    const uint32_t fields[] = {0, type, 4096, uint32_t(data), shape.sector_size, shape.sectors, shape.heads,
                               shape.cylinders};
    for (size_t i = 0; i < 8; ++i)
        put32(header, i * 4, fields[i]);
    return header;
}

} // namespace

std::string shell_quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Outcome shell(const std::string& command)
{
    char out_name[] = "/tmp/disk-test-out-XXXXXX", err_name[] = "/tmp/disk-test-err-XXXXXX";
    close(mkstemp(out_name));
    close(mkstemp(err_name));
    const std::string full = "(" + command + ") > " + out_name + " 2> " + err_name + " < /dev/null";
    const int status = std::system(full.c_str());
    auto text = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        std::remove(name);
        return content;
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out_name), text(err_name)};
}

Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

void write_file(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes random_bytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

Bytes mformat_volume(const std::string& scratch, uint64_t bytes, uint32_t sector_size,
                     const std::string& mformat_options)
{
    const std::string path = scratch + "/mformat.img";
    write_file(path, Bytes(bytes, 0));
    const Outcome made = shell("MTOOLS_SKIP_CHECK=1 mformat -i " + shell_quoted(path) + " -T " +
                               std::to_string(bytes / sector_size) + " -M " + std::to_string(sector_size) + " " +
                               mformat_options + " ::");
    if (made.exit_code != 0)
        throw std::runtime_error("mformat failed: " + made.err);
    Bytes volume = read_file(path);
    std::remove(path.c_str());
    return volume;
}

Bytes hand_made_volume_256(uint32_t total_sectors)
{
    constexpr uint32_t sector = 256, root_entries = 64;
    // Enough FAT for every cluster the volume could have, 12 bits each.
    const uint32_t fat_sectors = ((total_sectors + 2) * 3 / 2 + sector - 1) / sector;
    Bytes volume(uint64_t(total_sectors) * sector, 0);
    const uint8_t jump[] = {0xEB, 0x3C, 0x90, 'H', 'A', 'N', 'D', 'M', 'A', 'D', 'E'};
    std::copy(std::begin(jump), std::end(jump), volume.begin());
    put16(volume, 0x0B, sector);
    volume[0x0D] = 1;        // sectors a cluster
    put16(volume, 0x0E, 1);  // reserved
    volume[0x10] = 2;        // FATs
    put16(volume, 0x11, root_entries);
    put16(volume, 0x13, total_sectors);
    volume[0x15] = 0xF8;
    put16(volume, 0x16, fat_sectors);
    put16(volume, 0x18, 33);
    put16(volume, 0x1A, 8);
    for (uint32_t copy = 0; copy < 2; ++copy) {
        const size_t at = size_t(1 + copy * fat_sectors) * sector;
        volume[at] = 0xF8;
        volume[at + 1] = volume[at + 2] = 0xFF;
    }
    return volume;
}

Image wrap_flat(const std::string& format, const Bytes& volume)
{
    return flat_after(format, {}, volume, 512, 0);
}

Image wrap_fdi(const Bytes& volume, const DiskShape& shape)
{
    return flat_after("FDI", fdi_header(0x90, volume.size(), shape), volume, shape.sector_size, 0);
}

Image wrap_hdi(const Bytes& volume, const DiskShape& shape)
{
    return flat_after("HDI", fdi_header(0, shape.bytes(), shape), partitioned(volume, shape), shape.sector_size,
                      uint64_t(shape.heads) * shape.sectors);
}

Image wrap_nhd(const Bytes& volume, const DiskShape& shape)
{
    Bytes header(512, 0);
    const char signature[] = "T98HDDIMAGE.R0";
    std::copy(signature, signature + sizeof signature, header.begin());
    put32(header, 0x110, 512);
    put32(header, 0x114, shape.cylinders);
    put16(header, 0x118, shape.heads);
    put16(header, 0x11A, shape.sectors);
    put16(header, 0x11C, shape.sector_size);
    return flat_after("NHD", header, partitioned(volume, shape), shape.sector_size,
                      uint64_t(shape.heads) * shape.sectors);
}

Image wrap_thd(const Bytes& volume, uint32_t cylinders)
{
    const DiskShape shape{cylinders, 8, 33, 256};
    Bytes header(256, 0);
    put16(header, 0, cylinders);
    return flat_after("THD", header, partitioned(volume, shape), 256, 8 * 33);
}

Image wrap_d88(const Bytes& volume, const DiskShape& shape)
{
    // Header: name, reserved, write protect at 1Ah, media at 1Bh (20h: 2HD), size at 1Ch,
    // 164 track offsets at 20h; then each track's sectors, a 16-byte ID (C, H, R, N, sectors
    // on the track, density, deleted mark, status, five reserved, data size) before the data.
    Image image{"D88", Bytes(0x2B0, 0), std::vector<uint64_t>(volume.size() / shape.sector_size), shape.sector_size, 0};
    image.bytes[0x1B] = 0x20;
    const uint32_t tracks = shape.cylinders * shape.heads;
    for (uint32_t t = 0; t < tracks; ++t) {
        put32(image.bytes, 0x20 + t * 4, uint32_t(image.bytes.size()));
        for (uint32_t i = 0; i < shape.sectors; ++i) {
            const uint32_t r = shape.sectors - i;  // last sector first
            const uint64_t sector = uint64_t(t) * shape.sectors + (r - 1);
            Bytes id(16, 0);
            id[0] = uint8_t(t / shape.heads);
            id[1] = uint8_t(t % shape.heads);
            id[2] = uint8_t(r);
            id[3] = size_code(shape.sector_size);
            put16(id, 4, shape.sectors);
            put16(id, 14, shape.sector_size);
            append(image.bytes, id.data(), id.size());
            image.sector_at[sector] = image.bytes.size();
            append(image.bytes, volume.data() + sector * shape.sector_size, shape.sector_size);
        }
    }
    put32(image.bytes, 0x1C, uint32_t(image.bytes.size()));
    return image;
}

Image wrap_nfd_r0(const Bytes& volume, const DiskShape& shape)
{
    // "T98FDDIMAGE.R0", comment, header size at 110h, protect 114h, heads 115h; at 120h 163
    // tracks of 26 sector IDs of 16 bytes (C = FFh: none); the data in the IDs' order.
    constexpr size_t ids = 0x120, header_size = 0x120 + 163 * 26 * 16 + 16;
    Image image{"NFD r0", Bytes(header_size, 0), std::vector<uint64_t>(volume.size() / shape.sector_size),
                shape.sector_size, 0};
    const char signature[] = "T98FDDIMAGE.R0";
    std::copy(signature, signature + sizeof signature, image.bytes.begin());
    put32(image.bytes, 0x110, header_size);
    image.bytes[0x115] = uint8_t(shape.heads);
    for (size_t t = 0; t < 163; ++t)
        for (size_t s = 0; s < 26; ++s)
            image.bytes[ids + (t * 26 + s) * 16] = 0xFF;
    for (uint32_t t = 0; t < shape.cylinders * shape.heads; ++t)
        for (uint32_t i = 0; i < shape.sectors; ++i) {
            const uint32_t r = shape.sectors - i;
            const uint64_t sector = uint64_t(t) * shape.sectors + (r - 1);
            const size_t id = ids + (t * 26 + i) * 16;
            image.bytes[id] = uint8_t(t / shape.heads);
            image.bytes[id + 1] = uint8_t(t % shape.heads);
            image.bytes[id + 2] = uint8_t(r);
            image.bytes[id + 3] = size_code(shape.sector_size);
            image.bytes[id + 4] = 1;     // MFM
            image.bytes[id + 10] = 0x90; // 1 MB drive
            image.sector_at[sector] = image.bytes.size();
            append(image.bytes, volume.data() + sector * shape.sector_size, shape.sector_size);
        }
    return image;
}

NfdFile nfd_r1(const std::vector<NfdTrack>& tracks, uint8_t heads)
{
    // "T98FDDIMAGE.R1", comment, header size at 110h, protect, heads; 164 offsets of track
    // headers at 120h, then per track a 16-byte header (sector IDs, special records) followed
    // by its 16-byte sector IDs (C, H, R, N, MFM, DDAM, status, ST0 to ST2, retries, PDA) and
    // special-read records (command at 0, retries at 9, data length at 10). The data after the
    // header, track by track: each sector's copies in the IDs' order, then each record's data.
    NfdFile nfd{Bytes(0x3C0, 0), {}};
    const char signature[] = "T98FDDIMAGE.R1";
    std::copy(signature, signature + sizeof signature, nfd.bytes.begin());
    nfd.bytes[0x115] = heads;
    for (size_t t = 0; t < tracks.size(); ++t) {
        put32(nfd.bytes, 0x120 + t * 4, uint32_t(nfd.bytes.size()));
        Bytes header(16, 0);
        put16(header, 0, uint32_t(tracks[t].sectors.size()));
        put16(header, 2, uint32_t(tracks[t].special_lengths.size()));
        append(nfd.bytes, header.data(), 16);
        for (const NfdSector& s : tracks[t].sectors) {
            const uint8_t id[16] = {s.cylinder, s.head, s.record, s.size_code, 1, 0, 0, 0, 0, 0, s.retries, 0x90};
            append(nfd.bytes, id, 16);
        }
        for (uint32_t length : tracks[t].special_lengths) {
            Bytes special(16, 0);
            special[0] = 0x02;  // the read command
            put32(special, 10, length);
            append(nfd.bytes, special.data(), 16);
        }
    }
    put32(nfd.bytes, 0x110, uint32_t(nfd.bytes.size()));
    for (const NfdTrack& track : tracks) {
        nfd.data_at.emplace_back();
        for (const NfdSector& s : track.sectors) {
            nfd.data_at.back().push_back(nfd.bytes.size());
            append(nfd.bytes, s.copies.data(), s.copies.size());
        }
        for (uint32_t length : track.special_lengths)
            nfd.bytes.insert(nfd.bytes.end(), length, 0x4E);
    }
    return nfd;
}

Image wrap_nfd_r1(const Bytes& volume, const DiskShape& shape)
{
    std::vector<NfdTrack> tracks(shape.cylinders * shape.heads);
    tracks[0].special_lengths = {100};
    for (uint32_t t = 0; t < tracks.size(); ++t)
        for (uint32_t i = 0; i < shape.sectors; ++i) {
            const uint32_t r = shape.sectors - i;  // last sector first
            const auto data = volume.begin() + (uint64_t(t) * shape.sectors + (r - 1)) * shape.sector_size;
            tracks[t].sectors.push_back({uint8_t(t / shape.heads), uint8_t(t % shape.heads), uint8_t(r),
                                         size_code(shape.sector_size), 0, Bytes(data, data + shape.sector_size)});
        }
    NfdFile nfd = nfd_r1(tracks, uint8_t(shape.heads));
    Image image{"NFD r1", std::move(nfd.bytes), std::vector<uint64_t>(volume.size() / shape.sector_size),
                shape.sector_size, 0};
    for (uint32_t t = 0; t < tracks.size(); ++t)
        for (uint32_t i = 0; i < shape.sectors; ++i)
            image.sector_at[uint64_t(t) * shape.sectors + (shape.sectors - i - 1)] = nfd.data_at[t][i];
    return image;
}

Bytes volume_of(const Image& image, const Bytes& file, uint64_t volume_bytes)
{
    Bytes volume;
    for (uint64_t s = image.volume_first_sector; volume.size() < volume_bytes; ++s)
        append(volume, file.data() + image.sector_at[s], image.sector_size);
    volume.resize(volume_bytes);
    return volume;
}

Bytes outside_sectors(const Image& image, const Bytes& file)
{
    std::vector<bool> inside(file.size(), false);
    for (uint64_t at : image.sector_at)
        std::fill(inside.begin() + at, inside.begin() + at + image.sector_size, true);
    Bytes outside;
    for (size_t i = 0; i < file.size(); ++i)
        if (!inside[i])
            outside.push_back(file[i]);
    return outside;
}

std::map<std::string, Bytes> files_by_mtools(const std::string& volume_path)
{
    const std::string env = "MTOOLS_SKIP_CHECK=1 ";
    const Outcome listing = shell(env + "mdir -/ -b -i " + shell_quoted(volume_path) + " ::/");
    if (listing.exit_code != 0)
        throw std::runtime_error("mdir failed: " + listing.err);
    std::map<std::string, Bytes> files;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("::/", 0) != 0 || line == "::/")
            continue;
        const std::string path = line.substr(3);
        if (path.back() == '/') {
            files[path] = {};  // a folder
            continue;
        }
        const Outcome copy = shell(env + "mcopy -n -i " + shell_quoted(volume_path) + " " + shell_quoted(line) + " /dev/stdout");
        if (copy.exit_code != 0)
            throw std::runtime_error("mcopy failed on " + line + ": " + copy.err);
        files[path] = Bytes(copy.out.begin(), copy.out.end());
    }
    return files;
}

std::string fsck_findings(const std::string& volume_path)
{
    const Outcome checked = shell("fsck.fat -n " + shell_quoted(volume_path));
    return checked.exit_code == 0 ? "" : checked.out + checked.err;
}

} // namespace disk_test
