#include "codec/band_encoder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {
namespace {

constexpr uint32_t run_limit_short = 8;
constexpr uint32_t run_limit_nibble = 40;
constexpr uint32_t run_limit_byte = 552;

// Leading bytes in which a and b agree, at most n; eight at a time.
uint32_t common_prefix(const uint8_t* a, const uint8_t* b, uint32_t n)
{
    uint32_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return i + uint32_t(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

bool same_pair(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1]; }

// A colour operand: a nibble for the table colours, the byte itself for the others.
[[gnu::always_inline]] inline void put_colour_operand(StreamWriter& writer, const ColourRanking& ranking, uint8_t colour)
{
    if (ranking.colour_class[colour] == raw_colour)
        writer.put_byte(colour);
    else
        writer.put_nibble(ranking.nibble(colour));
}

// The families left_*, right_* and twin_*: the code by the colour's class, then its operand.
[[gnu::always_inline]] inline void put_colour_item(StreamWriter& writer, const ColourRanking& ranking, uint8_t low_code,
                     uint8_t colour)
{
    const uint8_t colour_class = ranking.colour_class[colour];
    if (colour_class == raw_colour) {
        writer.put_bytes(low_code + raw_colour, colour);
        return;
    }
    writer.put_byte(uint8_t(low_code + colour_class));
    writer.put_nibble(ranking.nibble(colour));
}

[[gnu::always_inline]] inline void put_copy(StreamWriter& writer, int candidate, uint32_t run)
{
    const uint8_t base = uint8_t(13 * candidate);
    const uint8_t even = (run & 1) == 0;
    if (run <= run_limit_short) {
        writer.put_byte(uint8_t(base + run - 1));
    } else if (run <= run_limit_nibble) {
        writer.put_byte(uint8_t(base + 8 + even));
        writer.put_nibble(uint8_t((run - 9) / 2));
    } else if (run <= run_limit_byte) {
        writer.put_bytes(base + 10 + even, (run - 41) / 2);
    } else {
        writer.put_bytes(base + 12, run & 0xFF, run >> 8);
    }
}

[[gnu::always_inline]] inline void put_form(StreamWriter& writer, const ColourRanking& ranking, uint8_t family,
              NeighbourForm form)
{
    writer.put_byte(uint8_t(family + form.form));
    if (form.form >= 3)
        put_colour_operand(writer, ranking, form.colour);
}

[[gnu::always_inline]] inline void put_literal(StreamWriter& writer, const ColourRanking& ranking, uint8_t l, uint8_t r)
{
    const uint8_t class_l = ranking.colour_class[l], class_r = ranking.colour_class[r];
    if (class_l == raw_colour || class_r == raw_colour) {
        writer.put_bytes(pair_raw, l, r);
        return;
    }
    writer.put_bytes(pair_low_low + class_l + 2 * class_r, ranking.nibble(r) << 4 | ranking.nibble(l));
}

} // namespace

namespace {

[[gnu::always_inline]] inline NeighbourForm classify(uint8_t l, uint8_t r, uint8_t nl, uint8_t nr,
                                                     uint8_t m, const uint8_t* colour_class)
{
    if (!((l == nl) | (l == nr) | (r == nl) | (r == nr)))
        return {};  // one branch for the common case of no shared colour
    const bool nl_drawn = (m & left_hidden) == 0;
    const bool nr_drawn = (m & right_hidden) == 0;
    auto group = [&](int g, uint8_t x) {
        return NeighbourForm{uint8_t(3 + 3 * g + colour_class[x]), x};
    };
    if (l == nl && r == nl && nl_drawn)
        return {0};
    if (l == nr && r == nr && nr_drawn)
        return {1};
    if (l == nr && r == nl && nl_drawn && nr_drawn)
        return {2};
    if (l == nl && nl_drawn)
        return group(0, r);
    if (l == nr && nr_drawn)
        return group(1, r);
    if (r == nr && nr_drawn)
        return group(2, l);
    if (r == nl && nl_drawn)
        return group(3, l);
    return {};
}

} // namespace

NeighbourForm classify_neighbour(uint8_t l, uint8_t r, uint8_t nl, uint8_t nr, uint8_t m,
                                 const uint8_t* colour_class)
{
    return classify(l, r, nl, nr, m, colour_class);
}

void BandEncoder::prepare(const Band& band)
{
    assert(band.length % 2 == 0 && band.length <= band_pixels);
    band_ = band;
    const uint32_t pairs = band.length / 2;
    uint16_t run = 0;
    drawn_run_[pairs] = 0;
    uint32_t i = pairs;
    auto step = [&](uint32_t pair) {
        run = band.masks[pair] == both_drawn ? uint16_t(run + 1) : 0;
        drawn_run_[pair] = run;
    };
    while (i % 8 != 0)
        step(--i);
    // Eight fully drawn pairs at a time continue the count without a chain of selects.
    while (i > 0) {
        i -= 8;
        uint64_t eight_masks;
        std::memcpy(&eight_masks, band.masks + i, 8);
        if (eight_masks == 0) {
            for (uint32_t j = 0; j < 8; ++j)
                drawn_run_[i + j] = uint16_t(run + 8 - j);
            run = uint16_t(run + 8);
        } else {
            for (uint32_t j = 8; j-- > 0;)
                step(i + j);
        }
    }
}

// The longest run the masks allow a copy from `distance` back at p: every target pair and
// every pair a source pixel lies in must be fully drawn. An odd distance reads two pairs per
// target pair, one more than the run in all.
uint32_t BandEncoder::source_limit(uint32_t p, uint32_t distance) const
{
    const uint32_t source_pair = (p - distance) / 2;
    const uint32_t source_run = drawn_run_[source_pair];
    const uint32_t limit = (distance & 1) ? (source_run > 0 ? source_run - 1 : 0) : source_run;
    return std::min<uint32_t>(limit, drawn_run_[p / 2]);
}

uint32_t BandEncoder::measure_run(uint32_t p, uint32_t distance) const
{
    if (p < distance || p >= band_.length)
        return 0;
    const uint32_t limit = source_limit(p, distance);
    const uint8_t* target = band_.pixels + p;
    return common_prefix(target, target - distance, 2 * limit) / 2;
}

namespace {

uint16_t load_pair(const uint8_t* pixels)
{
    uint16_t pair;
    std::memcpy(&pair, pixels, 2);
    return pair;
}

#if defined(__SSE2__)
// Whether any of the 16 source pairs equals the target pair, in a few vector compares: the
// sources lie in four groups, the four short distances (16 bytes back), 638 to 642 and 1278
// to 1282 (five neighbouring byte offsets each), 2560 and 5120. p is at least 1282.
[[gnu::always_inline]] inline bool any_pair_matches(const uint8_t* target, uint32_t p)
{
    const __m128i pair = _mm_set1_epi16(int16_t(load_pair(target)));
    const __m128i near = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target - 16));
    const __m128i lines = _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(target - 642)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(target - 1282)));
    // In a band's first eight lines the far sources that lie before the band never match.
    const uint16_t source_2560 = p >= 2560 ? load_pair(target - 2560) : uint16_t(~load_pair(target));
    const uint16_t source_5120 = p >= 5120 ? load_pair(target - 5120) : uint16_t(~load_pair(target));
    const __m128i far = _mm_unpacklo_epi16(_mm_cvtsi32_si128(source_2560), _mm_cvtsi32_si128(source_5120));
    // 16-bit lanes: near 0, 4, 6, 7 (distances 16, 8, 4, 2); lines 0-2 and 4-6 (even byte
    // offsets), the same shifted by a byte 0-1 and 4-5 (odd); far 0-1.
    const int near_hits = _mm_movemask_epi8(_mm_cmpeq_epi16(near, pair)) & 0xF303;
    const int line_hits = _mm_movemask_epi8(_mm_cmpeq_epi16(lines, pair)) & 0x3F3F;
    const int odd_hits = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi64(lines, 8), pair)) & 0x0F0F;
    const int far_hits = _mm_movemask_epi8(_mm_cmpeq_epi16(far, pair)) & 0x000F;
    return (near_hits | line_hits | odd_hits | far_hits) != 0;
}

