// DOS file handles on host files, with DOS-style names.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine/dos/path_resolver.h"
#include "machine_fixture.h"
#include "temp_dir.h"

namespace pc98 {
namespace {

class DosFilesTest : public test::MachineTest {
protected:
    void SetUp() override
    {
        test::MachineTest::SetUp();
        dir.write("Dir/File.MAK", "TOV script");
        dir.write("\x95\x5C.txt", "hyou");  // 表: its second byte is 5Ch
        dir.write("Dir/\x83\x41.dat", "a");  // ア: its second byte is 'A'
        dir.write("絵/表.png", "utf-8");  // as a Linux user names them
        cwd.emplace(dir.path());
    }
    std::string read_all(const char* path)
    {
        auto file = dos::open(path, dos::Access::read);
        if (!file)
            return "error " + std::to_string(int(file.error));
        char buffer[64];
        auto got = dos::read(file.value, buffer, sizeof buffer);
        dos::close(file.value);
        return std::string(buffer, got.value);
    }

    test::TempDir dir;
    std::optional<test::WorkingDirectory> cwd;
};

TEST_F(DosFilesTest, NamesAreFoundWhateverTheirCaseAndSeparator)
{
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"Dir/File.MAK", "TOV script"},
        {"dir\\file.mak", "TOV script"},
        {"DIR\\FILE.MAK", "TOV script"},
        {".\\dir\\..\\DIR\\File.mak", "TOV script"},
        {"\x95\x5C.txt", "hyou"},
        {"\x95\x5C.TXT", "hyou"},
        {"dir\\\x83\x41.DAT", "a"},
        {"dir\\\x83\x61.dat", "error 2"},  // 83 61 is another character, not a folded 83 41
        // Shift-JIS names find the UTF-8 names of the host (絵 8A 47, 表 95 5C), in any case.
        {"\x8A\x47\\\x95\x5C.png", "utf-8"},
        {"\x8A\x47/\x95\x5C.PNG", "utf-8"},
        {"\x8A\x47\\\x95\x5C.gif", "error 2"},
        {"dir\\missing.mak", "error 2"},
        {"nodir\\file.mak", "error 3"},
        {"dir", "error 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_all(c.name), c.content) << c.name;
    EXPECT_EQ(read_all((dir.path() + "/DIR/FILE.mak").c_str()), "TOV script");
}

TEST_F(DosFilesTest, CreateMatchesTheDirectoryAndReplacesAnExistingFile)
{
    auto file = dos::create("DIR\\FILE.mak");
    ASSERT_TRUE(file);
    ASSERT_EQ(dos::write(file.value, "new", 3).value, 3);
    dos::close(file.value);
    EXPECT_EQ(dir.read("Dir/File.MAK"), "new");

    file = dos::create("dir\\Out.TOV");
    ASSERT_TRUE(file);
    dos::close(file.value);
    EXPECT_TRUE(std::filesystem::exists(dir / "Dir/Out.TOV"));

    EXPECT_EQ(dos::create("nodir\\x.tov").error, dos::Error::path_not_found);

    // A new file with a Shift-JIS name (新 90 56) gets the host's UTF-8 name.
    file = dos::create("\x8A\x47\\\x90\x56.tov");
    ASSERT_TRUE(file);
    dos::close(file.value);
    EXPECT_TRUE(std::filesystem::exists(dir / "絵/新.tov"));
}

TEST_F(DosFilesTest, ReadWriteSeekAndTheEndOfAFile)
{
    auto file = dos::create("data.bin");
    ASSERT_TRUE(file);
    dos::FileHandle h = file.value;
    ASSERT_EQ(dos::write(h, "0123456789", 10).value, 10);
    EXPECT_EQ(dos::seek(h, 0, dos::SeekOrigin::end).value, 10u);
    EXPECT_EQ(dos::seek(h, -4, dos::SeekOrigin::current).value, 6u);
    char buffer[8] = {};
    EXPECT_EQ(dos::read(h, buffer, 8).value, 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(dos::read(h, buffer, 8).value, 0);  // at the end

    auto refused = dos::seek(h, -11, dos::SeekOrigin::end);
    EXPECT_FALSE(refused);
    EXPECT_EQ(dos::seek(h, 0, dos::SeekOrigin::current).value, 10u) << "position kept";

    // Writing nothing cuts the file at the current position.
    EXPECT_EQ(dos::seek(h, 3, dos::SeekOrigin::start).value, 3u);
    EXPECT_TRUE(dos::write(h, "", 0));
    dos::close(h);
    EXPECT_EQ(dir.read("data.bin"), "012");
}

TEST_F(DosFilesTest, HandlesAreCheckedAndLimited)
{
    char byte;
    EXPECT_EQ(dos::read(7, &byte, 1).error, dos::Error::invalid_handle);
    EXPECT_EQ(dos::write(19, &byte, 1).error, dos::Error::invalid_handle);
    EXPECT_EQ(dos::close(200).error, dos::Error::invalid_handle);
    EXPECT_EQ(dos::seek(5, 0, dos::SeekOrigin::start).error, dos::Error::invalid_handle);

    std::vector<dos::FileHandle> open;
    for (int i = 0; i < 15; ++i) {
        auto file = dos::open("dir\\file.mak", dos::Access::read);
        ASSERT_TRUE(file) << i;
        EXPECT_EQ(file.value, 5 + i);
        open.push_back(file.value);
    }
    EXPECT_EQ(dos::open("dir\\file.mak", dos::Access::read).error, dos::Error::too_many_open_files);
    ASSERT_TRUE(dos::close(open[3]));
    EXPECT_EQ(dos::open("dir\\file.mak", dos::Access::read).value, open[3]);
    EXPECT_EQ(dos::close(open[3]).error, dos::Error::none);
    EXPECT_EQ(dos::close(open[3]).error, dos::Error::invalid_handle);
}

// A FIFO is a device, never the console: only the standard handles may be, and standard output
// is not while it is captured.
TEST_F(DosFilesTest, DeviceInformationTellsFilesDevicesAndTheConsoleApart)
{
    constexpr uint16_t console = dos::console_input_bit | dos::console_output_bit;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    auto fifo = dos::open("pipe", dos::Access::read);
    ASSERT_TRUE(fifo);
    auto fifo_info = dos::device_info(fifo.value);
    ASSERT_TRUE(fifo_info);
    EXPECT_EQ(fifo_info.value, dos::device_bit);

    auto file = dos::open("dir\\file.mak", dos::Access::read);
    ASSERT_TRUE(file);
    auto file_info = dos::device_info(file.value);
    ASSERT_TRUE(file_info);
    EXPECT_EQ(file_info.value, 0);

    auto output_info = dos::device_info(1);
    ASSERT_TRUE(output_info);
    EXPECT_EQ(output_info.value & console, 0) << "standard output is captured";

    dos::close(file.value);
    dos::close(fifo.value);
    EXPECT_EQ(dos::device_info(fifo.value).error, dos::Error::invalid_handle);
}

TEST(PathResolver, SeparatorsRespectDoubleByteCharacters)
{
    EXPECT_EQ(dos::host_separators("a\\b\\c"), "a/b/c");
    EXPECT_EQ(dos::host_separators("\x95\x5C\\x"), "\x95\x5C/x");
    EXPECT_EQ(dos::host_separators("x\\\x95"), "x/\x95");  // a lone lead byte at the end
}

} // namespace
} // namespace pc98
