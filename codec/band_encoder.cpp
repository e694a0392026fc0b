#include "codec/band_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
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

constexpr uint32_t raw_half = 1u << 31;

// Literal pairs in batches, for the runs of them that the SSE2 look-ahead finds.
#if defined(__SSE2__)
// A literal pair where the room for its bytes is known to be there, from the colours'
// shares of a packed pair (LiteralHalves): the code and operands are chosen without a
// branch on the classes, and `stored` bytes (3 or 4) are stored whether the item takes 2 or
// 3; what follows overwrites the rest.
[[gnu::always_inline]] inline void put_literal_in_room(StreamWriter& writer, const LiteralHalves& halves,
                                                       const uint8_t* pair, uint32_t stored)
{
    const uint32_t both = halves.left[pair[0]] | halves.right[pair[1]];
    const bool raw = (both & raw_half) != 0;
    const uint32_t packed = pair_low_low + (both & 0xFFFF);
    const uint32_t raw_bytes = pair_raw | uint32_t(pair[0]) << 8 | uint32_t(pair[1]) << 16;
    writer.put_bytes_kept(raw ? raw_bytes : packed, stored, 2 + raw);
}

// `count` literal pairs from `pixels`, each an item. When the stream has room for all of
// them at their longest (and a spare byte), none can fail the length check and it is made
// once for the batch. Each literal but the last is stored as four bytes, the next literal
// covering the spare ones; the last stores three, and the next item's code covers the one
// it does not keep, so nothing is left behind the stream.
[[gnu::always_inline]] inline bool put_literals(StreamWriter& writer, const ColourRanking& ranking,
                                                const LiteralHalves& halves, const uint8_t* pixels,
                                                uint32_t count)
{
    constexpr uint32_t longest_literal = 3;
    if (count == 0)
        return true;
    if (writer.has_room(longest_literal * count + 1)) {
        const uint32_t last = 2 * (count - 1);
        for (uint32_t i = 0; i < last; i += 2)
            put_literal_in_room(writer, halves, pixels + i, 4);
        put_literal_in_room(writer, halves, pixels + last, 3);
        return true;
    }
    for (uint32_t i = 0; i < 2 * count; i += 2) {
        put_literal(writer, ranking, pixels[i], pixels[i + 1]);
        if (!writer.end_item())
            return false;
    }
    return true;
}
#endif

} // namespace

namespace {

// What the tests of classify_neighbour decide for each outcome of the comparisons they
// make, so that a form is found by one lookup instead of a chain of unpredictable branches.
struct FormChoice {
    uint8_t form = no_form;  // the form, or for a group its form with a low colour X
    uint8_t colour = 0;      // 0 no X, 1 X = R, 2 X = L
};

// Comparison bits: 0 L = NL, 1 L = NR, 2 R = NL, 3 R = NR, 4 NL drawn, 5 NR drawn.
enum : uint32_t { l_is_nl = 1, l_is_nr = 2, r_is_nl = 4, r_is_nr = 8, nl_drawn = 16, nr_drawn = 32 };

constexpr FormChoice form_choice(uint32_t bits)
{
    auto holds = [bits](uint32_t wanted) { return (bits & wanted) == wanted; };
    if (holds(l_is_nl | r_is_nl | nl_drawn))
        return {0};
    if (holds(l_is_nr | r_is_nr | nr_drawn))
        return {1};
    if (holds(l_is_nr | r_is_nl | nl_drawn | nr_drawn))
        return {2};
    if (holds(l_is_nl | nl_drawn))
        return {3, 1};
    if (holds(l_is_nr | nr_drawn))
        return {6, 1};
    if (holds(r_is_nr | nr_drawn))
        return {9, 2};
    if (holds(r_is_nl | nl_drawn))
        return {12, 2};
    return {};
}

constexpr std::array<FormChoice, 64> form_choices = [] {
    std::array<FormChoice, 64> choices{};
    for (uint32_t bits = 0; bits < 64; ++bits)
        choices[bits] = form_choice(bits);
    return choices;
}();

[[gnu::always_inline]] inline NeighbourForm classify(uint8_t l, uint8_t r, uint8_t nl, uint8_t nr,
                                                     uint8_t m, const uint8_t* colour_class)
{
    const uint32_t bits = uint32_t(l == nl) | uint32_t(l == nr) << 1 | uint32_t(r == nl) << 2 |
                          uint32_t(r == nr) << 3 | uint32_t((m & left_hidden) == 0) << 4 |
                          uint32_t((m & right_hidden) == 0) << 5;
    const FormChoice choice = form_choices[bits];
    const uint8_t x = choice.colour == 2 ? l : r;
    // A group's form is 3 + 3g + the class of X.
    const uint8_t form = uint8_t(choice.form + (choice.colour != 0 ? colour_class[x] : 0));
    return {form, x};
}

} // namespace