constexpr uint32_t plain_run = 8;

// The 16 copy sources against the eight target pairs, 16-bit lanes, unrolled in two chains.
template <size_t... B>
[[gnu::always_inline]] inline __m128i copy_hits(const uint8_t* target, __m128i pairs, std::index_sequence<B...>)
{
    auto hit = [&](size_t b) {
        return _mm_cmpeq_epi16(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(target - copy_distance[b])));
    };
    const __m128i even = (hit(2 * B) | ...);
    const __m128i odd = (hit(2 * B + 1) | ...);
    return _mm_or_si128(even, odd);
}

// Whether the eight pairs from the target are all literal items: fully drawn, no copy source
// equal to them, no colour shared with their left or upper neighbour pair (so no form), and
// two different pixels (no twin). Byte lanes of the target against the bytes 1, 2 and 3 back
// (and 639 to 641 back) hold every neighbour and twin comparison; the bytes that meet
// no neighbour pixel are masked off. p is at least 5120, and 16 bytes lie ahead.
[[gnu::always_inline]] inline bool eight_plain_pairs(const uint8_t* target, const uint8_t* masks)
{
    uint64_t eight_masks;
    std::memcpy(&eight_masks, masks, 8);
    if (eight_masks != 0)
        return false;
    auto at = [target](int back) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(target - back));
    };
    const __m128i pairs = at(0);
    const __m128i left_pixels = _mm_set1_epi16(0x00FF), right_pixels = _mm_set1_epi16(int16_t(0xFF00));
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(pairs, at(1)), _mm_cmpeq_epi8(pairs, at(2)));
    hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(pairs, at(3)), right_pixels));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(pairs, at(screen_width)));
    hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(pairs, at(screen_width - 1)), left_pixels));
    hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(pairs, at(screen_width + 1)), right_pixels));
    hits = _mm_or_si128(hits, copy_hits(target, pairs, std::make_index_sequence<copy_candidates / 2>()));
    return _mm_movemask_epi8(hits) == 0;
}
#endif

