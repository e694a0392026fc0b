#include "codec/copy_matches.h"

#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace codec {
namespace {

#if defined(__SSE2__)
// Source pairs lie at most this many pairs before their target pair (the wide fill's test).
constexpr uint32_t reach_pairs = copy_distance[copy_candidates - 1] / 2;
#endif

// The step test of a copy run for the pair at q and distance d: the pixels agree, the target
// pair is fully drawn and so are the pairs that hold its two source pixels (one pair for an
// even distance, two for an odd one).
bool starts_copy(const Band& band, uint32_t q, uint32_t d)
{
    if (q < d)
        return false;
    const uint8_t* pixels = band.pixels;
    const uint8_t* masks = band.masks;
    return pixels[q] == pixels[q - d] && pixels[q + 1] == pixels[q - d + 1] && masks[q / 2] == 0 &&
           masks[(q - d) / 2] == 0 && masks[(q - d + 1) / 2] == 0;
}

uint16_t entry_of(const Band& band, uint32_t pair)
{
    uint16_t entry = 0;
    for (int b = 0; b < copy_candidates; ++b)
        entry |= uint16_t(starts_copy(band, 2 * pair, copy_distance[b]) << b);
    return entry;
}

#if defined(__SSE2__)
__m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

// 16-bit lanes all ones for the eight pairs from `masks` that are fully drawn; with `odd`,
// only where the next pair is fully drawn too (an odd distance reads from both).
__m128i drawn_lanes(const uint8_t* masks, bool odd)
{
    __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks));
    if (odd)
        m = _mm_or_si128(m, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks + 1)));
    const __m128i drawn = _mm_cmpeq_epi8(m, _mm_setzero_si128());
    return _mm_unpacklo_epi8(drawn, drawn);
}

// Candidate b's bit in the eight entries from `first`. Near the band's start, where some of
// the sources would lie before the band, the pairs are taken one by one.
template <int b, bool all_drawn, bool near_start>
[[gnu::always_inline]] inline __m128i candidate_bits(const Band& band, uint32_t first, __m128i pairs)
{
    constexpr uint32_t d = copy_distance[b];
    const uint32_t p = 2 * first;
    if (near_start && p < d) {
        if (p + 2 * (CopyMatches::chunk_pairs - 1) < d)
            return _mm_setzero_si128();
        alignas(16) uint16_t lanes[CopyMatches::chunk_pairs];
        for (uint32_t j = 0; j < CopyMatches::chunk_pairs; ++j)
            lanes[j] = uint16_t(starts_copy(band, p + 2 * j, d) << b);
        return load(lanes);
    }
    __m128i hits = _mm_cmpeq_epi16(pairs, load(band.pixels + p - d));
    if constexpr (!all_drawn)
        hits = _mm_and_si128(hits, drawn_lanes(band.masks + (p - d) / 2, d & 1));
    return _mm_and_si128(hits, _mm_set1_epi16(int16_t(1 << b)));
}
#endif

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CODEC_WIDE_FILL 1
// Sixteen fully drawn pairs with all their sources in the band, in 32-byte compares where
// the processor has them (chosen at run time; the build targets plain x86-64).
template <int b>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i sixteen_bits(const uint8_t* target, __m256i pairs)
{
    const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target - copy_distance[b]));
    return _mm256_and_si256(_mm256_cmpeq_epi16(pairs, source), _mm256_set1_epi16(int16_t(1 << b)));
}

template <int... B>
[[gnu::target("avx2")]] void fill_sixteen(const uint8_t* target, uint16_t* entries,
                                          std::integer_sequence<int, B...>)
{
    const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target));
    const __m256i bits = (sixteen_bits<B>(target, pairs) | ...);
    _mm256_store_si256(reinterpret_cast<__m256i*>(entries), bits);
}

bool has_wide_compares()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

void CopyMatches::start(const Band& band, const uint16_t* drawn_run)
{
    band_ = band;
    drawn_run_ = drawn_run;
    pairs_ = band.length / 2;
    filled_end_ = 0;
    for (uint32_t i = pairs_; i < pairs_ + run_window; ++i)
        entries_[i] = 0;  // no run goes past the band's end
}

void CopyMatches::fill_pairs(uint32_t first, uint32_t end)
{
    for (uint32_t i = first; i < end; ++i)
        entries_[i] = entry_of(band_, i);
}

// Whether the pairs first to end - 1 are all fully drawn.
bool CopyMatches::all_drawn(uint32_t first, uint32_t end) const { return drawn_run_[first] >= end - first; }

uint32_t CopyMatches::fill_chunk(uint32_t first)
{
    if (first + chunk_pairs > pairs_) {
        fill_pairs(first, pairs_);
        return chunk_pairs;
    }
#if defined(__SSE2__)
    // Where the targets and every pair their sources may lie in are fully drawn, as in most
    // pictures, the masks need not be read candidate by candidate.
    if (first < reach_pairs) {
        fill_wide<false, true>(first);
        return chunk_pairs;
    }
#if defined(CODEC_WIDE_FILL)
    // Two chunks at once, from a 32-byte boundary of the table.
    if (first % (2 * chunk_pairs) == 0 && first + 2 * chunk_pairs <= pairs_ &&
        all_drawn(first - reach_pairs, first + 2 * chunk_pairs) && has_wide_compares()) {
        fill_sixteen(band_.pixels + 2 * first, entries_ + first,
                     std::make_integer_sequence<int, copy_candidates>());
        return 2 * chunk_pairs;
    }
#endif
    if (all_drawn(first - reach_pairs, first + chunk_pairs))
        fill_wide<true, false>(first);
    else
        fill_wide<false, false>(first);
#else
    fill_pairs(first, first + chunk_pairs);
#endif
    return chunk_pairs;
}

template <bool all_drawn, bool near_start>
void CopyMatches::fill_wide(uint32_t first)
{
#if defined(__SSE2__)
    const __m128i pairs = load(band_.pixels + 2 * first);
    __m128i bits = [&]<int... B>(std::integer_sequence<int, B...>) {
        return (candidate_bits<B, all_drawn, near_start>(band_, first, pairs) | ...);
    }(std::make_integer_sequence<int, copy_candidates>());
    if constexpr (!all_drawn)
        bits = _mm_and_si128(bits, drawn_lanes(band_.masks + first, false));
    _mm_store_si128(reinterpret_cast<__m128i*>(entries_ + first), bits);
#else
    fill_pairs(first, first + chunk_pairs);
#endif
}

} // namespace codec
