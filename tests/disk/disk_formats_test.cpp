// Every container with a FAT volume that mtools made, through every operation of pc98disk:
// after each write, mtools lists and returns exactly the files the test expects, fsck.fat
// finds nothing (where it can read the sector size), and no byte outside the sectors moves.
#include <functional>

#include <gtest/gtest.h>

#include "tests/disk/test_images.h"
#include "tests/platform/temp_dir.h"

namespace {

using namespace disk_test;

const std::string pc98disk = PROGRAMS_DIR "/pc98disk";

struct Format {
    const char* name;
    const char* file_name;
    uint64_t volume_bytes;
    uint32_t cluster_bytes;
    bool fsck_reads_it;
    std::function<Bytes(const std::string& scratch)> make_volume;
    std::function<Image(const Bytes& volume)> wrap;
};

void PrintTo(const Format& f, std::ostream* out) { *out << f.name; }

constexpr DiskShape floppy_2hd{77, 2, 8, 1024};
const std::string mformat_2hd = "-h 2 -s 8 -c 1 -r 6 -L 2 -m 0xfe";

Bytes volume_2hd(const std::string& scratch) { return mformat_volume(scratch, 1261568, 1024, mformat_2hd); }

const Format formats[] = {
    {"FDI", "game.fdi", 1261568, 1024, true, volume_2hd, [](const Bytes& v) { return wrap_fdi(v, floppy_2hd); }},
    {"HDM", "game.hdm", 1261568, 1024, true, volume_2hd, [](const Bytes& v) { return wrap_flat("HDM", v); }},
    {"D88", "game.d88", 1261568, 1024, true, volume_2hd, [](const Bytes& v) { return wrap_d88(v, floppy_2hd); }},
    {"NFD_r0", "game.nfd", 1261568, 1024, true, volume_2hd, [](const Bytes& v) { return wrap_nfd_r0(v, floppy_2hd); }},
    {"NFD_r1", "game.nfd", 1261568, 1024, true, volume_2hd, [](const Bytes& v) { return wrap_nfd_r1(v, floppy_2hd); }},
    {"raw_1440", "disk.img", 1474560, 512, true,
     [](const std::string& s) { return mformat_volume(s, 1474560, 512, "-h 2 -s 18"); },
     [](const Bytes& v) { return wrap_flat("raw", v); }},
    {"HDI_512_logical_1024", "game.hdi", 99 * 69632, 1024, true,
     [](const std::string& s) { return mformat_volume(s, 99 * 69632, 1024, "-h 8 -s 17 -H 136"); },
     [](const Bytes& v) { return wrap_hdi(v, {100, 8, 17, 512}); }},
    {"HDI_256_logical_512", "game.hdi", 79 * 34816, 512, true,
     [](const std::string& s) { return mformat_volume(s, 79 * 34816, 512, "-h 8 -s 17 -H 136"); },
     [](const Bytes& v) { return wrap_hdi(v, {80, 8, 17, 256}); }},
    {"NHD_512_logical_2048", "game.nhd", 199 * 69632, 4096, true,
     [](const std::string& s) { return mformat_volume(s, 199 * 69632, 2048, "-h 8 -s 17 -H 136"); },
     [](const Bytes& v) { return wrap_nhd(v, {200, 8, 17, 512}); }},
    {"THD_256_logical_256", "game.thd", 4000 * 256, 256, false,
     [](const std::string&) { return hand_made_volume_256(4000); },
     [](const Bytes& v) { return wrap_thd(v, 20); }},
};

class DiskFormats : public testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        const Format& f = GetParam();
        Bytes volume = f.make_volume(scratch.path());
        // Files written by mtools before the image is wrapped: what pc98disk must read and keep.
        write_file(scratch / "vol.img", volume);
        write_file(scratch / "KEEP.BIN", keep);
        write_file(scratch / "OLD.DAT", old);
        write_file(scratch / "IN.TXT", inner);
        const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";
        const std::string image = " -i " + shell_quoted(scratch / "vol.img") + " ";
        const Outcome seeded = shell(
            "cd " + shell_quoted(scratch.path()) + " && " + mtools + "mcopy" + image + "KEEP.BIN OLD.DAT ::/ && " + mtools +
            "mmd" + image + "::/DATA && " + mtools + "mcopy" + image + "IN.TXT ::/DATA/");
        ASSERT_EQ(seeded.exit_code, 0) << seeded.err;
        this->image = f.wrap(read_file(scratch / "vol.img"));
        path = scratch / f.file_name;
        write_file(path, this->image.bytes);
        header = outside_sectors(this->image, this->image.bytes);
        expected = {{"KEEP.BIN", keep}, {"OLD.DAT", old}, {"DATA/", {}}, {"DATA/IN.TXT", inner}};
    }

    Outcome run(const std::string& arguments) { return shell(shell_quoted(pc98disk) + " " + arguments); }

    void expect_run(const std::string& arguments)
    {
        const Outcome outcome = run(arguments);
        ASSERT_EQ(outcome.exit_code, 0) << arguments << ": " << outcome.err;
    }

    // What mtools and fsck.fat see in the image now.
    void expect_volume_as_expected(const std::string& step)
    {
        SCOPED_TRACE(step);
        const Bytes file = read_file(path);
        ASSERT_EQ(file.size(), image.bytes.size());
        EXPECT_EQ(outside_sectors(image, file), header) << "a byte outside the sectors changed";
        write_file(scratch / "check.img", volume_of(image, file, GetParam().volume_bytes));
        const auto files = files_by_mtools(scratch / "check.img");
        EXPECT_EQ(files.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            ASSERT_TRUE(files.count(name)) << name << " is missing";
            EXPECT_TRUE(files.at(name) == bytes) << name << " differs";
        }
        if (GetParam().fsck_reads_it) {
            EXPECT_EQ(fsck_findings(scratch / "check.img"), "");
        }
    }

    pc98::test::TempDir scratch;
    const uint32_t cluster = GetParam().cluster_bytes;
    const Bytes keep = random_bytes(3 * cluster + 17, 1);
    const Bytes old = random_bytes(5 * cluster, 2);
    const Bytes inner = random_bytes(100, 3);
    Image image;
    std::string path;
    Bytes header;
    std::map<std::string, Bytes> expected;
};

