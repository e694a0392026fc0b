// The builder and the image loader together: the real tov binary starts real picvu children on
// real picture files, and every record of the pack it writes is read back through tovdump's
// pack reader and the stream reader and compared with the pictures' own colour numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "codec/stream_reader.h"
#include "tests/pictures/picture_fixtures.h"
#include "tools/tovdump/pack_reader.h"

using namespace pictures_test;

namespace {

constexpr int W = 640, H = 480;
constexpr uint8_t key = 250;  // the sprite's transparent colour

// Blocks of 16 x 16, so that full-screen records stay well inside the stream's 64 KB.
uint8_t backdrop(int x, int y) { return uint8_t((x / 16 + (y / 16) * 3) % 200); }
// The backdrop with a region changed.
uint8_t changed(int x, int y)
{
    return x >= 100 && x < 200 && y >= 50 && y < 150 ? uint8_t(200 + (x / 8 + y / 8) % 40) : backdrop(x, y);
}
// A 100 x 80 sprite: a disc of colours 10 to 14 on the transparent colour.
constexpr int sprite_w = 100, sprite_h = 80;
uint8_t sprite(int x, int y)
{
    int dx = x - 50, dy = y - 40;
    return dx * dx + dy * dy < 38 * 38 ? uint8_t(10 + (x / 10) % 5) : key;
}
constexpr int gif_w = 120, gif_h = 90;
uint8_t gif_pixel(int x, int y) { return uint8_t((x / 12 + y / 9) % 16); }
constexpr int bmp_w = 64, bmp_h = 48;
uint8_t bmp_pixel(int x, int y) { return uint8_t((x / 8) * 4 + (y / 12)); }

using Screen = std::vector<uint8_t>;  // 640 x 480 colour numbers

Screen picture_on_cleared_screen(int width, int height, const std::function<uint8_t(int, int)>& pixel)
{
    Screen s(W * H, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s[y * W + x] = pixel(x, y);
    return s;
}

Screen full(const std::function<uint8_t(int, int)>& pixel) { return picture_on_cleared_screen(W, H, pixel); }

// What a record must draw: `expected` for the pixels for which `drawn` holds inside the
// rectangle, nothing anywhere else.
void expect_record(const tovdump::PackRecord& record, const Screen& expected,
                   const std::function<bool(int, int)>& drawn)
{
    Screen screen(W * H, 0);
    std::vector<uint8_t> marks(W * H, 0);
    codec::StreamReadResult read = codec::read_stream(record.stream, screen.data(), marks.data());
    ASSERT_TRUE(read.ok) << read.error;
    int wrong_colour = 0, wrongly_drawn = 0, missing = 0;
    const codec::ScreenRect& r = record.rect;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool want = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2 && drawn(x, y);
            bool got = marks[y * W + x] != 0;
            wrongly_drawn += got && !want;
            missing += want && !got;
            wrong_colour += want && got && screen[y * W + x] != expected[y * W + x];
        }
    EXPECT_EQ(wrong_colour, 0);
    EXPECT_EQ(wrongly_drawn, 0);
    EXPECT_EQ(missing, 0);
}

void expect_palette(const tovdump::PackRecord& record, const std::vector<pictures::Rgb>& palette)
{
    ASSERT_EQ(record.kind, tovdump::RecordKind::palette);
    std::vector<uint8_t> rgb;
    for (const auto& c : palette)
        rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    EXPECT_EQ(record.palette_bytes, rgb);
}

std::vector<uint8_t> numbers_of(int width, int height, uint8_t (*pixel)(int, int))
{
    return numbers(width, height, pixel);
}

TEST(TovWithPicvu, EveryRecordHoldsThePicturesColourNumbers)
{
    ScratchFolder folder;
    std::vector<pictures::Rgb> palette = distinct_palette(256);
    std::vector<pictures::Rgb> gif_palette = distinct_palette(16);
    for (auto& c : gif_palette)
        c.blue = uint8_t(c.blue ^ 0x55);  // a palette of its own
    std::vector<uint8_t> alphas(256, 255);
    alphas[key] = 0;

    write_file(folder.file("a.png"), pictures::encode_png_indexed({W, H, 8, numbers_of(W, H, backdrop), palette, {}, false}));
    write_file(folder.file("b.png"), pictures::encode_png_indexed({W, H, 8, numbers_of(W, H, changed), palette, {}, true}));
    write_file(folder.file("s.png"), pictures::encode_png_indexed({sprite_w, sprite_h, 8, numbers_of(sprite_w, sprite_h, sprite), palette, alphas, false}));
    write_file(folder.file("g.gif"), pictures::encode_gif({gif_w, gif_h, numbers_of(gif_w, gif_h, gif_pixel), gif_palette, -1, true}));
    std::vector<pictures::Rgb> bmp_palette = distinct_palette(32);
    write_file(folder.file("m.bmp"), pictures::encode_bmp(bmp_w, bmp_h, numbers_of(bmp_w, bmp_h, bmp_pixel), bmp_palette));

    write_text(folder.file("t.mak"),
               "TOV pictures\r\nout.tov\r\ntitle\r\n.\r\n"
               "pal0 256 a.png;\r\n"
               "norm0,0,639,479: a.png;\r\n"
               "clear250 0,0,127,127: s.png;\r\n"
               "norm0,0,319,239: a.png:s.png;\r\n"
               "diff0,0,639,479: a.png; b.png;\r\n"
               "norm0,0,199,99: g.gif;\r\n"
               "pal0 16 *;\r\n"
               "norm0,0,99,99: m.bmp;\r\n"
               "norm8,8,100,60: ;\r\n"
               "end\r\n");

    ToolRun run = run_tov(folder.path(), PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "t.mak");
    ASSERT_EQ(run.exit_code, 0) << run.err;

    std::vector<uint8_t> file = read_file(folder.file("out.tov"));
    tovdump::PackReadResult read = tovdump::read_pack(file);
    ASSERT_TRUE(read.ok) << read.error_offset << ": " << read.error;
    const auto& records = read.pack.records;
    ASSERT_EQ(records.size(), 9u);
    auto everywhere = [](int, int) { return true; };

    expect_palette(records[0], palette);
    {
        SCOPED_TRACE("norm: the backdrop");
        expect_record(records[1], full(backdrop), everywhere);
    }
    {
        SCOPED_TRACE("clear: the sprite alone, its transparent colour not drawn");
        Screen alone = picture_on_cleared_screen(sprite_w, sprite_h, sprite);
        expect_record(records[2], alone, [&](int x, int y) { return alone[y * W + x] != key; });
    }
    {
        SCOPED_TRACE("norm: the sprite drawn with -t over the backdrop");
        Screen over = full(backdrop);
        for (int y = 0; y < sprite_h; ++y)
            for (int x = 0; x < sprite_w; ++x)
                if (sprite(x, y) != key)
                    over[y * W + x] = sprite(x, y);
        expect_record(records[3], over, everywhere);
    }
    {
        SCOPED_TRACE("diff: only the changed region");
        expect_record(records[4], full(changed), [](int x, int y) { return backdrop(x, y) != changed(x, y); });
    }
    {
        SCOPED_TRACE("norm: the GIF");
        expect_record(records[5], picture_on_cleared_screen(gif_w, gif_h, gif_pixel), everywhere);
    }
    expect_palette(records[6], gif_palette);
    Screen bmp = picture_on_cleared_screen(bmp_w, bmp_h, bmp_pixel);
    {
        SCOPED_TRACE("norm: the BMP");
        expect_record(records[7], bmp, everywhere);
    }
    {
        SCOPED_TRACE("norm with no picture: the screen as the BMP left it");
        expect_record(records[8], bmp, everywhere);
    }
}


TEST(TovWithPicvu, TheLoaderIsFoundBesideTovAndItsFailuresEndTheBuild)
{
    ScratchFolder folder;
    write_file(folder.file("a.png"), pictures::encode_png_indexed({16, 16, 8, numbers_of(16, 16, backdrop), distinct_palette(256), {}, false}));
    write_file(folder.file("bad.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    write_text(folder.file("good.mak"), "TOV\r\nout.tov\r\nT\r\n.\r\npal0 256 a.png;\r\nnorm0,0,15,15: a.png;\r\nend\r\n");
    write_text(folder.file("bad.mak"), "TOV\r\nout.tov\r\nT\r\n.\r\npal0 256 a.png;\r\nnorm0,0,15,15: a.png;\r\nnorm: bad.png;\r\nend\r\n");
    write_text(folder.file("off.mak"), "TOV\r\nout.tov\r\nT\r\n.\r\npal0 256 a.png;\r\nnorm0,0,15,15: a.png;\r\nnorm: off.mag;\r\nend\r\n");
    std::filesystem::copy_file(MAG_PI_DIR "/off_mag_right.mag", folder.path() / "off.mag");
    // tov alone in one folder, tov and picvu together in another, neither on PATH.
    std::filesystem::create_directories(folder.path() / "alone");
    std::filesystem::create_directories(folder.path() / "both");
    std::filesystem::copy_file(PICTURES_BIN_DIR "/tov", folder.path() / "alone" / "tov");
    std::filesystem::copy_file(PICTURES_BIN_DIR "/tov", folder.path() / "both" / "tov");
    std::filesystem::copy_file(PICTURES_BIN_DIR "/picvu", folder.path() / "both" / "picvu");
    const std::string nowhere = (folder.path() / "empty").string();
    // Another loader ahead of tov's own on PATH is the one that runs (tov runs its own in its
    // process only when the search finds that very file).
    std::filesystem::create_directories(folder.path() / "other");
    write_text(folder.path() / "other" / "picvu", "#!/bin/sh\necho \"another loader ran: $*\" >&2\nexit 2\n");
    std::filesystem::permissions(folder.path() / "other" / "picvu", std::filesystem::perms::owner_all);
    const std::string other_first = (folder.path() / "other").string() + ":" PICTURES_BIN_DIR;

    struct Case {
        std::string tov, path, script;
        int exit_code;
        std::string err_phrase;  // empty: nothing on standard error
        size_t records;
    } cases[] = {
        {(folder.path() / "both" / "tov").string(), nowhere, "good", 0, "", 2},
        {(folder.path() / "alone" / "tov").string(), nowhere, "good", 1, "good.mak:5:10: error: the image loader picvu was not found", 0},
        {PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "bad", 1, "bad.mak:7:7: error: picture \"bad.png\" could not be loaded", 2},
        {PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "bad", 1, "not a PNG, GIF, BMP, MAG, MAKI01, Pi or PIC picture", 2},
        // A picture that would draw nothing, placed past the screen's edge.
        {PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "off", 1, "off.mak:7:7: error: picture \"off.mag\" could not be loaded", 2},
        {PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "off", 1,
         "picvu: off.mag (position 0): it lies wholly outside the 640 x 480 screen (placed at x 640, y 0)", 2},
        {PICTURES_BIN_DIR "/tov", other_first, "good", 1, "could not be loaded (names are looked for in " +
                                                            folder.path().string() + "): another loader ran: -p0 a.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tov + " " + c.script);
        std::filesystem::remove(folder.file("out.tov"));
        ToolRun run = run_tov(folder.path(), c.tov, c.path, c.script);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        if (c.err_phrase.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.err_phrase), std::string::npos) << run.err;
        tovdump::PackReadResult read = tovdump::read_pack(read_file(folder.file("out.tov")));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.pack.records.size(), c.records);
    }
}


// make, in `folder`, with tov and picvu on PATH: its exit code and what it printed.
ToolRun run_make(const ScratchFolder& folder)
{
    std::string command = "cd '" + folder.path().string() + "' && PATH='" PICTURES_BIN_DIR "':\"$PATH\" PC98_AUDIO=none "
                          "make > make.txt 2>&1";
    return {run_command(command), read_text(folder.file("make.txt"))};
}

// The README's Makefile over two packs: make builds both, then nothing until a picture
// changes, then only the pack made from it; a picture that is gone fails the build and
// leaves no pack behind.
TEST(TovWithPicvu, DependencyFilesDriveMake)
{
    ScratchFolder folder;
    auto picture = [&](const std::string& name, int shade) {
        write_file(folder.file(name), pictures::encode_png_indexed(
                                          {8, 8, 8, numbers(8, 8, [&](int x, int) { return x + shade; }), distinct_palette(256), {}, false}));
    };
    picture("back.png", 0);
    picture("my pic$.png", 10);
    write_text(folder.file("title.mak"), "TOV\r\ntitle.tov\r\nT\r\n.\r\nnorm0,0,7,7: back.png;\r\nend\r\n");
    write_text(folder.file("sprites.mak"), "TOV\r\nsprites.tov\r\nS\r\n.\r\nnorm0,0,7,7: back.png:my pic$.png;\r\nend\r\n");
    write_text(folder.file("Makefile"),
               "PACKS := title.tov sprites.tov\n\nall: $(PACKS)\n\n%.tov: %.mak\n\ttov --depfile $*.d $<\n\n"
               ".DELETE_ON_ERROR:\n-include $(PACKS:.tov=.d)\n");

    ToolRun first = run_make(folder);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(read_text(folder.file("title.d")), "title.tov: title.mak back.png\n\nback.png:\n");
    EXPECT_EQ(read_text(folder.file("sprites.d")),
              "sprites.tov: sprites.mak back.png my\\ pic$$.png\n\nback.png:\n\nmy\\ pic$$.png:\n");

    ToolRun again = run_make(folder);
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.err.find("tov --depfile"), std::string::npos) << again.err;

    auto later = std::filesystem::last_write_time(folder.file("sprites.tov")) + std::chrono::seconds(5);
    std::filesystem::last_write_time(folder.file("my pic$.png"), later);
    ToolRun changed = run_make(folder);
    EXPECT_EQ(changed.exit_code, 0);
    EXPECT_NE(changed.err.find("tov --depfile sprites.d sprites.mak"), std::string::npos) << changed.err;
    EXPECT_EQ(changed.err.find("title.mak"), std::string::npos) << changed.err;

    std::filesystem::remove(folder.file("my pic$.png"));
    ToolRun gone = run_make(folder);
    EXPECT_NE(gone.exit_code, 0);
    EXPECT_NE(gone.err.find("sprites.mak:5:23: error: picture \"my pic$.png\" could not be loaded"), std::string::npos)
        << gone.err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("sprites.tov")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("title.tov")));
}