// Bit b set when candidate b's source pair equals the target pair: a copy needs at least that.
[[gnu::always_inline]] inline uint32_t first_pair_matches(const uint8_t* target, uint32_t p)
{
    const uint16_t pair = load_pair(target);
    uint32_t matches = 0;
#if defined(__SSE2__)
    if (p >= 1282 && !any_pair_matches(target, p))
        return 0;
#endif
    if (p >= copy_distance[copy_candidates - 1]) {
        for (int b = 0; b < copy_candidates; ++b)
            matches |= uint32_t(load_pair(target - copy_distance[b]) == pair) << b;
        return matches;
    }
    for (int b = 0; b < copy_candidates && copy_distance[b] <= p; ++b)
        matches |= uint32_t(load_pair(target - copy_distance[b]) == pair) << b;
    return matches;
}

} // namespace

// The candidate with the longest run, the lowest one among equals. A candidate can only win
// when its run is longer than the best so far, so one whose first pair differs, whose mask
// limit rules that out or whose pair just past the best run differs is not measured: the
// choice is the same as measuring all 16.
uint32_t BandEncoder::best_copy(uint32_t p, uint32_t matches, int& candidate) const
{
    const uint8_t* target = band_.pixels + p;
    uint32_t best = 0;
    for (; matches != 0; matches &= matches - 1) {
        const int b = std::countr_zero(matches);
        const uint32_t distance = copy_distance[b];
        const uint32_t limit = source_limit(p, distance);
        if (limit <= best || !same_pair(target + 2 * best, target + 2 * best - distance))
            continue;
        const uint32_t run = common_prefix(target, target - distance, 2 * limit) / 2;
        if (run > best) {
            best = run;
            candidate = b;
        }
    }
    return best;
}

