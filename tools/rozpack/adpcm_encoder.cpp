#include "tools/rozpack/adpcm_encoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "playback/adpcm.h"

// On x86-64 the step has a second build for processors with SSE4.1, chosen when the program
// loads: its lanes' minimum is one instruction instead of four (a tenth less time on the chords).
#if defined(__x86_64__)
#define SEARCH_STEP_CLONES __attribute__((target_clones("sse4.1", "default")))
#else
#define SEARCH_STEP_CLONES
#endif

namespace rozpack {
namespace {

// A decoder state as one number: (predictor + 128) x 64 + step_index.
using StateKey = uint16_t;
constexpr int state_keys = 256 * 64;

constexpr StateKey key_of(const playback::AdpcmState& state)
{
    return StateKey((state.predictor + 128) * 64 + state.step_index);
}
constexpr int predictor_of(StateKey key) { return (key >> 6) - 128; }

// The decoder's transitions, tabulated once by running the decoder itself from every state.
struct TransitionTable {
    std::array<std::array<StateKey, 16>, state_keys> next{};

    TransitionTable()
    {
        for (int predictor = -128; predictor <= 127; ++predictor)
            for (uint16_t step_index = 0; step_index <= 48; ++step_index)
                for (uint8_t code = 0; code < 16; ++code) {
                    playback::AdpcmState state{int16_t(predictor), step_index};
                    playback::adpcm_decode_code(state, code);
                    next[key_of({int16_t(predictor), step_index})][code] = key_of(state);
                }
    }
};

const TransitionTable& transitions()
{
    static const TransitionTable table;
    return table;
}

// The decoder outputs the complement of its predictor, so sample s is met by predictor ~s.
int predictor_target(int8_t sample) { return ~int(sample); }

uint32_t squared_error(StateKey key, int wanted)
{
    const int error = predictor_of(key) - wanted;
    return uint32_t(error * error);
}

// The nearest code from `state`, the lowest of equals: the greedy choice, which the search keeps
// beside its own paths.
uint8_t greedy_code(StateKey state, int wanted)
{
    const auto& next = transitions().next[state];
    uint8_t best = 0;
    for (uint8_t code = 1; code < 16; ++code)
        if (squared_error(next[code], wanted) < squared_error(next[best], wanted))
            best = code;
    return best;
}

// An odd-length target gets one more point repeating the last, so the codes fill whole bytes.
std::vector<int8_t> even_length(std::span<const int8_t> target)
{
    std::vector<int8_t> even(target.begin(), target.end());
    if (even.size() % 2)
        even.push_back(even.back());
    return even;
}

std::vector<uint8_t> pack_codes(const std::vector<uint8_t>& codes)
{
    std::vector<uint8_t> packed(codes.size() / 2);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = uint8_t(codes[2 * i] | codes[2 * i + 1] << 4);
    return packed;
}

// What a code does from each step index: its signed difference (as far as the predictor's
// range can show it) and the next step index. The difference is independent of the predictor.
struct CodeMove {
    int diff;
    int next;
};

const std::array<std::array<CodeMove, 16>, 49>& code_moves()
{
    static const auto moves = [] {
        std::array<std::array<CodeMove, 16>, 49> table{};
        for (uint16_t k = 0; k < 49; ++k)
            for (uint8_t code = 0; code < 16; ++code) {
                // From the far end of the range the whole difference shows, up to 255.
                const bool down = code & 8;
                playback::AdpcmState state{int16_t(down ? 127 : -128), k};
                playback::adpcm_decode_code(state, code);
                table[k][code] = {down ? state.predictor - 127 : state.predictor + 128, state.step_index};
            }
        return table;
    }();
    return moves;
}

// Viterbi over the decoder's states, held as one row of the 256 predictors per step index, each
// lane packing its path's cost above the sample's cheapest state with its parent (the parent's
// step index and the code; its predictor follows from the code's difference). Kept at each
// sample, with no bound on how many: every state within a window of the cheapest, the cheapest
// of each step index, and the greedy choice's state. Measured against the exhaustive search, on
// chords of square and sawtooth waves the least error's own path stands up to about 1100 above
// the cheapest state, and a beam of a fixed count ends 0.2 to 5 dB short of the least error;
// the cheapest of each step index keeps the paths that grow the step early, ahead of a jump,
// and with a window of 300 (less where the sound is smooth, more around a big jump) the search
// ends within 0.02 dB of the least error on every material of the benchmark. The greedy
// choice's path is kept at no more than its own cost, so the search never ends farther from the
// target than it.
constexpr int parent_bits = 10;
// Long sounds: blocks searched side by side (each thread's search holds a few bytes for every
// state it keeps at every sample of its block), meeting at states found `meeting` samples
// either side.
constexpr size_t block_length = 4096, meeting = 512, most_threads = 8;
// A lane no path reaches holds `unreached`; anything from `unreached_from` up counts as one,
// so that adding an error or taking a shift off never needs a test.
constexpr int32_t unreached = 1 << 30, unreached_from = 1 << 29;
constexpr int32_t cost_window = 300;
// Where the guide's error is small the window is window_per_error times its mean over
// error_span samples either side, but no less than least_window.
constexpr uint64_t window_per_error = 32;
constexpr int32_t least_window = 64;
constexpr size_t error_span = 64;
// jump_ahead samples ahead of a jump the window is at least the jump squared over jump_share,
// and error_span samples either side of it at least the jump squared over around_share.
constexpr int jump_share = 8, around_share = 40;
constexpr size_t jump_ahead = 16;
// A jump that comes at most big_jump_recent samples after a big one (big_jump or more) finds the
// step grown already, and widens the window to at most grown_step_window: white noise jumps
// almost everywhere, and windows as wide as its jumps (up to 8000) kept nearly every state for
// under 0.03 dB; so it ends within 0.03 dB of the least error at three times the speed (0.05 dB
// at 800, 0.08 at 600), the chords, whose edges are mostly far apart, as near as before. A cap on
// every jump's window would not do: a lone square wave's edge wants the whole window (at 1000 it
// ends 0.8 dB short), its path growing the step ahead of the jump.
constexpr int big_jump = 96;
constexpr size_t big_jump_recent = 8;
constexpr int32_t grown_step_window = 1000;
// The guide's cost above the cheapest as far as a lane holds it: with an error added it stays
// below unreached_from.
constexpr int32_t most_guide_cost = 1 << 18;

constexpr bool reached(int32_t value) { return value < unreached_from; }

struct GuideStep {
    uint8_t step_index, predictor_lane;  // predictor + 128
    uint8_t code;
    uint32_t error;
};

class DenseSearch {
public:
    // The cheapest codes found for `target` from the state `from`, ending in the guide's
    // last state when `fixed_end`, else wherever is cheapest; `guide` is the guide's state and
    // error at each sample.
    std::vector<uint8_t> run(const playback::AdpcmState& from, std::span<const int8_t> target,
                             std::span<const GuideStep> guide, bool fixed_end)
    {
        const GuideStep start{uint8_t(from.step_index), uint8_t(from.predictor + 128), 0, 0};
        for (auto& row : rows_[0])
            row.fill(unreached);
        for (auto& row : rows_[1])
            row.fill(unreached);
        current_ = &rows_[0];
        following_ = &rows_[1];
        lo_.fill(256);
        hi_.fill(-1);
        (*current_)[start.step_index][start.predictor_lane] = 0;
        lo_[start.step_index] = hi_[start.step_index] = start.predictor_lane;
        last_guide_k_ = cheapest_k_ = start.step_index;
        last_guide_q_ = cheapest_q_ = start.predictor_lane;
        history_.clear();
        spans_.assign(target.size() * 49, RowSpan{});
        int64_t guide_cost = 0;  // above the cheapest
        const std::vector<int32_t> windows = cost_windows(target, guide);
        for (size_t t = 0; t < target.size(); ++t) {
            window_ = windows[t];
            step(predictor_target(target[t]) + 128, reach(predictor_target(target[t]) + 128));
            guide_cost += guide[t].error;
            const int32_t cheapest = keep_guide_and_renormalise(guide[t], guide_cost);
            guide_cost -= cheapest;
            record(t);
            std::swap(current_, following_);
            std::swap(lo_, next_lo_);
            std::swap(hi_, next_hi_);
        }
        int end_k = guide.back().step_index, end_q = guide.back().predictor_lane;
        if (!fixed_end)
            cheapest_state(end_k, end_q);
        return trace_back(target.size(), end_k, end_q);
    }

private:
    using Rows = std::array<std::array<int32_t, 256>, 49>;

