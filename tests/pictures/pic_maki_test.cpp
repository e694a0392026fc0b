// picvu on the hand-made PIC and MAKI01 pictures of tests/pictures/pic_maki: what each one
// decodes to and draws, worked out by hand in that folder's README; the files that must be
// refused; and a build script naming them building its pack with the real tov and picvu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "codec/stream_reader.h"
#include "pictures/decode.h"
#include "tests/pictures/pic_maki/hand_made_pictures.h"
#include "tests/pictures/pic_maki_expected.h"
#include "tests/pictures/picture_fixtures.h"
#include "tools/tovdump/pack_reader.h"

using namespace pictures_test;

namespace {

constexpr int W = 640, H = 480;

std::vector<uint8_t> hand_made(const std::string& name)
{
    return read_file(pic_maki_folder + "/" + name);
}

pictures::DecodeResult decoded(const std::string& name)
{
    return pictures::decode_picture(hand_made(name));
}

Colour colour_at(const pictures::Picture& p, int x, int y)
{
    pictures::Rgb c = p.colour_at(x, y);
    return {c.red, c.green, c.blue};
}

Colour entry(const pictures::Picture& p, int i) { return {p.palette[i].red, p.palette[i].green, p.palette[i].blue}; }

TEST(PicPictures, IndexedOnesKeepTheirNumbersAndPaletteAtTheirPlace)
{
    for (const IndexedPic& d : indexed_pics) {
        SCOPED_TRACE(d.file);
        pictures::DecodeResult result = decoded(d.file);
        ASSERT_TRUE(result) << result.error;
        const pictures::Picture& p = result.picture;
        ASSERT_TRUE(p.indexed);
        int width = int(d.rows[0].size()), height = int(d.rows.size());
        ASSERT_EQ(p.width, d.x + width);
        ASSERT_EQ(p.height, d.y + height);
        EXPECT_EQ(p.left, d.x);
        EXPECT_EQ(p.top, d.y);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                bool inside = x >= d.x && y >= d.y;
                EXPECT_EQ(p.is_opaque(size_t(y) * p.width + x), inside) << x << "," << y;
                if (inside) {
                    EXPECT_EQ(p.pixels[size_t(y) * p.width + x], d.rows[y - d.y][x - d.x]) << x << "," << y;
                }
            }
        EXPECT_EQ(p.opaque.empty(), !d.placed);
        ASSERT_EQ(int(p.palette.size()), d.entries);
        for (int i = 0; i < d.entries; ++i)
            EXPECT_EQ(entry(p, i), d.palette(i)) << "entry " << i;
    }
    // A few entries worked out to the byte: the stored level's bits repeated.
    EXPECT_EQ(x68k_entry(0), (Colour{251, 0, 0}));
    EXPECT_EQ(x68k_entry(1), (Colour{247, 20, 28}));
    EXPECT_EQ(x68k_entry(15), (Colour{134, 247, 109}));
    EXPECT_EQ(indexed_pics[2].palette(200), (Colour{73, 219, 0}));
    EXPECT_EQ(indexed_pics[2].palette(17), (Colour{146, 0, 36}));
}

TEST(PicPictures, DeepOnesAreTrueColourInEveryMachinesLayout)
{
    for (const DeepPic& d : deep_pics) {
        SCOPED_TRACE(d.file);
        pictures::DecodeResult result = decoded(d.file);
        ASSERT_TRUE(result) << result.error;
        const pictures::Picture& p = result.picture;
        ASSERT_FALSE(p.indexed);
        ASSERT_EQ(p.width, 3);
        ASSERT_EQ(p.height, 1);
        EXPECT_TRUE(p.opaque.empty());
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(colour_at(p, x, 0), d.dots[size_t(x)]) << "dot " << x;
    }
}

// Placed true colour: the dots around it up to the top left are transparent.
TEST(PicPictures, APlacedDeepPictureIsTransparentAroundIt)
{
    pictures::DecodeResult result = decoded("pic_generic_16bit_placed.pic");
    ASSERT_TRUE(result) << result.error;
    const pictures::Picture& p = result.picture;
    ASSERT_FALSE(p.indexed);
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.is_opaque(size_t(i)), i >= 6) << "dot " << i;
    EXPECT_EQ(colour_at(p, 2, 1), (Colour{166, 85, 247}));
    EXPECT_EQ(colour_at(p, 3, 1), (Colour{251, 251, 0}));
}

