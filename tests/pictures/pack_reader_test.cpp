// tovdump's pack reader on packs built by hand, and the viewer's listing and pictures.
#include <gtest/gtest.h>
#include <png.h>

#include "tests/pictures/pack_bytes.h"
#include "tests/pictures/picture_fixtures.h"
#include "tools/tovdump/pack_pictures.h"
#include "tools/tovdump/pack_reader.h"

using namespace pictures_test;
using std::string_literals::operator""s;

namespace {

// Header 0..39, description "ab" with its zero at 40..44 (length 3), then a Normal record at 45:
// kind 45, names_length 46, data_length 48, x1 50, y1 52, x2 54, y2 56, names 58..64
// ("a.png;" and its zero), data 65..105 (39 stream bytes, record_param).
PackBytes base_pack()
{
    PackBytes p;
    return p.header("title").description("ab");
}
std::vector<uint8_t> with_normal(const std::string& names, int16_t x2 = 639, int16_t y1 = 0)
{
    return base_pack().image_record(1, names, 0, y1, x2, 479, one_pair_stream(7), 0).bytes;
}

TEST(PackReader, ReadsEveryFieldOfAWellFormedPack)
{
    PackBytes p;
    p.header("demo title").description("line one\r\n");                          // records from 53
    p.palette_record(";\0"s, 750, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,  // 250..254,
                                   16, 17, 18, 19, 20, 21, 22, 23, 24});            // 255, 0, 1
    p.image_record(1, "a.png:b.png;\0"s, 0, 0, 639, 479, one_pair_stream(7), 5);
    p.image_record(3, "a;\0b ;\0"s, 10, 20, 30, 40, one_pair_stream(200), 65535);
    tovdump::PackReadResult read = tovdump::read_pack(p.bytes);
    ASSERT_TRUE(read.ok) << read.error_offset << ": " << read.error;
    const tovdump::GraphicsPack& pack = read.pack;
    EXPECT_EQ(pack.title, "demo title");
    EXPECT_EQ(pack.description, "line one\r\n");
    ASSERT_EQ(pack.records.size(), 3u);