    // Every kept state's codes, into the following rows, errors added. A lane farther from the
    // target than `reach` costs more than the window above any path, so no code goes there.
    SEARCH_STEP_CLONES void step(int target_lane, int reach)
    {
        const auto& moves = code_moves();
        next_lo_.fill(256);
        next_hi_.fill(-1);
        const int near_lo = std::max(0, target_lane - reach), near_hi = std::min(255, target_lane + reach);
        for (int k = 0; k < 49; ++k) {
            const int lo = lo_[k], hi = hi_[k];
            if (lo > hi)
                continue;
            int32_t* const src = (*current_)[k].data();
            for (int code = 0; code < 16; ++code) {
                const auto [d, j] = moves[k][code];
                // Where the code takes the row, clamped; most codes of a big step miss the target's
                // reach (on white noise six in seven), and are passed over at once.
                const int to_lo = std::max(std::clamp(lo + d, 0, 255), near_lo),
                          to_hi = std::min(std::clamp(hi + d, 0, 255), near_hi);
                if (to_lo > to_hi)
                    continue;
                next_lo_[j] = std::min(next_lo_[j], to_lo);
                next_hi_[j] = std::max(next_hi_[j], to_hi);
                int32_t* const dst = (*following_)[j].data();
                const int32_t tag = k << 4 | code;
                // Lanes 1..254 straight; the ends take every source the range clamps there.
                const int a = std::max({lo, 1 - d, near_lo - d}), b = std::min({hi, 254 - d, near_hi - d});
                for (int p = a; p <= b; ++p)
                    dst[p + d] = std::min(dst[p + d], (src[p] & ~parent_mask) | tag);
                if (near_hi == 255)
                    clamped_end(src, std::max(lo, 255 - d), hi, dst, 255, tag, tail_[j][1]);
                if (near_lo == 0)
                    clamped_end(src, lo, std::min(hi, -d), dst, 0, tag, tail_[j][0]);
            }
            std::fill(src + lo, src + hi + 1, unreached);
        }
        std::array<int32_t, 256> error;
        for (int p = 0; p < 256; ++p)
            error[p] = (p - target_lane) * (p - target_lane) << parent_bits;
        for (int j = 0; j < 49; ++j) {
            int32_t* const row = (*following_)[j].data();
            const int lo = next_lo_[j], hi = next_hi_[j];  // locals, which the rows cannot alias
            int32_t least = unreached;
            for (int p = lo; p <= hi; ++p) {
                row[p] += error[p];
                least = std::min(least, row[p]);
            }
            row_least_[j] = least;
        }
    }

