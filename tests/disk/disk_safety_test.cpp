// Nothing lost: broken images refused for writing with what is wrong (and read on with a
// note), full disks and root folders refused before anything changes, a run killed at any
// moment leaving the image as it was or as the run would leave it, and a run waiting for
// another's lock.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "tests/disk/test_images.h"
#include "tests/platform/temp_dir.h"

namespace {

using namespace disk_test;

const std::string pc98disk = PROGRAMS_DIR "/pc98disk";

// The 2HD floppy's layout as its parameters give it: 1024-byte sectors, 1 reserved, two FATs
// of 2 sectors, 6 sectors of root folder, 1 sector a cluster.
constexpr size_t fat1 = 1024, fat2 = 3072, root = 5120;

uint32_t fat12(const Bytes& volume, size_t fat, uint32_t cluster)
{
    const size_t at = fat + cluster * 3 / 2;
    const uint32_t pair = volume[at] | volume[at + 1] << 8;
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
}

void set_fat12(Bytes& volume, uint32_t cluster, uint32_t value)
{
    for (size_t fat : {fat1, fat2}) {
        const size_t at = fat + cluster * 3 / 2;
        uint32_t pair = volume[at] | volume[at + 1] << 8;
        pair = cluster & 1 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | value;
        volume[at] = uint8_t(pair);
        volume[at + 1] = uint8_t(pair >> 8);
    }
}

uint32_t first_cluster(const Bytes& volume, size_t entry) { return volume[root + entry * 32 + 26] | volume[root + entry * 32 + 27] << 8; }

uint32_t last_cluster(const Bytes& volume, uint32_t cluster)
{
    while (fat12(volume, fat1, cluster) < 0xFF8)
        cluster = fat12(volume, fat1, cluster);
    return cluster;
}

class DiskSafety : public testing::Test {
protected:
    // A 2HD floppy by mformat with two files by mcopy: entry 0 A.BIN (4 clusters), entry 1
    // B.BIN (3 clusters).
    Bytes floppy()
    {
        Bytes volume = mformat_volume(scratch.path(), 1261568, 1024, "-h 2 -s 8 -c 1 -r 6 -L 2 -m 0xfe");
        write_file(scratch / "v.img", volume);
        write_file(scratch / "A.BIN", random_bytes(4000, 1));
        write_file(scratch / "B.BIN", random_bytes(3000, 2));
        const Outcome copied = shell("cd " + shell_quoted(scratch.path()) + " && MTOOLS_SKIP_CHECK=1 mcopy -i v.img A.BIN B.BIN ::/");
        EXPECT_EQ(copied.exit_code, 0) << copied.err;
        return read_file(scratch / "v.img");
    }

    Outcome run(const std::string& arguments) { return shell(shell_quoted(pc98disk) + " " + arguments); }

    // A write refused, with `words` in its message, the image left byte for byte and nothing
    // left beside it (the copy begun when the image was opened for writing is dropped).
    void expect_refused(const std::string& image, const std::string& words)
    {
        const Bytes before = read_file(image);
        write_file(scratch / "new.bin", random_bytes(5000, 9));
        const auto files_before = folder_listing();
        const Outcome put = run("put " + shell_quoted(image) + " " + shell_quoted(scratch / "new.bin"));
        EXPECT_EQ(put.exit_code, 1);
        EXPECT_NE(put.err.find(words), std::string::npos) << put.err;
        EXPECT_TRUE(read_file(image) == before) << "the image changed";
        EXPECT_EQ(folder_listing(), files_before);
    }

    std::set<std::string> folder_listing() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    pc98::test::TempDir scratch;
};

TEST_F(DiskSafety, AnInconsistentVolumeIsNotWrittenButStillListed)
{
    struct Case {
        const char* fault;
        std::function<void(Bytes&)> break_it;
        const char* words;
    } cases[] = {
        {"copies differ", [](Bytes& v) { v[fat2 + 10] ^= 0xFF; }, "FAT copy 2 differs"},
        {"chain loops", [](Bytes& v) { set_fat12(v, last_cluster(v, first_cluster(v, 0)), first_cluster(v, 0)); }, "loops"},
        {"chains cross", [](Bytes& v) { set_fat12(v, first_cluster(v, 1), first_cluster(v, 0) + 1); }, "crosses"},
        {"chain leaves the volume", [](Bytes& v) { set_fat12(v, first_cluster(v, 0), 2000); }, "leaves the volume"},
        {"chain runs into a free cluster", [](Bytes& v) { set_fat12(v, first_cluster(v, 0), 1000); }, "free cluster"},
        {"size and chain disagree", [](Bytes& v) { v[root + 29] += 0x20; }, "clusters, its chain has"},
        {"lost clusters", [](Bytes& v) { set_fat12(v, 1000, 0xFFF); }, "belong to no file"},
        {"media byte", [](Bytes& v) { v[fat1] = v[fat2] = 0xF0; }, "media byte"},
    };
    const Bytes good = floppy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Bytes broken = good;
        c.break_it(broken);
        const std::string image = scratch / "broken.hdm";
        write_file(image, broken);
        expect_refused(image, c.words);
        const Outcome listing = run("ls " + shell_quoted(image));
        EXPECT_EQ(listing.exit_code, 0) << listing.err;
        EXPECT_NE(listing.out.find("B.BIN"), std::string::npos);
        EXPECT_NE(listing.err.find("not consistent"), std::string::npos) << listing.err;
    }
}