// 128 new colours fill the cache; a colour taken again is kept from the next one replaced.
TEST(PicPictures, TheColourCacheReplacesTheLeastRecentlyUsed)
{
    pictures::DecodeResult result = decoded("pic_x68k_15bit_cache.pic");
    ASSERT_TRUE(result) << result.error;
    const pictures::Picture& p = result.picture;
    ASSERT_EQ(p.width, 133);
    ASSERT_EQ(p.height, 2);
    std::vector<Colour> want = cache_picture_dots();
    for (int i = 0; i < 133 * 2; ++i)
        EXPECT_EQ(colour_at(p, i % 133, i / 133), want[size_t(i)]) << "dot " << i;
}

TEST(MakiPictures, DecodeToTheirFlagsPixelsAndLineXor)
{
    for (auto [file, xor_lines] : {std::pair{"maki01a.mki", 2}, {"maki01b.mki", 4}}) {
        SCOPED_TRACE(file);
        pictures::DecodeResult result = decoded(file);
        ASSERT_TRUE(result) << result.error;
        const pictures::Picture& p = result.picture;
        ASSERT_TRUE(p.indexed);
        ASSERT_EQ(p.width, 640);
        ASSERT_EQ(p.height, 400);
        std::vector<int> want = maki_dots(xor_lines);
        int wrong = 0;
        for (size_t i = 0; i < want.size(); ++i)
            wrong += p.pixels[i] != want[i];
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(p.pixels[0], 1);
        EXPECT_EQ(p.pixels[200 * 640], 0);
        EXPECT_EQ(p.pixels[200 * 640 + 1], 1);
        EXPECT_EQ(p.pixels[399 * 640 + 639], 15);
        ASSERT_EQ(p.palette.size(), 16u);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(entry(p, i), maki_entry(i)) << "entry " << i;
        EXPECT_EQ(p.text, "user \"\x83\x65\x83\x58\x83\x67\"");  // Shift-JIS
    }
}

using PicMakiScreen = ScreenTest<>;

// Placed: only the picture's own dots change the screen, colour 0 among them.
TEST_F(PicMakiScreen, PicvuDrawsAPlacedPictureAtItsPlace)
{
    const IndexedPic& d = indexed_pics[2];
    fill_screen(0xAB);
    PicvuRun run = run_picvu(screen_path, {"-p0", pic_maki_folder + "/" + d.file});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool inside = x >= d.x && x < d.x + 4 && y >= d.y && y < d.y + 2;
            int want = inside ? d.rows[y - d.y][x - d.x] : 0;
            wrong += screen->vram()[y * W + x] != want;
        }
    EXPECT_EQ(wrong, 0);
    pc98::PaletteEntry e = screen->palette()[200];
    EXPECT_EQ((Colour{e.red, e.green, e.blue}), d.palette(200));
}

TEST_F(PicMakiScreen, PicvuQuantisesADeepPictureToItsOwnColours)
{
    fill_screen(0xAB);
    PicvuRun run = run_picvu(screen_path, {pic_maki_folder + "/pic_va_16bit.pic"});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    for (int x = 0; x < 3; ++x) {
        pc98::PaletteEntry e = screen->palette()[screen->vram()[x]];
        EXPECT_EQ((Colour{e.red, e.green, e.blue}), deep_pics[3].dots[size_t(x)]) << "dot " << x;
    }
    EXPECT_EQ(screen->vram()[0], screen->vram()[2]);
    EXPECT_NE(screen->vram()[0], screen->vram()[1]);
}