// A script names 表.png in Shift-JIS (95 5C); the picture was saved by a Linux user under its
// UTF-8 name. tov and picvu find it, and the make rule names it as the host does.
TEST(TovWithPicvu, ShiftJisPictureNamesFindUtf8Files)
{
    ScratchFolder folder;
    write_file(folder.file("表.png"), pictures::encode_png_indexed({16, 16, 8, numbers_of(16, 16, backdrop), distinct_palette(256), {}, false}));
    write_text(folder.file("j.mak"), "TOV\r\nj.tov\r\nT\r\n.\r\nnorm0,0,15,15: \x95\x5C.png;\r\nend\r\n");
    ToolRun run = run_tov(folder.path(), PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "--depfile j.d j.mak");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    tovdump::PackReadResult read = tovdump::read_pack(read_file(folder.file("j.tov")));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.pack.records.size(), 1u);
    expect_record(read.pack.records[0], picture_on_cleared_screen(16, 16, backdrop), [](int, int) { return true; });
    EXPECT_EQ(read_text(folder.file("j.d")), "j.tov: j.mak 表.png\n\n表.png:\n");
}


// A run's temporary screen goes also when a signal ends the run (here while tov waits for a
// loader that does not end).
TEST(TovWithPicvu, TemporaryScreenGoesWithASignal)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ScratchFolder folder;
        std::filesystem::path tmp = folder.path() / "tmp";
        std::filesystem::create_directories(tmp);
        std::filesystem::create_directories(folder.path() / "bin");
        write_text(folder.file("bin/picvu"), "#!/bin/sh\necho $$ > picvu.pid\nexec /bin/sleep 30\n");
        std::filesystem::permissions(folder.file("bin/picvu"), std::filesystem::perms::owner_all);
        write_text(folder.file("t.mak"), "TOV\r\nt.tov\r\nT\r\n.\r\nnorm: a.png;\r\nend\r\n");
        pid_t tov = fork();
        if (tov == 0) {
            std::filesystem::current_path(folder.path());
            setenv("TMPDIR", tmp.c_str(), 1);
            setenv("PATH", folder.file("bin").c_str(), 1);
            setenv("PC98_AUDIO", "none", 1);
            for (int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(126);
            execl(PICTURES_BIN_DIR "/tov", "tov", "t.mak", nullptr);
            _exit(127);
        }
        auto loader_started = [&] {
            std::vector<uint8_t> pid = read_file(folder.file("picvu.pid"));
            return !pid.empty() && pid.back() == '\n';
        };
        for (int i = 0; i < 500 && !loader_started(); ++i)
            usleep(10000);
        EXPECT_FALSE(std::filesystem::is_empty(tmp));
        kill(tov, signal);
        int status = 0;
        waitpid(tov, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        std::vector<uint8_t> loader = read_file(folder.file("picvu.pid"));
        kill(std::stoi(std::string(loader.begin(), loader.end())), SIGKILL);
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
    }
}


