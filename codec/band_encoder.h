// One band of the picture into stream items: the greedy choice at each cursor pair between a
// skip, a half-drawn pair, a copy, a neighbour form, a twin and a literal pair.
#pragma once
#include <cstdint>

#include "codec/band.h"
#include "codec/colour_ranking.h"
#include "codec/copy_matches.h"
#include "codec/geometry.h"
#include "codec/stream_writer.h"

namespace codec {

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

// Each colour's share of a packed literal pair as its left or right pixel: its class in
// the code's low bits and its nibble in the packed byte, or bit 31 alone for a raw colour.
struct LiteralHalves {
    uint32_t left[256];
    uint32_t right[256];
    void fill(const ColourRanking& ranking);
};

struct NeighbourForm {
    uint8_t form = no_form;  // 0 to 14, or no_form
    uint8_t colour = 0;      // X, for the forms 3 to 14
};

// The current pair (l, r) against the neighbour pair (nl, nr) whose mask is `m`.
NeighbourForm classify_neighbour(uint8_t l, uint8_t r, uint8_t nl, uint8_t nr, uint8_t m,
                                 const uint8_t* colour_class);

// Holds the per-band tables (about 130 KB: the drawn runs and the copy table); one instance
// serves every band in turn.
class BandEncoder {
public:
    // The band's items and its band_end; false when the stream passed its length limit.
    bool encode(const Band& band, const ColourRanking& ranking, StreamWriter& writer);

    // Pairs that a copy from `distance` pixels back could cover at band offset `p`
    // (valid for the band last given to encode or prepare).
    uint32_t measure_run(uint32_t p, uint32_t distance) const;
    void prepare(const Band& band);

private:
    bool encode_items(StreamWriter& writer);
    uint32_t skip_case(uint32_t p, StreamWriter& writer) const;
    // `noisy`: set when the item was a literal or a form with a raw colour.
    uint32_t full_pair_case(uint32_t p, StreamWriter& writer, bool& noisy);
    uint32_t source_limit(uint32_t p, uint32_t distance) const;
    // The longest copy run at p and its candidate; 0 when no copy is possible.
    uint32_t best_copy(uint32_t p, int& candidate);
    // The same among `matches`, candidates whose runs are all at least one, by measuring.
    uint32_t measured_copy(uint32_t p, uint32_t matches, int& candidate) const;

    Band band_;
    const ColourRanking* ranking_ = nullptr;
    LiteralHalves halves_;
    // Fully drawn pairs from pair i on, up to the band end: drawn_run_[i] = 0 when the mask of
    // pair i is not 0, else 1 + drawn_run_[i + 1]. It bounds every copy run in O(1).
    uint16_t drawn_run_[band_pixels / 2 + 1];
    CopyMatches copy_matches_;
};

} // namespace codec