TEST_P(DiskFormats, ReadsWhatMtoolsWrote)
{
    const Outcome listing = run("ls " + shell_quoted(path));
    ASSERT_EQ(listing.exit_code, 0) << listing.err;
    EXPECT_NE(listing.out.find("KEEP.BIN"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("<DIR>"), std::string::npos) << listing.out;
    for (const char* name : {"KEEP.BIN", "DATA\\\\IN.TXT"}) {
        expect_run("get " + shell_quoted(path) + " " + shell_quoted(name) + " " + shell_quoted(scratch / "got"));
        EXPECT_TRUE(read_file(scratch / "got") == (std::string(name) == "KEEP.BIN" ? keep : inner)) << name;
    }
    const Outcome info = run("info " + shell_quoted(path));
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("consistent: yes"), std::string::npos) << info.out;

    // A partition whose sectors lie in the file as one run is also given at its offset there,
    // the one a reader of plain volumes takes (mtools' IMAGE@@OFFSET).
    const std::vector<uint64_t>& at = image.sector_at;
    bool one_run = image.volume_first_sector > 0;
    for (size_t i = image.volume_first_sector; one_run && i + 1 < at.size(); ++i)
        one_run = at[i + 1] == at[i] + image.sector_size;
    const std::string in_file = "(" + std::to_string(at[image.volume_first_sector]) + " of the file)";
    EXPECT_EQ(info.out.find(in_file) != std::string::npos, one_run) << info.out;
}

TEST_P(DiskFormats, EveryWriteLeavesAVolumeMtoolsAndFsckAgreeWith)
{
    const Bytes added = random_bytes(10 * cluster + 7, 4);
    auto put_as = [&](const std::string& dos, const std::string& key, const Bytes& bytes) {
        write_file(scratch / "host.bin", bytes);
        expect_run("put " + shell_quoted(path) + " " + shell_quoted(scratch / "host.bin") + " " + shell_quoted(dos));
        expected[key] = bytes;
    };
    put_as("NEW.BIN", "NEW.BIN", added);
    expect_volume_as_expected("a new file");
    put_as("old.dat", "OLD.DAT", random_bytes(12 * cluster + 1, 5));
    expect_volume_as_expected("a file replaced by a longer one");
    put_as("OLD.DAT", "OLD.DAT", random_bytes(cluster - 5, 6));
    expect_volume_as_expected("a file replaced by a shorter one");
    put_as("EMPTY.TXT", "EMPTY.TXT", {});
    expect_volume_as_expected("an empty file");

    expect_run("mkdir " + shell_quoted(path) + " SUB SUB/DEEP");
    expected["SUB/"] = {};
    expected["SUB/DEEP/"] = {};
    put_as("SUB\\DEEP\\X.TXT", "SUB/DEEP/X.TXT", random_bytes(2 * cluster, 7));
    expect_volume_as_expected("folders and a file in them");

    // Enough files to need a second cluster of the folder.
    for (uint32_t i = 0; i < cluster / 32 + 1; ++i)
        put_as("SUB\\F" + std::to_string(i) + ".TXT", "SUB/F" + std::to_string(i) + ".TXT", random_bytes(i, i));
    expect_volume_as_expected("a folder grown by a cluster");

    expect_run("rm " + shell_quoted(path) + " NEW.BIN DATA/IN.TXT DATA");
    expected.erase("NEW.BIN");
    expected.erase("DATA/IN.TXT");
    expected.erase("DATA/");
    expect_volume_as_expected("files and a folder removed");
}