// RGBA and tRNS sprites through "clear255" (their transparent pixels left out of the record,
// the black outline kept) and through -t over a backdrop (the backdrop showing through).
TEST(TovWithPicvu, TrueColourSpritesThroughClearAndOver)
{
    ScratchFolder folder;
    auto back = [](int x, int y) { return 5 + (x + 2 * y) % 7; };  // no colour of the sprite's
    write_file(folder.file("back.png"), pictures::encode_png_indexed({W, H, 8, numbers(W, H, back), distinct_palette(256), {}, false}));
    std::string script = "TOV\r\nout.tov\r\nT\r\n.\r\n";
    std::vector<std::string> sprites;
    for (const auto& [name, file] : transparent_sprites()) {
        if (name != "rgba.png" && name != "rgb-key.png" && name != "v5.bmp")
            continue;
        write_file(folder.file(name), file);
        script += "clear255 0,0,15,7: " + name + ";\r\nnorm0,0,15,7: back.png:" + name + ";\r\n";
        sprites.push_back(name);
    }
    write_text(folder.file("t.mak"), script + "end\r\n");
    ToolRun run = run_tov(folder.path(), PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "t.mak");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    tovdump::PackReadResult read = tovdump::read_pack(read_file(folder.file("out.tov")));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.pack.records.size(), 2 * sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        SCOPED_TRACE(sprites[i]);
        const tovdump::PackRecord& alone = read.pack.records[2 * i];
        Screen screen(W * H, 0);
        std::vector<uint8_t> marks(W * H, 0);
        ASSERT_TRUE(codec::read_stream(alone.stream, screen.data(), marks.data()).ok);
        int wrong = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                wrong += (marks[y * W + x] != 0) != (sprite_part(x) != SpritePart::transparent);
        EXPECT_EQ(wrong, 0);
        EXPECT_NE(screen[8], screen[9]);  // outline and fill, two numbers

        const tovdump::PackRecord& over = read.pack.records[2 * i + 1];
        std::fill(marks.begin(), marks.end(), 0);
        ASSERT_TRUE(codec::read_stream(over.stream, screen.data(), marks.data()).ok);
        int backdrop_lost = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                backdrop_lost += screen[y * W + x] != back(x, y);
        EXPECT_EQ(backdrop_lost, 0);
    }
}

} // namespace
