// What the hand-made MAG and Pi pictures of tests/pictures/mag_pi draw, worked out by hand in
// that folder's README: shared by the tests that draw them with picvu and build packs of them.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pictures_test {

inline const std::string mag_pi_folder = MAG_PI_DIR;

struct Rgb8 {
    int red, green, blue;
};

// What a file draws: rows of colour numbers from (x, y), each row drawn `repeat` times; the
// palette entries 0 to entries - 1.
struct Drawn {
    const char* file;
    int x, y, repeat;
    std::vector<std::vector<int>> rows;
    int entries;
    std::function<Rgb8(int)> palette;
};

inline Rgb8 mag16_colour(int i) { return {(15 - i) * 17, i * 17, (i * 5 % 16) * 17}; }
inline Rgb8 pi16_default(int i)
{
    int level = i < 8 ? 0x77 : 0xFF;
    return {i & 2 ? level : 0, i & 4 ? level : 0, i & 1 ? level : 0};
}

inline std::vector<std::vector<int>> copies_rows()
{
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < 16; ++r) {
        rows.emplace_back();
        for (int u = 0; u < 8; ++u)
            rows.back().insert(rows.back().end(), {8 * r + u, 255 - (8 * r + u)});
    }
    rows.push_back({96, 159, 96, 159, 96, 159, 67, 188, 67, 188, 67, 188, 6, 249, 254, 1});
    rows.push_back({128, 129, 128, 129, 128, 129, 130, 131, 128, 129, 13, 242, 110, 145, 79, 176});
    return rows;
}

inline std::vector<std::vector<int>> clipped_rows()
{
    std::vector<std::vector<int>> rows(4);
    for (int r = 0; r < 4; ++r)
        for (int x = 630; x < 640; ++x)
            rows[r].push_back(x % 2 ? 0x20 + r : 0x10 + r);
    return rows;
}

inline const Drawn drawn_cases[] = {
    {"mag16_offset.mag", 13, 5, 1,
     {{6, 7, 8, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 9, 10, 11, 12, 9, 10, 11},
      {2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3},
      {1, 1, 1, 0, 15, 0, 15, 3, 3, 3, 3, 13, 14, 15, 0, 13, 14, 15, 0, 13, 14, 15},
      {8, 9, 9, 12, 12, 13, 13, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
     16, mag16_colour},
    {"mag256_copies.mag", 0, 0, 1, copies_rows(), 256, [](int i) { return Rgb8{255 - i, i, i * 3 % 256}; }},
    {"mag16_200line.mag", 8, 4, 2, {{1, 2, 3, 4, 1, 2, 3, 4}, {5, 6, 7, 8, 5, 6, 7, 8}}, 16, mag16_colour},
    {"mag256_clipped.mag", 630, 476, 1, clipped_rows(), 256, [](int i) { return Rgb8{i, i ^ 0x55, 255 - i}; }},
    {"pi16_codes.pi", 0, 0, 1,
     {{5, 6, 5, 4, 15, 12, 5, 4},
      {6, 5, 4, 15, 6, 5, 4, 15},
      {6, 5, 5, 4, 15, 12, 6, 13},
      {6, 5, 4, 15, 6, 5, 4, 15},
      {6, 5, 5, 5, 5, 5, 5, 5},
      {5, 5, 5, 5, 5, 5, 5, 5},
      {5, 5, 5, 5, 4, 1, 0, 2}},
     16, [](int i) { return Rgb8{i * 17, (i * 3 % 16) * 17, (15 - i) * 17}; }},
    {"pi256_default.pi", 0, 0, 1, {{56, 212, 172, 152}, {142, 139, 138, 138}}, 256,
     [](int i) { return Rgb8{(i >> 2 & 7) * 0x20, (i >> 5) * 0x20, (i & 3) * 0x40}; }},
    {"pi16_200line.pi", 0, 0, 2, {{0, 15, 0, 15}, {15, 0, 15, 0}}, 16, pi16_default},
};

// The screen as the file must leave it: -1 where the picture draws nothing.
inline std::vector<int> expected_screen(const Drawn& d)
{
    std::vector<int> screen(640 * 480, -1);
    for (size_t r = 0; r < d.rows.size(); ++r)
        for (int k = 0; k < d.repeat; ++k) {
            int y = d.y + int(r) * d.repeat + k;
            for (size_t i = 0; i < d.rows[r].size() && y < 480; ++i)
                screen[y * 640 + d.x + int(i)] = d.rows[r][i];
        }
    return screen;
}


} // namespace pictures_test