    // The window at each sample: as many times the guide's error around it as the chords need,
    // at most cost_window, and wider around a big jump, most of all just ahead of it, where the
    // best path grows the step early and pays for it until the jump comes; less after a big jump.
    static std::vector<int32_t> cost_windows(std::span<const int8_t> target, std::span<const GuideStep> guide)
    {
        std::vector<uint64_t> sums(target.size() + 1, 0);
        for (size_t t = 0; t < target.size(); ++t)
            sums[t + 1] = sums[t] + guide[t].error;
        std::vector<int32_t> windows(target.size());
        for (size_t t = 0; t < target.size(); ++t) {
            const size_t from = t > error_span ? t - error_span : 0, to = std::min(target.size(), t + error_span);
            const uint64_t around = (sums[to] - sums[from]) * window_per_error / (to - from);
            windows[t] = int32_t(std::clamp<uint64_t>(around, least_window, cost_window));
        }
        size_t last_big_jump = 0;  // none yet
        for (size_t t = 1; t < target.size(); ++t) {
            const int jump = std::abs(int(target[t]) - int(target[t - 1]));
            const bool step_grown = last_big_jump > 0 && t - last_big_jump <= big_jump_recent;
            if (jump >= big_jump)
                last_big_jump = t;
            const int32_t limit = step_grown ? grown_step_window : unreached;
            const int32_t wide = std::min(limit, jump * jump / jump_share);
            for (size_t i = t > jump_ahead ? t - jump_ahead : 0; i <= t; ++i)
                windows[i] = std::max(windows[i], wide);
            const int32_t around = std::min(limit, jump * jump / around_share);
            for (size_t i = t > error_span ? t - error_span : 0; i < std::min(target.size(), t + error_span); ++i)
                windows[i] = std::max(windows[i], around);
        }
        return windows;
    }