[[gnu::always_inline]] inline uint32_t BandEncoder::skip_case(uint32_t p, StreamWriter& writer) const
{
    const uint32_t first = p / 2, pairs = band_.length / 2;
    uint32_t end = first;
    while (end < pairs && band_.masks[end] == none_drawn)
        ++end;
    const uint32_t n = end - first;
    if (end == pairs)
        return n;  // band_end covers the rest
    if (n <= 255) {
        writer.put_bytes(skip_short, n);
    } else {
        writer.put_bytes(skip_long, (2 * n) & 0xFF, (2 * n) >> 8);
    }
    return n;
}

[[gnu::always_inline]] inline uint32_t BandEncoder::full_pair_case(uint32_t p, StreamWriter& writer,
                                                                   bool& literal) const
{
    const ColourRanking& ranking = *ranking_;
    const uint8_t* pixels = band_.pixels;
    if (const uint32_t matches = first_pair_matches(pixels + p, p); matches != 0) {
        int candidate = 0;
        if (const uint32_t run = best_copy(p, matches, candidate); run > 0) {
            put_copy(writer, candidate, run);
            return run;
        }
    }
    const uint8_t l = pixels[p], r = pixels[p + 1];
    if (p > 0) {
        const NeighbourForm form = classify(l, r, pixels[p - 2], pixels[p - 1],
                                            band_.masks[p / 2 - 1], ranking.colour_class);
        if (form.form != no_form) {
            put_form(writer, ranking, left_form, form);
            return 1;
        }
    }
    if (p >= uint32_t(screen_width)) {
        const NeighbourForm form =
            classify(l, r, pixels[p - screen_width], pixels[p - screen_width + 1],
                     band_.masks[(p - screen_width) / 2], ranking.colour_class);
        if (form.form != no_form) {
            put_form(writer, ranking, upper_form, form);
            return 1;
        }
    }
    if (l == r) {
        put_colour_item(writer, ranking, twin_low, l);
    } else {
        put_literal(writer, ranking, l, r);
        literal = true;
    }
    return 1;
}

bool BandEncoder::encode(const Band& band, const ColourRanking& ranking, StreamWriter& writer)
{
    prepare(band);
    ranking_ = &ranking;
    // A writer of our own for the band, whose address never leaves this function, lets the
    // compiler keep its length in a register across the output stores.
    StreamWriter band_writer = writer;
    const bool fits = encode_items(band_writer);
    writer = band_writer;
    return fits;
}

[[gnu::always_inline]] inline bool BandEncoder::encode_items(StreamWriter& writer) const
{
    const Band& band = band_;
    const ColourRanking& ranking = *ranking_;
    writer.start_band();
    uint32_t p = 0;
    bool literal_before = false;
    while (p < band.length) {
        const uint8_t* pair = band.pixels + p;
#if defined(__SSE2__)
        // Where pictures are noise, eight literal pairs at a time; tried only after a literal.
        if (literal_before && p >= copy_distance[copy_candidates - 1] &&
            p + 2 * plain_run <= band.length && eight_plain_pairs(pair, band.masks + p / 2)) {
            for (uint32_t i = 0; i < 2 * plain_run; i += 2) {
                put_literal(writer, ranking, pair[i], pair[i + 1]);
                if (!writer.end_item())
                    return false;
            }
            p += 2 * plain_run;
            continue;
        }
#endif
        literal_before = false;
        uint32_t pairs = 1;
        switch (band.masks[p / 2] & none_drawn) {
        case none_drawn:
            pairs = skip_case(p, writer);
            break;
        case right_hidden:
            put_colour_item(writer, ranking, left_low, pair[0]);
            break;
        case left_hidden:
            put_colour_item(writer, ranking, right_low, pair[1]);
            break;
        default:
            pairs = full_pair_case(p, writer, literal_before);
            break;
        }
        p += 2 * pairs;
        if (!writer.end_item())
            return false;
    }
    return writer.end_band();
}

} // namespace codec