INSTANTIATE_TEST_SUITE_P(Containers, DiskFormats, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

// The sectors of a D88 image in the disk's order, found by the test's own reading of the
// format: the track table at 20h, each sector's 16-byte ID (R at 2, data size at 0Eh).
Bytes d88_disk(const Bytes& image)
{
    Bytes disk;
    for (size_t t = 0; t < 164; ++t) {
        size_t at = image[0x20 + t * 4] | image[0x21 + t * 4] << 8 | image[0x22 + t * 4] << 16;
        if (at == 0)
            continue;
        const size_t count = image[at + 4] | image[at + 5] << 8;
        std::map<int, Bytes> by_number;
        for (size_t s = 0; s < count; ++s) {
            const size_t length = image[at + 14] | image[at + 15] << 8;
            by_number[image[at + 2]] = Bytes(image.begin() + at + 16, image.begin() + at + 16 + length);
            at += 16 + length;
        }
        for (const auto& [number, bytes] : by_number)
            disk.insert(disk.end(), bytes.begin(), bytes.end());
    }
    return disk;
}

// pc98disk new: each kind is an empty volume that mtools reads and fsck.fat finds sound, and
// files put into it come back from mtools.
TEST(NewImages, AreEmptyVolumesMtoolsAndFsckAccept)
{
    struct Case {
        const char* kind;
        const char* size;
        size_t file_bytes;
        std::function<Bytes(const Bytes&)> volume;  // where the volume lies, by the formats
    } cases[] = {
        {"fdi", "", 4096 + 1261568, [](const Bytes& f) { return Bytes(f.begin() + 4096, f.end()); }},
        {"hdm", "", 1261568, [](const Bytes& f) { return f; }},
        {"d88", "", 0x2B0 + 154 * 8 * (16 + 1024), d88_disk},
        // 10 MB: 151 cylinders of 8 heads of 17 sectors of 512 bytes; the partition from cylinder 1.
        {"hdi", "10", 4096 + 151 * 69632, [](const Bytes& f) { return Bytes(f.begin() + 4096 + 69632, f.end()); }},
        {"nhd", "10", 512 + 151 * 69632, [](const Bytes& f) { return Bytes(f.begin() + 512 + 69632, f.end()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        pc98::test::TempDir scratch;
        const std::string image = scratch / "new.img";
        const Outcome made = shell(shell_quoted(pc98disk) + " new " + c.kind + " " + shell_quoted(image) + " " + c.size);
        ASSERT_EQ(made.exit_code, 0) << made.err;
        write_file(scratch / "a.bin", random_bytes(5000, 1));
        ASSERT_EQ(shell(shell_quoted(pc98disk) + " put " + shell_quoted(image) + " " + shell_quoted(scratch / "a.bin")).exit_code, 0);
        const Bytes file = read_file(image);
        EXPECT_EQ(file.size(), c.file_bytes);
        write_file(scratch / "check.img", c.volume(file));
        const auto files = files_by_mtools(scratch / "check.img");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files.at("A.BIN") == random_bytes(5000, 1));
        EXPECT_EQ(fsck_findings(scratch / "check.img"), "");
        if (std::string(c.kind) == "hdi") {
            // The one entry of the partition table, by hand: bootable MS-DOS (A0h), active
            // (A1h), the IPL and the start at cylinder 1, the end at cylinder 150, its name.
            const uint8_t entry[32] = {0xA0, 0xA1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 150, 0,
                                       'M', 'S', '-', 'D', 'O', 'S', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
            EXPECT_TRUE(std::equal(std::begin(entry), std::end(entry), file.begin() + 4096 + 512));
        }
        EXPECT_EQ(shell(shell_quoted(pc98disk) + " new " + c.kind + " " + shell_quoted(image) + " " + c.size).exit_code, 1)
            << "an existing file is never replaced";
    }
}

} // namespace