// A size of almost 4 GB on a chain of 4 clusters: get says so, and asks for no such memory.
TEST_F(DiskSafety, AFileLargerThanItsChainIsRefusedWhenRead)
{
    Bytes volume = floppy();
    volume[root + 31] = 0xF0;
    const std::string image = scratch / "huge.hdm";
    write_file(image, volume);
    const Outcome got = shell("ulimit -v 1000000 && " + shell_quoted(pc98disk) + " get " + shell_quoted(image) +
                              " A.BIN " + shell_quoted(scratch / "a.out"));
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_NE(got.err.find("holds fewer bytes than its size"), std::string::npos) << got.err;
}

TEST_F(DiskSafety, BrokenContainersAndPartitionTablesAreRefused)
{
    const Bytes volume = floppy();
    const DiskShape disk{40, 8, 17, 512};
    const Bytes hdi = wrap_hdi(mformat_volume(scratch.path(), 39 * 69632, 512, "-h 8 -s 17 -H 136"), disk).bytes;
    const size_t table = 4096 + 512, partition = 4096 + 69632;
    struct Case {
        const char* fault;
        Bytes image;
        const char* words;
    } cases[] = {
        {"truncated FDI", [&] { Bytes b = wrap_fdi(volume, {77, 2, 8, 1024}).bytes; b.resize(b.size() - 5000); return b; }(),
         "not a disk image"},
        {"FDI geometry beyond its data", [&] { Bytes b = wrap_fdi(volume, {77, 2, 8, 1024}).bytes; b[28] = 90; return b; }(),
         "geometry needs"},
        {"D88 track past the end", [&] { Bytes b = wrap_d88(volume, {77, 2, 8, 1024}).bytes; b[0x20 + 4 * 153 + 2] = 0x20; return b; }(),
         "past the end"},
        {"boot sector larger than the partition", [&] { Bytes b = hdi; b[partition + 0x13] = 0xFF; b[partition + 0x14] = 0xFF; return b; }(),
         "larger than"},
        {"partitions overlap", [&] {
             Bytes b = hdi;
             std::copy(b.begin() + table, b.begin() + table + 32, b.begin() + table + 32);
             return b;
         }(), "overlap"},
        {"partition past the end", [&] { Bytes b = hdi; b[table + 14] = 200; return b; }(), "outside the disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string image = scratch / "broken.img";
        write_file(image, c.image);
        const Outcome listing = run("ls " + shell_quoted(image));
        EXPECT_EQ(listing.exit_code, 1);
        EXPECT_NE(listing.err.find(c.words), std::string::npos) << listing.err;
        EXPECT_NE(listing.err.find(image + ": "), std::string::npos) << listing.err;
        expect_refused(image, c.words);
    }
}

TEST_F(DiskSafety, AFullDiskOrRootFolderIsRefusedBeforeAnythingChanges)
{
    const std::string image = scratch / "full.hdm";
    write_file(image, floppy());
    write_file(scratch / "huge.bin", random_bytes(1300000, 3));
    const Bytes before = read_file(image);
    const Outcome huge = run("put " + shell_quoted(image) + " " + shell_quoted(scratch / "huge.bin"));
    EXPECT_EQ(huge.exit_code, 1);
    EXPECT_NE(huge.err.find("the disk is full"), std::string::npos) << huge.err;
    EXPECT_TRUE(read_file(image) == before);

    // A root folder of one sector: 32 entries, filled by mtools.
    Bytes small = mformat_volume(scratch.path(), 1261568, 1024, "-h 2 -s 8 -c 1 -r 1 -L 2 -m 0xfe");
    write_file(scratch / "small.hdm", small);
    std::string names;
    for (int i = 0; i < 32; ++i) {
        write_file(scratch / ("F" + std::to_string(i)), {uint8_t(i)});
        names += " F" + std::to_string(i);
    }
    const Outcome filled = shell("cd " + shell_quoted(scratch.path()) + " && MTOOLS_SKIP_CHECK=1 mcopy -i small.hdm" + names + " ::/");
    ASSERT_EQ(filled.exit_code, 0) << filled.err;
    expect_refused(scratch / "small.hdm", "the root folder is full");
}

// A hard disk image is copied on a thread from the moment it is opened for writing: a run that
// then fails stops the copy and drops it.
TEST_F(DiskSafety, AFailedRunOnAHardDiskDropsItsCopy)
{
    const std::string image = scratch / "game.hdi";
    write_file(image, wrap_hdi(mformat_volume(scratch.path(), 99 * 69632, 1024, "-h 8 -s 17 -H 136"), {100, 8, 17, 512}).bytes);
    const Bytes before = read_file(image);
    const auto files_before = folder_listing();
    const struct {
        size_t bytes;
        std::string path, words;
    } cases[] = {{8 << 20, "BIG.BIN", "the disk is full"}, {100, "NONE/X.BIN", "no such folder"}};
    for (const auto& c : cases) {
        write_file(scratch / "host.bin", random_bytes(c.bytes, 3));
        const Outcome put = run("put " + shell_quoted(image) + " " + shell_quoted(scratch / "host.bin") + " " + c.path);
        EXPECT_EQ(put.exit_code, 1) << c.path;
        EXPECT_NE(put.err.find(c.words), std::string::npos) << put.err;
        std::remove((scratch / "host.bin").c_str());
        EXPECT_EQ(folder_listing(), files_before) << c.path;
    }
    EXPECT_TRUE(read_file(image) == before) << "the image changed";
}

// A put killed at a random moment leaves the image as it was or as a whole run leaves it.
TEST_F(DiskSafety, ARunKilledAtAnyMomentLeavesTheImageWholeOrUnchanged)
{
    const DiskShape disk{100, 8, 17, 512};
    const Bytes original = wrap_hdi(mformat_volume(scratch.path(), 99 * 69632, 1024, "-h 8 -s 17 -H 136"), disk).bytes;
    const std::string image = scratch / "game.hdi", host = scratch / "big.bin";
    write_file(host, random_bytes(3 << 20, 5));
    write_file(image, original);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(shell(shell_quoted(pc98disk) + " put " + shell_quoted(image) + " " + shell_quoted(host)).exit_code, 0);
    const auto whole_run = std::chrono::steady_clock::now() - start;
    const Bytes finished = read_file(image);
    ASSERT_FALSE(finished == original);

    std::mt19937 random(7);
    int killed_midway = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        write_file(image, original);
        const auto delay = std::chrono::microseconds(random() % (std::chrono::duration_cast<std::chrono::microseconds>(whole_run).count() + 1));
        const pid_t child = fork();
        if (child == 0) {
            execl(pc98disk.c_str(), "pc98disk", "put", image.c_str(), host.c_str(), nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        killed_midway += WIFSIGNALED(status);
        const Bytes after = read_file(image);
        EXPECT_TRUE(after == original || after == finished) << "attempt " << attempt << " left a half-written image";
    }
    EXPECT_GT(killed_midway, 0) << "no run was killed before it ended";
}

TEST_F(DiskSafety, ARunWaitsForTheLockOfAnother)
{
    const std::string image = scratch / "locked.hdm";
    write_file(image, floppy());
    write_file(scratch / "c.bin", random_bytes(100, 4));
    const int held = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const pid_t child = fork();
    if (child == 0) {
        const std::string command = shell_quoted(pc98disk) + " put " + shell_quoted(image) + " " + shell_quoted(scratch / "c.bin") +
                                    " 2> " + shell_quoted(scratch / "err");
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run did not wait";
    EXPECT_NE(scratch.read("err").find("in use by process " + std::to_string(getpid())), std::string::npos)
        << scratch.read("err");
    close(held);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    write_file(scratch / "check.img", read_file(image));
    EXPECT_TRUE(files_by_mtools(scratch / "check.img").at("C.BIN") == random_bytes(100, 4));
}

} // namespace

namespace {

// A FIFO or a folder named as the image or as the file to put is refused at once, never read;
// the image named as the file to get into is not written over.
TEST_F(DiskSafety, AFifoOrAFolderIsRefusedWithoutWaiting)
{
    const std::string image = scratch / "ok.hdm", fifo = scratch / "fifo";
    write_file(image, floppy());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Bytes before = read_file(image);
    for (const std::string& arguments : {"ls " + shell_quoted(fifo), "ls " + shell_quoted(scratch.path()),
                                         "put " + shell_quoted(image) + " " + shell_quoted(fifo),
                                         "get " + shell_quoted(image) + " A.BIN " + shell_quoted(image)}) {
        const Outcome refused = shell("timeout 10 " + shell_quoted(pc98disk) + " " + arguments);
        EXPECT_EQ(refused.exit_code, 1) << arguments;
        EXPECT_NE(refused.err.find("pc98disk: "), std::string::npos) << refused.err;
    }
    EXPECT_TRUE(read_file(image) == before) << "the image was written over";
}

} // namespace
