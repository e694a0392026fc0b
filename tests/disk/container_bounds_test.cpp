// The container readers at the edges of what their headers give, on images from the tests' own
// writers: the whole image read, one byte less (or more, where the size tells the format)
// refused or not taken for the format, a header field one past what the reader takes refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "platform/disk/container.h"
#include "platform/disk/disk_error.h"
#include "tests/disk/test_images.h"

namespace {

using namespace disk_test;
using Reader = std::function<std::optional<pc98::disk::Container>(pc98::disk::ContainerBytes)>;

void put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}
uint32_t get32(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

Bytes cut(Bytes bytes, size_t less)
{
    bytes.resize(bytes.size() - less);
    return bytes;
}

Bytes filled(size_t count, uint8_t value) { return Bytes(count, value); }

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What a reader makes of an image: the disk, or nothing and the refusal's words (none when the
// image is not taken for its format).
struct Reading {
    std::optional<pc98::disk::Container> container;
    std::string error;
};

Reading read_with(const Reader& read, const Bytes& image)
{
    Reading reading;
    try {
        reading.container = read(image);
    } catch (const pc98::disk::DiskError& e) {
        reading.error = e.what();
    }
    return reading;
}

TEST(ContainerBounds, EachReaderTakesItsWholeImageAndRefusesOneByteLess)
{
    const DiskShape floppy{77, 2, 8, 1024}, hard_disk{4, 2, 17, 512};
    const Bytes fdi = wrap_fdi(random_bytes(floppy.bytes(), 1), floppy).bytes;
    const Bytes d88 = wrap_d88(random_bytes(floppy.bytes(), 2), floppy).bytes;
    const Bytes nhd = wrap_nhd(random_bytes(3 * 2 * 17 * 512, 3), hard_disk).bytes;
    // FDI: data_size at 12 one byte short of the geometry's sectors, the file cut to match.
    Bytes fdi_short = cut(fdi, 1);
    put32(fdi_short, 12, get32(fdi, 12) - 1);
    // D88: the disk's size at 1Ch one byte short: the last sector's data runs past it.
    Bytes d88_short = d88;
    put32(d88_short, 0x1C, get32(d88, 0x1C) - 1);
    // NHD: the header's size at 110h just below the 120h bytes of the header itself.
    Bytes nhd_inside = nhd;
    put32(nhd_inside, 0x110, 0x11F);
    const Bytes thd = wrap_thd(random_bytes(2 * 8 * 33 * 256, 4), 3).bytes;
    Bytes thd_marked = thd;  // header bytes 2 to 255 are zero in a THD
    thd_marked[2] = 1;
    // NFD r1: the last track's header (pointer at 120h + 4 x 153) moved to the file's last 16
    // bytes, or to 31 bytes before the end where it gives one sector ID (16 bytes more).
    const Bytes nfd = wrap_nfd_r1(random_bytes(floppy.bytes(), 5), floppy).bytes;
    Bytes nfd_header_past = nfd, nfd_ids_past = nfd;
    put32(nfd_header_past, 0x120 + 4 * 153, uint32_t(nfd.size() - 15));
    put32(nfd_ids_past, 0x120 + 4 * 153, uint32_t(nfd.size() - 31));
    std::fill(nfd_ids_past.end() - 31, nfd_ids_past.end() - 27, 0);
    nfd_ids_past[nfd.size() - 31] = 1;  // one sector, no special record
    const struct {
        const char* what;
        Reader read;
        Bytes image;
        const char* refusal;  // nullptr: read; "": not taken for the format
    } cases[] = {
        {"FDI", pc98::disk::read_fdi_or_hdi, fdi, nullptr},
        {"FDI data one byte short", pc98::disk::read_fdi_or_hdi, fdi_short,
         "FDI header's geometry needs 1261568 bytes of sectors, the image holds 1261567"},
        {"FDI file one byte short", pc98::disk::read_fdi_or_hdi, cut(fdi, 1), ""},
        {"D88", pc98::disk::read_d88, d88, nullptr},
        {"D88 disk one byte short", pc98::disk::read_d88, d88_short, "runs past the end of the disk"},
        {"D88 file one byte short", pc98::disk::read_d88, cut(d88, 1), ""},
        {"NHD", pc98::disk::read_nhd, nhd, nullptr},
        {"NHD file one byte short", pc98::disk::read_nhd, cut(nhd, 1), "NHD image is shorter than its header"},
        {"NHD header of 11Fh bytes", pc98::disk::read_nhd, nhd_inside, "NHD image is shorter than its header"},
        {"THD", pc98::disk::read_thd, thd, nullptr},
        {"THD file one byte short", pc98::disk::read_thd, cut(thd, 1), ""},
        {"THD file one byte long", pc98::disk::read_thd, [&] { Bytes b = thd; b.push_back(0); return b; }(), ""},
        {"THD with byte 2 of its header set", pc98::disk::read_thd, thd_marked, ""},
        {"NFD r1", pc98::disk::read_nfd, nfd, nullptr},
        {"NFD r1 track header one byte past the end", pc98::disk::read_nfd, nfd_header_past,
         "NFD track 153 header lies past the end of the image"},
        {"NFD r1 sector ID one byte past the end", pc98::disk::read_nfd, nfd_ids_past,
         "NFD track 153 IDs run past the end of the image"},
        {"NHD cut inside its header", pc98::disk::read_nhd, cut(nhd, nhd.size() - 0x11F), "NHD image ends inside its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [container, error] = read_with(c.read, c.image);
        if (!c.refusal) {
            EXPECT_TRUE(container) << error;
        } else if (!*c.refusal) {
            EXPECT_FALSE(container);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_FALSE(container);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

// NFD r1 sectors as the format describes them: N gives 128 << N bytes; a sector read again on
// retry holds 1 + retries copies, the first its data; the disk is each track's sectors in the
// order of their numbers. Every copy and sector is filled with its own byte, so that a copy
// taken for another, or data a sector too short or too long, shows.
TEST(ContainerBounds, NfdR1SectorsTakeTheSizeOfTheirCodeAndTheFirstOfTheirCopies)
{
    const struct {
        const char* what;
        std::vector<NfdTrack> tracks;  // tracks 0 and 1: cylinder 0, heads 0 and 1
        Bytes disk;                    // empty: refused
        const char* refusal;
    } cases[] = {
        {"a sector of two retries before a sector of none",
         {{{{0, 0, 2, 1, 2, joined({filled(256, 0xA1), filled(256, 0xA2), filled(256, 0xA3)})},
            {0, 0, 1, 1, 0, filled(256, 0xB1)}},
           {}},
          {{{0, 1, 1, 1, 0, filled(256, 0xC1)}, {0, 1, 2, 1, 0, filled(256, 0xC2)}}, {}}},
         joined({filled(256, 0xB1), filled(256, 0xA1), filled(256, 0xC1), filled(256, 0xC2)}), nullptr},
        {"the last sector of the disk read 255 times more",
         {{{{0, 0, 1, 0, 255, [] {
                 Bytes copies;
                 for (int copy = 0; copy < 256; ++copy)
                     copies.insert(copies.end(), 128, uint8_t(copy));
                 return copies;
             }()}},
           {}}},
         filled(128, 0), nullptr},
        {"sizes 128, 1024 and 512 on two tracks",
         {{{{0, 0, 2, 3, 0, filled(1024, 0x12)}, {0, 0, 1, 0, 0, filled(128, 0x11)}}, {}},
          {{{0, 1, 1, 2, 0, filled(512, 0x13)}}, {}}},
         joined({filled(128, 0x11), filled(1024, 0x12), filled(512, 0x13)}), nullptr},
        {"size code 7, 16384 bytes, retried once, and a special record after it",
         {{{{0, 0, 1, 7, 1, joined({filled(16384, 0x21), filled(16384, 0x22)})}}, {300}},
          {{{0, 1, 1, 0, 0, filled(128, 0x23)}}, {}}},
         joined({filled(16384, 0x21), filled(128, 0x23)}), nullptr},
        {"size code 8", {{{{0, 0, 1, 8, 0, filled(32768, 0x31)}}, {}}}, {},
         "NFD track 0 sector 1 has the size code 8, past the 7 of 16384 bytes"},
        {"size code 131 (8 with bit 7 set)", {{{{0, 0, 1, 0x83, 0, filled(1024, 0x32)}}, {}}}, {},
         "NFD track 0 sector 1 has the size code 131"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NfdFile nfd = nfd_r1(c.tracks, 2);
        const auto [container, error] = read_with(pc98::disk::read_nfd, nfd.bytes);
        if (c.refusal) {
            EXPECT_FALSE(container);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(container) << error;
        ASSERT_EQ(container->sectors.size(), c.disk.size());
        Bytes disk(c.disk.size());
        container->sectors.read(nfd.bytes, 0, disk);
        EXPECT_TRUE(disk == c.disk);
        // The disk's first sector, listed last on track 0, is read in place: from its first copy.
        EXPECT_EQ(container->sectors.file_offset_of(0, 1), nfd.data_at[0].back());
    }
}

} // namespace
