// One band of the picture into stream items: the greedy choice at each cursor pair between a
// skip, a half-drawn pair, a copy, a neighbour form, a twin and a literal pair.
#pragma once
#include <cstdint>

#include "codec/colour_ranking.h"
#include "codec/geometry.h"
#include "codec/stream_writer.h"

namespace codec {

constexpr int copy_candidates = 16;
// Pixels back from the target pixel, in the order of preference among equal runs.
constexpr uint16_t copy_distance[copy_candidates] = {
    2, 4, 8, 16, 638, 639, 640, 641, 642, 1278, 1279, 1280, 1281, 1282, 2560, 5120};

// Stream codes that start a family; the family member is added to them.
enum StreamCode : uint8_t {
    left_form = 0xD0,
    upper_form = 0xDF,
    pair_low_low = 0xEE,  // + class of L + 2 x class of R
    pair_raw = 0xF2,
    skip_short = 0xF3,
    skip_long = 0xF4,
    left_low = 0xF5,   // + ColourClass
    right_low = 0xF8,  // + ColourClass
    twin_low = 0xFB,   // + ColourClass
    band_end = 0xFF,
};

constexpr uint8_t no_form = 15;

struct NeighbourForm {
    uint8_t form = no_form;  // 0 to 14, or no_form
    uint8_t colour = 0;      // X, for the forms 3 to 14
};

// The current pair (l, r) against the neighbour pair (nl, nr) whose mask is `m`.
NeighbourForm classify_neighbour(uint8_t l, uint8_t r, uint8_t nl, uint8_t nr, uint8_t m,
                                 const uint8_t* colour_class);

struct Band {
    const uint8_t* pixels = nullptr;  // `length` bytes
    const uint8_t* masks = nullptr;   // length / 2 bytes
    uint32_t length = 0;              // even, at most band_pixels
};

// Holds the per-band tables (64 KB); one instance serves every band in turn.
class BandEncoder {
public:
    // The band's items and its band_end; false when the stream passed its length limit.
    bool encode(const Band& band, const ColourRanking& ranking, StreamWriter& writer);

    // Pairs that a copy from `distance` pixels back could cover at band offset `p`
    // (valid for the band last given to encode or prepare).
    uint32_t measure_run(uint32_t p, uint32_t distance) const;
    void prepare(const Band& band);

private:
    bool encode_items(StreamWriter& writer) const;
    uint32_t skip_case(uint32_t p, StreamWriter& writer) const;
    uint32_t full_pair_case(uint32_t p, StreamWriter& writer, bool& literal) const;
    uint32_t source_limit(uint32_t p, uint32_t distance) const;
    // `matches`: the candidates whose first source pair equals the target pair.
    uint32_t best_copy(uint32_t p, uint32_t matches, int& candidate) const;

    Band band_;
    const ColourRanking* ranking_ = nullptr;
    // Fully drawn pairs from pair i on, up to the band end: drawn_run_[i] = 0 when the mask of
    // pair i is not 0, else 1 + drawn_run_[i + 1]. It bounds every copy run in O(1).
    uint16_t drawn_run_[band_pixels / 2 + 1];
};

} // namespace codec
