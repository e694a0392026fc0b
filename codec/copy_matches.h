// Which copy candidates could start at each pair of a band. Bit b of entry i is set when
// pair i and the pair copy_distance[b] pixels back agree and every pair involved is fully
// drawn: the test that each step of a copy run passes. The candidates still set after r
// entries from a pair are then exactly those whose run there is r pairs or more, so a run is
// found by and-ing entries instead of measuring 16 candidates one by one.
//
// Entries are worked out eight pairs at a time with wide compares, and only where the
// encoder's cursor asks: a long copy jumps over pairs whose entries are never needed.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/band.h"
#include "codec/geometry.h"

namespace codec {

class CopyMatches {
public:
    static constexpr uint32_t chunk_pairs = 8;
    // Entries that leading_run follows at most.
    static constexpr uint32_t run_window = 16;
    static constexpr uint32_t fill_ahead = 2 * chunk_pairs;

    // `drawn_run`: the fully drawn pairs from each pair of `band` on, up to its end.
    void start(const Band& band, const uint16_t* drawn_run);

    // The entries from pair `first` on, worked out up to at least first + run_window or the
    // band's end. `first` may never decrease between calls.
    const uint16_t* entries(uint32_t first)
    {
        // Filled further ahead than asked, so that the wide loads of an entry come well after
        // its store (a load that spans two recent stores waits for both); but not after a
        // jump, where the entries ahead are as likely to be jumped over again.
        uint32_t ahead = fill_ahead;
        if (first >= filled_end_) {
            filled_end_ = first - first % chunk_pairs;  // the pairs in between are never asked for
            ahead = 0;
        }
        const uint32_t end = std::min(first + run_window + ahead, pairs_);
        while (filled_end_ < end)
            filled_end_ += fill_chunk(filled_end_);
        return entries_ + first;
    }

    // The number r of entries from pair `first` on, at most run_window, whose and is not empty,
    // and in `alive` that and: the candidates whose runs there are r pairs or more. The same
    // rule for `first` as for entries.
    uint32_t leading_run(uint32_t first, uint16_t& alive)
    {
        const uint16_t* from = entries(first);
#if defined(__SSE2__)
        // The ands of the first 1 to 16 entries side by side; the run is the count of those
        // that are not empty (once empty they stay so). No branch depends on its length.
        static_assert(run_window == 16);
        alignas(16) uint16_t ands[run_window];
        const __m128i low = prefix_and(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        const __m128i last_low = _mm_shufflehi_epi16(low, 0xFF);
        const __m128i high = _mm_and_si128(prefix_and(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8))),
                                           _mm_unpackhi_epi64(last_low, last_low));
        const __m128i zero = _mm_setzero_si128();
        const uint32_t empty = uint32_t(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero))));
        _mm_store_si128(reinterpret_cast<__m128i*>(ands), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(ands + 8), high);
        const uint32_t run = uint32_t(std::countr_zero(empty | 1u << run_window));
        alive = run > 0 ? ands[run - 1] : 0;
        return run;
#else
        alive = from[0];
        if (alive == 0)
            return 0;
        uint32_t run = 1;
        while (run < run_window && (alive & from[run]) != 0)
            alive &= from[run++];
        return run;
#endif
    }

private:
#if defined(__SSE2__)
    // Each 16-bit lane and-ed with all lanes below it, in three steps of doubling reach.
    static __m128i prefix_and(__m128i x)
    {
        const __m128i lane_0 = _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, -1);
        const __m128i lanes_0_1 = _mm_set_epi16(0, 0, 0, 0, 0, 0, -1, -1);
        const __m128i lanes_0_3 = _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1);
        x = _mm_and_si128(x, _mm_or_si128(_mm_slli_si128(x, 2), lane_0));
        x = _mm_and_si128(x, _mm_or_si128(_mm_slli_si128(x, 4), lanes_0_1));
        return _mm_and_si128(x, _mm_or_si128(_mm_slli_si128(x, 8), lanes_0_3));
    }
#endif
    // Works out the chunk from `first` (or two); the pairs it did.
    uint32_t fill_chunk(uint32_t first);
    void fill_pairs(uint32_t first, uint32_t end);
    bool all_drawn(uint32_t first, uint32_t end) const;
    // `near_start`: some sources of the chunk would lie before the band. Kept out of line:
    // each of the three kinds is then one straight run of compares.
    template <bool all_drawn, bool near_start>
    [[gnu::noinline]] void fill_wide(uint32_t first);

    Band band_;
    const uint16_t* drawn_run_ = nullptr;
    uint32_t pairs_ = 0;
    uint32_t filled_end_ = 0;
    // Past the band's last pair, run_window entries of 0 end every run.
    alignas(32) uint16_t entries_[band_pixels / 2 + run_window];
};

} // namespace codec