// The code's low bits (class of L + 2 x class of R) and the packed byte in the next byte
// are or-ed together from the two halves; the codes pair_low_low to pair_high_high need no
// carry out of the low byte.
void LiteralHalves::fill(const ColourRanking& ranking)
{
    for (int c = 0; c < 256; ++c) {
        const uint32_t colour_class = ranking.colour_class[c], nibble = ranking.nibble(uint8_t(c));
        if (colour_class == raw_colour) {
            left[c] = right[c] = raw_half;
            continue;
        }
        left[c] = colour_class | nibble << 8;
        right[c] = 2 * colour_class | nibble << 12;
    }
}

NeighbourForm classify_neighbour(uint8_t l, uint8_t r, uint8_t nl, uint8_t nr, uint8_t m,
                                 const uint8_t* colour_class)
{
    return classify(l, r, nl, nr, m, colour_class);
}

namespace {

// run + 8, run + 7, ..., run + 1: the drawn runs of eight fully drawn pairs before a run.
void store_eight_counts(uint16_t* at, uint16_t run)
{
#if defined(__SSE2__)
    const __m128i down = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi16(_mm_set1_epi16(int16_t(run)), down));
#else
    for (uint32_t j = 0; j < 8; ++j)
        at[j] = uint16_t(run + 8 - j);
#endif
}

} // namespace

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
            store_eight_counts(drawn_run_ + i, run);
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

#if defined(__SSE2__)
namespace {

constexpr uint32_t plain_run = 8;

// How many of the eight pairs from the target, counted from the first, are literal items:
// fully drawn, no copy candidate set in their entries, no colour shared with their left or
// upper neighbour pair (so no form), and two different pixels (no twin). Byte lanes of the
// target against the bytes 1, 2 and 3 back (and 639 to 641 back) hold every neighbour and
// twin comparison; the bytes that meet no neighbour pixel are masked off. The target is at
// least a line and a pair into the band, and 16 bytes lie ahead.
[[gnu::always_inline]] inline uint32_t leading_plain_pairs(const uint8_t* target, const uint8_t* masks,
                                                           const uint16_t* copy_entries)
{
    auto at = [target](int back) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(target - back));
    };
    const __m128i pairs = at(0), zero = _mm_setzero_si128();
    const __m128i left_pixels = _mm_set1_epi16(0x00FF), right_pixels = _mm_set1_epi16(int16_t(0xFF00));
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(pairs, at(1)), _mm_cmpeq_epi8(pairs, at(2)));
    hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(pairs, at(3)), right_pixels));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(pairs, at(screen_width)));
    hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(pairs, at(screen_width - 1)), left_pixels));
    hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(pairs, at(screen_width + 1)), right_pixels));
    const __m128i no_copy = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(copy_entries)), zero);
    const __m128i drawn = _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks)), zero);
    const __m128i plain = _mm_andnot_si128(hits, _mm_and_si128(no_copy, _mm_unpacklo_epi8(drawn, drawn)));
    // Two mask bits per pair: a pair counts only when both of its bytes are plain.
    return uint32_t(std::countr_one(uint32_t(_mm_movemask_epi8(plain)))) / 2;
}

} // namespace
#endif