    const tovdump::PackRecord& palette = pack.records[0];
    EXPECT_EQ(palette.offset, 53u);
    EXPECT_EQ(palette.kind, tovdump::RecordKind::palette);
    EXPECT_EQ(palette.name_lists, std::vector<std::string>{";"});
    EXPECT_EQ(palette.palette_offset, 750);
    EXPECT_EQ(palette.palette_length, 24);
    tovdump::PackPalette colours = tovdump::grey_ramp();
    tovdump::apply_palette_record(palette, colours);  // wraps past 255, as the registers do
    EXPECT_EQ(colours[249], (std::array<uint8_t, 3>{249, 249, 249}));
    EXPECT_EQ(colours[250], (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(colours[255], (std::array<uint8_t, 3>{16, 17, 18}));
    EXPECT_EQ(colours[1], (std::array<uint8_t, 3>{22, 23, 24}));
    EXPECT_EQ(colours[2], (std::array<uint8_t, 3>{2, 2, 2}));

    const tovdump::PackRecord& normal = pack.records[1];
    EXPECT_EQ(normal.offset, 53u + 7 + 2 + 24);
    EXPECT_EQ(normal.kind, tovdump::RecordKind::normal);
    EXPECT_EQ(normal.name_lists, std::vector<std::string>{"a.png:b.png;"});
    EXPECT_EQ(normal.data_length, 41);
    EXPECT_EQ(normal.stream, one_pair_stream(7));
    EXPECT_EQ(normal.record_param, 5);

    const tovdump::PackRecord& difference = pack.records[2];
    EXPECT_EQ(difference.name_lists, (std::vector<std::string>{"a;", "b ;"}));
    EXPECT_EQ(difference.rect.x1, 10);
    EXPECT_EQ(difference.rect.y2, 40);
    EXPECT_EQ(difference.record_param, 65535);
}

TEST(PackReader, AHeaderAndDescriptionAloneIsAPackWithoutRecords)
{
    tovdump::PackReadResult read = tovdump::read_pack(base_pack().bytes);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.pack.description, "ab");
    EXPECT_TRUE(read.pack.records.empty());
}

struct Malformed {
    const char* what;
    std::vector<uint8_t> pack;
    uint32_t offset;
};

std::vector<Malformed> malformed_packs()
{
    std::vector<Malformed> cases;
    auto edited = [](std::vector<uint8_t> pack, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), pack.begin() + at);
        return pack;
    };
    auto cut = [](std::vector<uint8_t> pack, size_t length) {
        pack.resize(length);
        return pack;
    };
    std::vector<uint8_t> good = with_normal("a.png;\0"s);
    std::vector<uint8_t> stream = one_pair_stream(7);

    cases.push_back({"bad magic", edited(good, 2, {'W'}), 0});
    cases.push_back({"file shorter than the header", cut(good, 30), 0});
    cases.push_back({"title without its zero", edited(good, 8, std::vector<uint8_t>(32, 'x')), 39});
    cases.push_back({"description_length 0", edited(good, 40, {0, 0}), 40});
    cases.push_back({"description past the end", edited(good, 40, {200, 0}), 42});
    cases.push_back({"description without its zero", edited(good, 44, {'c'}), 44});
    cases.push_back({"kind 4", edited(good, 45, {4}), 45});
    cases.push_back({"record header cut", cut(good, 47), 46});
    cases.push_back({"x2 beyond the screen", with_normal("a.png;\0"s, 640), 50});
    cases.push_back({"inverted rectangle", edited(good, 52, {0xE0, 1}), 50});  // y1 480 > y2
    cases.push_back({"negative x1", edited(good, 50, {0xFF, 0xFF}), 50});
    cases.push_back({"names without their zero", with_normal("a.png;x"), 64});
    cases.push_back({"a second zero in one list", with_normal("a;\0b;\0"s), 63});
    cases.push_back({"a difference with one list", edited(good, 45, {3}), 64});
    cases.push_back({"data past the end", edited(good, 48, {100, 0}), 65});
    cases.push_back({"data without room for record_param", cut(edited(good, 48, {1, 0}), 66), 65});
    // data_length 42: one byte stands between the fifth band_end and record_param.
    cases.push_back({"stream ends early", base_pack().u8(1).u16(7).u16(42).u16(0).u16(0).u16(639).u16(479)
                                             .text("a.png;\0"s).raw(stream).u8(0).u16(0).bytes, 65 + 39});
    // data_length 40: the stream's last band_end falls into record_param.
    cases.push_back({"stream runs into record_param", edited(good, 48, {40, 0}), 65 + 38});
    cases.push_back({"a bad code in the stream", edited(good, 65 + 32, {0xFE}), 65 + 32});

    // Palette record at 45: names_length 46, palette_offset 48, palette_length 50, names 52.
    auto palette = [](uint16_t offset, uint16_t length, size_t bytes) {
        return base_pack().u8(0).u16(2).u16(offset).u16(length).text(";\0"s).raw(std::vector<uint8_t>(bytes, 9)).bytes;
    };
    cases.push_back({"palette_offset not a multiple of 3", palette(4, 3, 3), 48});
    cases.push_back({"palette_offset past the table", palette(768, 3, 3), 48});
    cases.push_back({"palette_length not a multiple of 3", palette(0, 5, 5), 50});
    cases.push_back({"palette_length past 256 entries", palette(0, 771, 771), 50});
    cases.push_back({"palette bytes past the end", palette(0, 6, 3), 54});
    cases.push_back({"palette names_length 0", base_pack().u8(0).u16(0).u16(0).u16(3).raw({1, 2, 3}).bytes, 52});
    return cases;
}

TEST(PackReader, RejectsAMalformedPackAtTheOffsetOfItsFault)
{
    for (const Malformed& c : malformed_packs()) {
        tovdump::PackReadResult read = tovdump::read_pack(c.pack);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_EQ(read.error_offset, c.offset) << c.what << ": " << read.error;
        EXPECT_FALSE(read.error.empty()) << c.what;
        EXPECT_EQ(read.is_pack, c.offset >= 40) << c.what;  // a fault past the header leaves a pack to list
    }
}

TEST(PackReader, KeepsTheRecordsBeforeAFault)
{
    std::vector<uint8_t> pack = with_normal("a.png;\0"s);
    pack.push_back(9);  // a record of kind 9 at 106
    tovdump::PackReadResult read = tovdump::read_pack(pack);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error_offset, 106u);
    EXPECT_EQ(read.pack.records.size(), 1u);
}