// Over the screen with -t a MAKI01 picture is a 16-colour MAG: colour 0 is left alone.
TEST_F(PicMakiScreen, PicvuDrawsMakiOverTheScreenLikeASixteenColourMag)
{
    fill_screen(0xAB);
    for (int i = 0; i < 16; ++i) {
        Colour c = maki_entry(i);
        set_palette(i, uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue));
    }
    PicvuRun run = run_picvu(screen_path, {"-t", "-p1", pic_maki_folder + "/maki01b.mki"});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::vector<int> want = maki_dots(4);
    int wrong = 0;
    for (int i = 0; i < W * H; ++i) {
        int w = i < 640 * 400 && want[size_t(i)] != 0 ? want[size_t(i)] : 0xAB;
        wrong += screen->vram()[i] != w;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PicMakiFiles, MalformedFilesAreRefusedAndTheScreenKept)
{
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"bad_pic_truncated.pic", "PIC: the file ends inside the picture"},
        {"bad_pic_chain_outside.pic", "a chain runs outside the picture"},
        {"bad_pic_machine.pic", "machine type 5 is not known"},
        {"bad_pic_too_large.pic", "4096 x 4096 dots is too large"},
        {"bad_maki_flag_b_short.mki", "more of flag B than its 8 bytes"},
        {"bad_maki_pixels_short.mki", "more of pixel data A than its 3 bytes"},
        {"bad_maki_truncated.mki", "MAKI01: the file ends inside the picture"},
        {"bad_maki_size.mki", "of 320 x 400 (only 640 x 400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchFolder scratch;
        std::unique_ptr<pc98::ScreenFile> screen = pc98::ScreenFile::open(scratch.file("screen"));
        std::memset(screen->vram(), 0x5C, pc98::ScreenFile::vram_size);
        PicvuRun run = run_picvu(scratch.file("screen"), {pic_maki_folder + "/" + c.file});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.stderr_text.find(c.says), std::string::npos) << run.stderr_text;
        EXPECT_EQ(std::count(screen->vram(), screen->vram() + W * H, 0x5C), W * H);
    }
}