    // How far from the target lane a lane may lie and still be within the window: its error
    // alone must not exceed the window above the cheapest, which is at most the error of the best
    // code from the cheapest state (a path of cost 0 above it). Lanes beyond are not worked out;
    // the cheapest of a step index is taken among those within reach.
    int reach(int target_lane) const
    {
        const auto& moves = code_moves();
        int cheapest_error = 255 * 255;
        for (int code = 0; code < 16; ++code) {
            const int q = std::clamp(cheapest_q_ + moves[cheapest_k_][code].diff, 0, 255);
            cheapest_error = std::min(cheapest_error, (q - target_lane) * (q - target_lane));
        }
        return int(std::sqrt(double(window_ + cheapest_error))) + 1;
    }

    static void clamped_end(const int32_t* src, int from, int to, int32_t* dst, int lane, int32_t tag, uint8_t& source)
    {
        if (from > to)
            return;
        int best = from;
        for (int p = from + 1; p <= to; ++p)
            if (src[p] < src[best])
                best = p;
        const int32_t value = (src[best] & ~parent_mask) | tag;
        if (reached(src[best]) && value < dst[lane]) {
            dst[lane] = value;
            source = uint8_t(best);
        }
    }

    // Keeps the guide's state at no more than the guide's own cost, then takes the cheapest
    // cost off every lane and drops those beyond the window but the cheapest of each step index;
    // returns the cheapest cost.
    int32_t keep_guide_and_renormalise(const GuideStep& guide, int64_t guide_cost)
    {
        Rows& rows = *following_;
        const int gk = guide.step_index, gq = guide.predictor_lane;
        const int32_t guide_value = int32_t(std::min<int64_t>(guide_cost, most_guide_cost)) << parent_bits |
                                    (last_guide_k_ << 4 | guide.code);
        if (guide_value < rows[gk][gq]) {
            rows[gk][gq] = guide_value;
            row_least_[gk] = std::min(row_least_[gk], guide_value);
            if (gq == 0 || gq == 255)
                tail_[gk][gq == 255] = uint8_t(last_guide_q_);
        }
        next_lo_[gk] = std::min(next_lo_[gk], gq);
        next_hi_[gk] = std::max(next_hi_[gk], gq);
        last_guide_k_ = gk;
        last_guide_q_ = gq;
        // The cheapest of all, from each row's least value (found as the errors were added); the
        // lane holding it is looked for only where it is needed.
        const auto least_lane = [&](int j) {
            int best = next_lo_[j];
            while (best < next_hi_[j] && rows[j][best] != row_least_[j])
                ++best;
            return best;
        };
        int32_t cheapest_value = unreached;
        for (int j = 0; j < 49; ++j)
            if (next_lo_[j] <= next_hi_[j] && row_least_[j] < cheapest_value) {
                cheapest_value = row_least_[j];
                cheapest_k_ = j;
            }
        cheapest_q_ = least_lane(cheapest_k_);
        const int32_t cheapest = cheapest_value >> parent_bits;
        const int32_t shift = cheapest << parent_bits, last_kept = (window_ + 1) << parent_bits;
        const int32_t guide_kept = rows[gk][gq] - shift;
        for (int j = 0; j < 49; ++j) {
            int32_t* const row = rows[j].data();
            int lo = next_lo_[j], hi = next_hi_[j];
            if (lo > hi)
                continue;
            // A row's cheapest lane is kept beyond the window too.
            const int32_t best_kept = row_least_[j] - shift;
            const int best = reached(best_kept) && best_kept >= last_kept ? least_lane(j) : -1;
            for (int p = lo; p <= hi; ++p) {
                const int32_t value = row[p] - shift;
                row[p] = value < last_kept ? value : unreached;
            }
            if (best >= 0)
                row[best] = best_kept;
            if (j == gk)
                row[gq] = guide_kept;
            while (lo <= hi && row[lo] == unreached)
                ++lo;
            while (hi >= lo && row[hi] == unreached)
                --hi;
            next_lo_[j] = lo;
            next_hi_[j] = hi;
        }
        return cheapest;
    }