TEST(Tovdump, ListsTitleDescriptionAndRecordsAsTheirBytes)
{
    ScratchFolder folder;
    const std::string title = "\x83\x65\x83\x58\x83\x67";  // a Shift-JIS title, left as bytes
    PackBytes p;
    p.header(title).description("first\r\n").image_record(2, "s.png;\0"s, 1, 2, 63, 64, one_pair_stream(7), 9);
    p.palette_record(";\0"s, 750, std::vector<uint8_t>(24, 1));  // entries 250 to 255, then 0 and 1
    p.palette_record(";\0"s, 30, {});
    write_file(folder.file("p.tov"), p.bytes);
    TovdumpRun run = run_tovdump({folder.file("p.tov")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("title: " + title + "\n"), std::string::npos);
    EXPECT_NE(run.out.find("first\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("record 0 at offset 50: transparent (1,2)-(63,64), names \"s.png;\", data 41 bytes, record_param 9\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(": palette entries 250-1 (palette_offset 750, palette_length 24), names \";\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(": palette no entries (palette_offset 30, palette_length 0)"), std::string::npos) << run.out;
}

TEST(Tovdump, AMalformedPackIsListedUpToItsFaultAndEndsWithCode1)
{
    ScratchFolder folder;
    std::vector<uint8_t> pack = with_normal("a.png;\0"s);
    pack.push_back(9);
    write_file(folder.file("p.tov"), pack);
    TovdumpRun run = run_tovdump({folder.file("p.tov")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.out.find("record 0 at offset 45"), std::string::npos);
    EXPECT_NE(run.err.find("offset 106"), std::string::npos) << run.err;
    EXPECT_EQ(run_tovdump({folder.file("missing.tov")}).exit_code, 1);
    EXPECT_EQ(run_tovdump({}).exit_code, 1);
    EXPECT_EQ(run_tovdump({"a", "--bmp", "b"}).exit_code, 1);
}

// A file that is no graphics pack (a sound pack, a build script, which also begins with
// "TOV") gets one line that says what it is, and nothing else: no empty listing, no folder of
// pictures, no sheet.
TEST(Tovdump, AFileThatIsNoPackIsNeitherListedNorDrawn)
{
    ScratchFolder folder;
    std::vector<uint8_t> sound_pack(64, 0);
    std::copy_n("ROZ", 3, sound_pack.begin());
    const std::string script = "TOV demo: one record of every kind, from the pictures\r\n..\\demo.tov\r\n";
    struct Case {
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {sound_pack, "offset 0: a sound pack (\"ROZ\" at its start), not a graphics pack: melvar lists and plays it"},
        {{script.begin(), script.end()}, "offset 3: a build script (text after \"TOV\", where a pack has five zero "
                                         "bytes), not a graphics pack: tov builds the pack it names"},
    };
    for (const Case& c : cases) {
        write_file(folder.file("s.roz"), c.file);
        TovdumpRun run = run_tovdump({folder.file("s.roz"), "--png", folder.file("png"), "--sheet", folder.file("s.png")});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder.file("png")));
        EXPECT_FALSE(std::filesystem::exists(folder.file("s.png")));
    }
}

// A PNG file read back through libpng's simplified reader as RGBA.
std::vector<uint8_t> read_rgba(const std::string& path, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

TEST(Tovdump, WritesRecordsAsPicturesInThePaletteSetUpToThem)
{
    ScratchFolder folder;
    PackBytes p;
    p.header("t").description("");
    p.image_record(1, "a;\0"s, 0, 0, 639, 479, one_pair_stream(1), 0);   // before any palette: grey 1
    p.palette_record("a;\0"s, 3, {200, 0, 0, 0, 200, 0});                // entries 1 and 2
    p.image_record(2, "a;\0"s, 0, 0, 639, 479, one_pair_stream(1), 0);   // entry 1 now red
    write_file(folder.file("p.tov"), p.bytes);
    TovdumpRun run = run_tovdump({folder.file("p.tov"), "--png", folder.file("out")});
    ASSERT_EQ(run.exit_code, 0) << run.err;

    int w = 0, h = 0;
    std::vector<uint8_t> first = read_rgba(folder.file("out/000-normal.png"), w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 12),
              (std::vector<uint8_t>{1, 1, 1, 255, 1, 1, 1, 255, 0, 0, 0, 0}));  // pair 0 drawn, pixel 2 not
    EXPECT_EQ(first[(640 * 480 - 1) * 4 + 3], 0);

    std::vector<uint8_t> swatch = read_rgba(folder.file("out/001-palette.png"), w, h);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    auto at = [&](int x, int y) { return std::vector<uint8_t>(&swatch[(y * 256 + x) * 4], &swatch[(y * 256 + x) * 4 + 4]); };
    EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));  // entry 0 not in the record
    EXPECT_EQ(at(16, 15), (std::vector<uint8_t>{200, 0, 0, 255}));
    EXPECT_EQ(at(47, 0), (std::vector<uint8_t>{0, 200, 0, 255}));
    EXPECT_EQ(at(48, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(at(16, 16), (std::vector<uint8_t>{0, 0, 0, 0}));  // entry 17

    std::vector<uint8_t> second = read_rgba(folder.file("out/002-transparent.png"), w, h);
    ASSERT_EQ(second.size(), 640u * 480 * 4);
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.begin() + 8), (std::vector<uint8_t>{200, 0, 0, 255, 200, 0, 0, 255}));
}

} // namespace
