// Sparse images: a hard disk image pc98disk makes holds its empty space as holes, and a run
// that writes it copies only what the image holds, so the image stays sparse; what it holds
// reads back right under mtools and fsck.fat. An image with every block allocated comes out of
// a run with its blocks of zeros as holes, byte for byte what the run makes of the sparse one.
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "tests/disk/test_images.h"
#include "tests/platform/temp_dir.h"

namespace {

using namespace disk_test;

const std::string pc98disk = PROGRAMS_DIR "/pc98disk";

uint64_t allocated_bytes(const std::string& path)
{
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return uint64_t(status.st_blocks) * 512;
}

// Whether the file system the test writes in keeps holes at all.
bool has_holes(const std::string& folder)
{
    const std::string probe = folder + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool made = fd >= 0 && ftruncate(fd, 1 << 20) == 0;
    if (fd >= 0)
        close(fd);
    const bool sparse = made && allocated_bytes(probe) == 0;
    unlink(probe.c_str());
    return sparse;
}

TEST(DiskSparse, AHardDiskImageStaysSparseAndReadsBackRight)
{
    pc98::test::TempDir scratch;
    if (!has_holes(scratch.path()))
        GTEST_SKIP() << "the file system keeps no holes";
    const std::string image = scratch / "game.hdi";
    ASSERT_EQ(shell(shell_quoted(pc98disk) + " new hdi " + shell_quoted(image) + " 40").exit_code, 0);
    // 40 MB in cylinders of 8 heads, 17 sectors of 512 bytes: 603 cylinders, after the header.
    const uint64_t cylinder = 8 * 17 * 512, size = 4096 + 603 * cylinder;
    struct stat status{};
    ASSERT_EQ(stat(image.c_str(), &status), 0);
    EXPECT_EQ(uint64_t(status.st_size), size);
    EXPECT_LT(allocated_bytes(image), 1u << 20) << "the new image is not sparse";

    const Bytes first = random_bytes(300'000, 1), second = random_bytes(5000, 2);
    write_file(scratch / "first.bin", first);
    write_file(scratch / "second.bin", second);
    const std::string run = shell_quoted(pc98disk) + " ";
    const Outcome wrote = shell(run + "put " + shell_quoted(image) + " " + shell_quoted(scratch / "first.bin") + " && " +
                                run + "mkdir " + shell_quoted(image) + " SUB && " + run + "put " + shell_quoted(image) +
                                " " + shell_quoted(scratch / "second.bin") + " SUB/SECOND.BIN");
    ASSERT_EQ(wrote.exit_code, 0) << wrote.err;
    ASSERT_EQ(stat(image.c_str(), &status), 0);
    EXPECT_EQ(uint64_t(status.st_size), size);
    EXPECT_LT(allocated_bytes(image), 2u << 20) << "the runs filled the image's holes";

    const Bytes file = read_file(image);
    const size_t volume_at = 4096 + cylinder;  // the header, then cylinder 0
    write_file(scratch / "check.img", Bytes(file.begin() + volume_at, file.end()));
    const auto files = files_by_mtools(scratch / "check.img");
    ASSERT_TRUE(files.count("FIRST.BIN") && files.count("SUB/SECOND.BIN"));
    EXPECT_TRUE(files.at("FIRST.BIN") == first);
    EXPECT_TRUE(files.at("SUB/SECOND.BIN") == second);
    EXPECT_EQ(fsck_findings(scratch / "check.img"), "");
}

TEST(DiskSparse, AnAllocatedImageLeavesItsZerosAsHoles)
{
    pc98::test::TempDir scratch;
    if (!has_holes(scratch.path()))
        GTEST_SKIP() << "the file system keeps no holes";
    const std::string sparse = scratch / "sparse.hdi", allocated = scratch / "allocated.hdi";
    ASSERT_EQ(shell(shell_quoted(pc98disk) + " new hdi " + shell_quoted(sparse) + " 20").exit_code, 0);
    write_file(allocated, read_file(sparse));  // written whole: every block allocated
    ASSERT_GT(allocated_bytes(allocated), 20u << 20);

    write_file(scratch / "data.bin", random_bytes(100'000, 3));
    for (const std::string& image : {sparse, allocated}) {
        const Outcome put = shell(shell_quoted(pc98disk) + " put " + shell_quoted(image) + " " +
                                  shell_quoted(scratch / "data.bin"));
        ASSERT_EQ(put.exit_code, 0) << put.err;
    }
    EXPECT_LT(allocated_bytes(allocated), 2u << 20) << "the blocks of zeros stayed allocated";
    EXPECT_TRUE(read_file(allocated) == read_file(sparse)) << "the two images differ";
}

} // namespace