    void record(size_t t)
    {
        for (int j = 0; j < 49; ++j) {
            RowSpan& span = spans_[t * 49 + j];
            span = {uint32_t(history_.size()), int16_t(next_lo_[j]), int16_t(next_hi_[j]), tail_[j][0], tail_[j][1]};
            const size_t at = history_.size();
            history_.resize(at + size_t(std::max(0, next_hi_[j] - next_lo_[j] + 1)));
            const int32_t* const row = (*following_)[j].data();
            for (int p = next_lo_[j]; p <= next_hi_[j]; ++p)
                history_[at + size_t(p - next_lo_[j])] = uint16_t(row[p] & parent_mask);
        }
    }

    void cheapest_state(int& k, int& q) const
    {
        int32_t best = unreached;
        for (int j = 0; j < 49; ++j)
            for (int p = lo_[j]; p <= hi_[j]; ++p)
                if ((*current_)[j][p] < best) {
                    best = (*current_)[j][p];
                    k = j;
                    q = p;
                }
    }

    std::vector<uint8_t> trace_back(size_t length, int k, int q) const
    {
        const auto& moves = code_moves();
        std::vector<uint8_t> codes(length);
        for (size_t t = length; t-- > 0;) {
            const RowSpan& span = spans_[t * 49 + k];
            const uint16_t info = history_[span.offset + size_t(q - span.lo)];
            const int code = info & 15, parent_k = info >> 4;
            codes[t] = uint8_t(code);
            q = q == 255 ? span.tail_high : q == 0 ? span.tail_low : q - moves[parent_k][code].diff;
            k = parent_k;
        }
        return codes;
    }

    struct RowSpan {
        uint32_t offset = 0;
        int16_t lo = 0, hi = -1;
        uint8_t tail_low = 0, tail_high = 0;
    };
    static constexpr int32_t parent_mask = (1 << parent_bits) - 1;
    std::array<Rows, 2> rows_;
    Rows* current_ = nullptr;
    Rows* following_ = nullptr;
    std::array<int, 49> lo_{}, hi_{}, next_lo_{}, next_hi_{};
    std::array<int32_t, 49> row_least_{};  // each following row's least value
    std::array<std::array<uint8_t, 2>, 49> tail_{};  // the source lane of each row's clamped ends
    int last_guide_k_ = 0, last_guide_q_ = 128;
    int32_t window_ = cost_window;  // at this sample
    int cheapest_k_ = 0, cheapest_q_ = 128;  // the cheapest state kept at the last sample
    std::vector<uint16_t> history_;  // kept lanes' parents, sample after sample
    std::vector<RowSpan> spans_;     // 49 a sample
};

// The state after each of `codes` from `state`, and each sample's squared error.
std::vector<GuideStep> guide_steps(playback::AdpcmState state, std::span<const int8_t> target,
                                   std::span<const uint8_t> codes)
{
    std::vector<GuideStep> steps(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        playback::adpcm_decode_code(state, codes[i]);
        const int error = state.predictor - predictor_target(target[i]);
        steps[i] = {uint8_t(state.step_index), uint8_t(state.predictor + 128), codes[i], uint32_t(error * error)};
    }
    return steps;
}

// Runs work(i) for i in 0..count-1 on up to most_threads threads.
template <class Work>
void side_by_side(size_t count, Work work)
{
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t i; (i = next++) < count;)
            work(i);
    };
    const size_t threads = std::min<size_t>({count, std::max(1u, std::thread::hardware_concurrency()), most_threads});
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < threads; ++i)
        helpers.emplace_back(take);
    take();
    for (std::thread& helper : helpers)
        helper.join();
}