// A generic 24-bit PIC header (mode 0, then the machine in the low nibble of byte 6, the
// depth, width and height as big-endian words) with no dots behind it: the first machine type
// past the known ones is refused, and 2048 x 2048 dots are the most read (1985 x 2113 is one
// more).
TEST(PicMakiFiles, HeaderFieldsPastWhatIsReadAreRefused)
{
    auto header = [](uint8_t machine, uint16_t width, uint16_t height) {
        return std::vector<uint8_t>{'P', 'I', 'C', 0x1A, 0x00, 0x00, machine, 0x00, 0x18, uint8_t(width >> 8),
                                    uint8_t(width), uint8_t(height >> 8), uint8_t(height), 0xFF, 0xFF, 0xFF, 0xFF, 1, 1};
    };
    const struct {
        std::vector<uint8_t> file;
        const char* says;
    } cases[] = {
        {header(0x04, 1, 1), "PIC: machine type 4 is not known"},
        {header(0x0E, 1, 1), "PIC: machine type 14 is not known"},
        {header(0x0F, 2048, 2048), "PIC: the file ends inside the picture"},
        {header(0x0F, 1985, 2113), "PIC: 1985 x 2113 dots is too large"},
        {header(0x0F, 0, 1), "PIC: the picture has no dots"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(pictures::decode_picture(c.file).error.substr(0, std::strlen(c.says)), c.says);
    }
}

// maki01a.mki's five flag B words cut to 9 bytes: the fifth block's word is half there.
TEST(PicMakiFiles, AFlagBEndingInsideAWordIsRefused)
{
    std::vector<uint8_t> maki = hand_made("maki01a.mki");
    ASSERT_EQ(maki[32] << 8 | maki[33], 10);
    maki[33] = 9;
    maki.erase(maki.begin() + 96 + 1000 + 9);
    pictures::DecodeResult result = pictures::decode_picture(maki);
    EXPECT_EQ(result.error, "MAKI01: flag A asks for more of flag B than its 9 bytes");
}

// A generic picture of one blue dot (a new 24-bit colour, no chain) that its header places at
// x 640, y 0: it decodes, but nothing of it would be drawn.
TEST(PicMakiFiles, APicturePlacedWhollyOffTheScreenIsRefused)
{
    const std::vector<uint8_t> off_screen = {'P', 'I', 'C', 0x1A, 0x00, 0x00, 0x0F, 0x00, 0x18, 0x00, 0x01, 0x00,
                                             0x01, 0x02, 0x80, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x1F, 0xE0};
    pictures::DecodeResult result = pictures::decode_picture(off_screen);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.picture.left, 640);
    ScratchFolder scratch;
    write_file(scratch.file("off.pic"), off_screen);
    std::unique_ptr<pc98::ScreenFile> screen = pc98::ScreenFile::open(scratch.file("screen"));
    std::memset(screen->vram(), 0x5C, pc98::ScreenFile::vram_size);
    PicvuRun run = run_picvu(scratch.file("screen"), {scratch.file("off.pic")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.stderr_text.find("lies wholly outside the 640 x 480 screen (placed at x 640, y 0)"), std::string::npos)
        << run.stderr_text;
    EXPECT_EQ(std::count(screen->vram(), screen->vram() + W * H, 0x5C), W * H);
}

// Every cut of a good file is refused or drawn, never read past.
TEST(PicMakiFiles, EveryPrefixOfAGoodFileIsRefusedCleanly)
{
    for (size_t f = 0; f < hand_made_picture_count; ++f) {
        const HandMadePicture& file = hand_made_pictures[f];
        if (std::strncmp(file.name, "bad_", 4) == 0)
            continue;
        for (size_t size = 0; size < file.size; ++size) {
            std::vector<uint8_t> cut(file.bytes, file.bytes + size);  // exact size: ASan sees past it
            pictures::DecodeResult result = pictures::decode_picture(cut);
            EXPECT_FALSE(result) << file.name << " decoded from " << size << " of " << file.size << " bytes";
        }
    }
}

// The bytes of hand_made_pictures.c are the files of the folder.
TEST(PicMakiFiles, TheCArraysHoldTheFiles)
{
    ASSERT_GT(hand_made_picture_count, 0u);
    for (size_t f = 0; f < hand_made_picture_count; ++f) {
        const HandMadePicture& file = hand_made_pictures[f];
        EXPECT_EQ(hand_made(file.name), std::vector<uint8_t>(file.bytes, file.bytes + file.size)) << file.name;
    }
}

// The numbers a record draws (-1 where it draws nothing).
std::vector<int> record_screen(const tovdump::PackRecord& record)
{
    std::vector<uint8_t> numbers(W * H, 0), drawn(W * H, 0);
    codec::StreamReadResult read = codec::read_stream(record.stream, numbers.data(), drawn.data());
    EXPECT_TRUE(read.ok) << read.error;
    std::vector<int> s(W * H, -1);
    for (int i = 0; i < W * H; ++i)
        if (drawn[i])
            s[i] = numbers[i];
    return s;
}

TEST(PicMakiPack, ABuildScriptNamingPicAndMakiPicturesBuildsItsPack)
{
    ScratchFolder folder;
    write_file(folder.file("sprite.pic"), hand_made("pic_x68k_4bit.pic"));
    write_file(folder.file("placed.pic"), hand_made("pic_mm_place.pic"));
    write_file(folder.file("room.mki"), hand_made("maki01a.mki"));
    write_text(folder.file("t.mak"), "TOV old pictures\r\nout.tov\r\nold art\r\n.\r\n"
                                     "pal0 16 sprite.pic;\r\n"
                                     "norm0,0,5,2: SPRITE.PIC;\r\n"
                                     "norm0,0,7,4: placed.pic;\r\n"
                                     "norm0,0,639,399: room.mki;\r\n"
                                     "end\r\n");
    const ToolRun build = run_tov(folder.path(), PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "t.mak");
    ASSERT_EQ(build.exit_code, 0) << build.err;
    tovdump::PackReadResult read = tovdump::read_pack(read_file(folder.file("out.tov")));
    ASSERT_TRUE(read.ok) << read.error;
    const std::vector<tovdump::PackRecord>& records = read.pack.records;
    ASSERT_EQ(records.size(), 4u);

    std::vector<uint8_t> palette;
    for (int i = 0; i < 16; ++i) {
        Colour c = x68k_entry(i);
        palette.insert(palette.end(), {uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue)});
    }
    EXPECT_EQ(records[0].palette_bytes, palette);

    std::vector<int> sprite(W * H, -1), placed(W * H, -1), room(W * H, -1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            sprite[y * W + x] = indexed_pics[0].rows[y][x];
    for (int y = 0; y <= 4; ++y)  // outside the picture the screen is cleared to 0
        for (int x = 0; x <= 7; ++x)
            placed[y * W + x] = x >= 5 && y >= 3 ? indexed_pics[1].rows[y - 3][x - 5] : 0;
    std::vector<int> dots = maki_dots(2);
    for (int i = 0; i < 640 * 400; ++i)
        room[i] = dots[size_t(i)];
    EXPECT_EQ(record_screen(records[1]), sprite);
    EXPECT_EQ(record_screen(records[2]), placed);
    EXPECT_EQ(record_screen(records[3]), room);
}

} // namespace