// The candidate with the longest run, the lowest one among equals, by measuring each of
// `matches`. A candidate can only win when its run is longer than the best so far, so one
// whose mask limit rules that out or whose pair just past the best run differs is not
// measured: the choice is the same as measuring them all.
uint32_t BandEncoder::measured_copy(uint32_t p, uint32_t matches, int& candidate) const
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

// The candidate with the longest run, the lowest one among equals: the lowest of those
// whose runs reach the leading run of the copy table. Runs that fill the table's window are
// measured instead, which is quicker for the long runs of flat pictures.
uint32_t BandEncoder::best_copy(uint32_t p, int& candidate)
{
    const uint32_t first = p / 2, pairs = band_.length / 2;
    // Whether there is a copy at all is told by one entry, which the branch waits on less
    // long than on the whole run.
    if (copy_matches_.entries(first)[0] == 0)
        return 0;
    uint16_t alive = 0;
    const uint32_t run = copy_matches_.leading_run(first, alive);
    if (run == CopyMatches::run_window && first + run < pairs)
        return measured_copy(p, alive, candidate);
    candidate = std::countr_zero(alive);
    return run;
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
                                                                   bool& noisy)
{
    const ColourRanking& ranking = *ranking_;
    const uint8_t* pixels = band_.pixels;
    int candidate = 0;
    if (const uint32_t run = best_copy(p, candidate); run > 0) {
        put_copy(writer, candidate, run);
        return run;
    }
    const uint8_t l = pixels[p], r = pixels[p + 1];
    if (p > 0) {
        const NeighbourForm form = classify(l, r, pixels[p - 2], pixels[p - 1],
                                            band_.masks[p / 2 - 1], ranking.colour_class);
        if (form.form != no_form) {
            put_form(writer, ranking, left_form, form);
            noisy = form.form >= 3 && ranking.colour_class[form.colour] == raw_colour;
            return 1;
        }
    }
    if (p >= uint32_t(screen_width)) {
        const NeighbourForm form =
            classify(l, r, pixels[p - screen_width], pixels[p - screen_width + 1],
                     band_.masks[(p - screen_width) / 2], ranking.colour_class);
        if (form.form != no_form) {
            put_form(writer, ranking, upper_form, form);
            noisy = form.form >= 3 && ranking.colour_class[form.colour] == raw_colour;
            return 1;
        }
    }
    if (l == r) {
        put_colour_item(writer, ranking, twin_low, l);
    } else {
        put_literal(writer, ranking, l, r);
        noisy = true;
    }
    return 1;
}

bool BandEncoder::encode(const Band& band, const ColourRanking& ranking, StreamWriter& writer)
{
    prepare(band);
    copy_matches_.start(band, drawn_run_);
    ranking_ = &ranking;
    halves_.fill(ranking);
    // A writer of our own for the band, whose address never leaves this function, lets the
    // compiler keep its length in a register across the output stores.
    StreamWriter band_writer = writer;
    const bool fits = encode_items(band_writer);
    writer = band_writer;
    return fits;
}

[[gnu::always_inline]] inline bool BandEncoder::encode_items(StreamWriter& writer)
{
    const Band& band = band_;
    const ColourRanking& ranking = *ranking_;
    writer.start_band();
    uint32_t p = 0;
    bool noisy_before = false;
    while (p < band.length) {
        const uint8_t* pair = band.pixels + p;
#if defined(__SSE2__)
        // Where pictures are noise, the literal pairs ahead are found eight at a time; tried
        // only after an item that looks like noise (a literal, or a form that had to give its
        // colour raw). The pair after them goes the usual way.
        if (noisy_before && p >= uint32_t(screen_width + 2) && p + 2 * plain_run <= band.length) {
            const uint32_t plain = leading_plain_pairs(
                pair, band.masks + p / 2, copy_matches_.entries(p / 2));
            if (!put_literals(writer, ranking, halves_, pair, plain))
                return false;
            p += 2 * plain;
            if (plain == plain_run)
                continue;
            pair += 2 * plain;
        }
#endif
        noisy_before = false;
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
            pairs = full_pair_case(p, writer, noisy_before);
            break;
        }
        p += 2 * pairs;
        if (!writer.end_item())
            return false;
    }
    return writer.end_band();
}

} // namespace codec