// The greedy choice's codes for `even`, and its state before each sample of `wanted` (sorted).
std::vector<uint8_t> greedy_codes(const std::vector<int8_t>& even, std::span<const size_t> wanted,
                                  std::vector<playback::AdpcmState>& states)
{
    std::vector<uint8_t> codes(even.size());
    StateKey state = key_of(playback::AdpcmState{});
    size_t next_wanted = 0;
    for (size_t i = 0; i < even.size(); ++i) {
        if (next_wanted < wanted.size() && wanted[next_wanted] == i) {
            states.push_back({int16_t(predictor_of(state)), uint16_t(state & 63)});
            ++next_wanted;
        }
        codes[i] = greedy_code(state, predictor_target(even[i]));
        state = transitions().next[state][codes[i]];
    }
    return codes;
}

} // namespace

// Long sounds are searched in blocks side by side. Blocks meet at states found first by searching
// a stretch of `meeting` samples either side of each meeting point, from the greedy choice's
// state before it to the greedy choice's state after it: the search's path there is the one a
// search of the whole sound would take, but for the rare sound whose best paths are still apart
// `meeting` samples on. Each block is then searched from the state its start meets to the state
// its end meets, guided by the stretches' paths at its ends and the greedy choice between.
std::vector<uint8_t> encode_adpcm(std::span<const int8_t> target)
{
    const std::vector<int8_t> even = even_length(target);
    if (even.empty())
        return {};
    const std::span<const int8_t> all(even);
    const size_t blocks = std::max<size_t>(1, even.size() / block_length);
    const auto block_start = [&](size_t b) { return b == blocks ? even.size() : b * block_length; };
    std::vector<size_t> stretch_starts;  // of the stretch around each meeting point
    for (size_t b = 1; b < blocks; ++b)
        stretch_starts.push_back(block_start(b) - meeting);
    std::vector<playback::AdpcmState> stretch_states;
    const std::vector<uint8_t> greedy = greedy_codes(even, stretch_starts, stretch_states);
    const auto greedy_part = [&](size_t start, size_t length) { return std::span(greedy).subspan(start, length); };

    // The paths through each meeting point b (1..blocks-1), 2 x meeting codes from its stretch's start.
    std::vector<std::vector<uint8_t>> meetings(blocks);
    side_by_side(blocks - 1, [&](size_t i) {
        const size_t at = stretch_starts[i], length = 2 * meeting;
        const playback::AdpcmState from = stretch_states[i];
        auto search = std::make_unique<DenseSearch>();
        meetings[i + 1] = search->run(from, all.subspan(at, length),
                                      guide_steps(from, all.subspan(at, length), greedy_part(at, length)), true);
    });

    std::vector<uint8_t> codes(even.size());
    side_by_side(blocks, [&](size_t b) {
        const size_t start = block_start(b), end = block_start(b + 1);
        // The guide: the stretch's path from this block's meeting point, the greedy choice, the
        // next stretch's path to the next meeting point.
        std::vector<uint8_t> guide_codes(greedy.begin() + long(start), greedy.begin() + long(end));
        playback::AdpcmState from;
        if (b > 0) {
            from = stretch_states[b - 1];
            for (size_t i = 0; i < meeting; ++i)
                playback::adpcm_decode_code(from, meetings[b][i]);
            std::copy(meetings[b].begin() + long(meeting), meetings[b].end(), guide_codes.begin());
        }
        if (b + 1 < blocks)
            std::copy(meetings[b + 1].begin(), meetings[b + 1].begin() + long(meeting), guide_codes.end() - long(meeting));
        const std::span<const int8_t> part = all.subspan(start, end - start);
        const std::vector<GuideStep> guide = guide_steps(from, part, guide_codes);
        auto search = std::make_unique<DenseSearch>();
        const std::vector<uint8_t> block = search->run(from, part, guide, b + 1 < blocks);
        std::copy(block.begin(), block.end(), codes.begin() + long(start));
    });
    return pack_codes(codes);
}

std::vector<uint8_t> encode_adpcm_greedy(std::span<const int8_t> target)
{
    std::vector<playback::AdpcmState> no_states;
    return pack_codes(greedy_codes(even_length(target), {}, no_states));
}

std::vector<int8_t> decode_adpcm(std::span<const uint8_t> packed)
{
    std::vector<uint8_t> decoded(packed.size() * 2);
    playback::AdpcmState state;
    if (!packed.empty())
        playback::adpcm_decode_bytes(state, packed.data(), packed.size(), decoded.data());
    return std::vector<int8_t>(decoded.begin(), decoded.end());
}

} // namespace rozpack
