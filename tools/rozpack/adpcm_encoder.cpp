#include "tools/rozpack/adpcm_encoder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "playback/adpcm.h"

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

// The nearest code from `state`, the lowest of equals: the greedy choice. The beam follows it
// beside its own paths, so both encoders must take this one.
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

// The beam keeps the 16 cheapest states at each sample around a jump of the target, 8 where it
// moves slowly (there the cheapest paths agree: the narrow beam loses at most 0.02 dB on speech
// and music at 11025 to 44100 Hz, and runs at twice the speed; at 44100 Hz even 48 states gain
// nothing over 16), and with them every state that has matched the target exactly so far.
// Those all share one predictor, so there are at most 49 (one per step index): a target the
// decoder can produce is always found again.
// Speech at 44100 Hz is where the beam gains least over the greedy choice (0.7 dB): there it ends
// within 0.01 dB of the least error any code sequence reaches, found by trying every decoder state.
constexpr size_t beam_width = 16;
// Around a jump, planning the step's growth ahead of it needs the whole width.
constexpr size_t narrow_beam_width = 8;
constexpr int jump = 32;                   // a change between two samples that needs the whole beam
constexpr size_t before_jump = 8, after_jump = 4;  // how far around a jump the beam stays wide
// A jump this large is best met by growing the step several samples ahead, on a path that costs
// more than the beam's cheapest until the jump comes: around it the beam also keeps the cheapest
// state of every step index, and no bound cuts a path. On a square wave the error falls from ten
// times the least any code sequence reaches to 1.2 times. A big jump within before_jump samples
// after another finds the step grown already: it widens the beam but plans nothing, so white
// noise, with such jumps almost everywhere, is searched four times as fast.
constexpr int big_jump = 96;
// beam_width and a state for each other step index, or the 49 exact states; and the greedy one.
constexpr size_t most_survivors = beam_width + 48 + 1;
// Long sounds are searched in blocks; each block looks a little past its end before it commits.
constexpr size_t block_length = 8192;
constexpr size_t lookahead = 256;

struct Candidate {
    uint32_t cost;  // squared error of the path so far
    StateKey state;
    uint8_t parent;  // survivor index at the previous sample
    uint8_t code;
};

// A code that steps away from the target is worth trying only at its smallest size (it shrinks
// the step as little as any code can); where the predictor already sits on the target (as when it
// saturates) every code is tried.
bool worth_trying(uint8_t code, int predictor, int wanted)
{
    if (predictor == wanted || (code & 7) == 0)
        return true;
    const bool steps_down = code & 8;
    return steps_down == (wanted < predictor);
}

class BeamSearch {
public:
    // The best codes for `target` from `start`.
    std::vector<uint8_t> run(StateKey start, std::span<const int8_t> target)
    {
        const auto& next = transitions().next;
        survivors_[0] = Candidate{0, start, 0, 0};
        survivor_count_ = 1;
        // The greedy choice's path is followed beside the beam and its state always kept, so the
        // search never ends farther from the target than the greedy choice.
        StateKey greedy = start;
        size_t greedy_slot = 0;
        const std::vector<uint8_t> wide = wide_samples(target);
        history_.resize(target.size() * most_survivors);
        for (size_t i = 0; i < target.size(); ++i) {
            const int wanted = predictor_target(target[i]);
            width_ = wide[i] == narrow ? narrow_beam_width : beam_width;
            planning_ = wide[i] == planning;
            next_stamp();
            candidate_count_ = 0;
            bound_count_ = 0;
            uint32_t bound = std::numeric_limits<uint32_t>::max();
            // Survivors come cheapest first: once one costs more than the beam's bound, so does
            // every path through it and through those after it.
            for (size_t from = 0; from < survivor_count_ && (planning_ || survivors_[from].cost <= bound); ++from) {
                const Candidate& node = survivors_[from];
                const int predictor = predictor_of(node.state);
                for (uint8_t code = 0; code < 16; ++code) {
                    if (!worth_trying(code, predictor, wanted))
                        continue;
                    const StateKey state = next[node.state][code];
                    const uint32_t cost = node.cost + squared_error(state, wanted);
                    if (planning_ || cost <= bound)
                        bound = offer({cost, state, uint8_t(from), code}, bound);
                }
            }
            const uint8_t code = greedy_code(greedy, wanted);
            const StateKey greedy_next = next[greedy][code];
            offer({survivors_[greedy_slot].cost + squared_error(greedy_next, wanted), greedy_next,
                   uint8_t(greedy_slot), code},
                  std::numeric_limits<uint32_t>::max());
            keep_best(greedy_next);
            greedy = greedy_next;
            for (size_t k = 0; k < survivor_count_; ++k) {
                history_[i * most_survivors + k] = {survivors_[k].parent, survivors_[k].code};
                if (survivors_[k].state == greedy)
                    greedy_slot = k;
            }
        }
        return trace_back(target.size());
    }

private:
    // Paths that meet in one decoder state are merged, the cheaper one kept. The value is the
    // beam's bound: a candidate costing more cannot be among the width_ cheapest states. It is
    // the largest of the first costs offered for the width_ states seen first (a state's cost
    // only falls when paths merge), so it never cuts a path the beam would keep.
    uint32_t offer(const Candidate& candidate, uint32_t bound)
    {
        uint32_t& seen = seen_[candidate.state];
        if (seen >> slot_bits != stamp_) {
            seen = stamp_ << slot_bits | uint32_t(candidate_count_);
            candidates_[candidate_count_++] = candidate;
            return tighten(candidate.cost, bound);
        }
        if (Candidate& held = candidates_[seen & slot_mask]; candidate.cost < held.cost)
            held = candidate;
        return bound;
    }

    // The width_ smallest first costs, as a max-heap.
    uint32_t tighten(uint32_t cost, uint32_t bound)
    {
        const auto heap_end = bound_heap_.begin() + long(width_);
        if (bound_count_ < width_) {
            bound_heap_[bound_count_++] = cost;
            std::push_heap(bound_heap_.begin(), bound_heap_.begin() + long(bound_count_));
        } else if (cost < bound_heap_[0]) {
            std::pop_heap(bound_heap_.begin(), heap_end);
            heap_end[-1] = cost;
            std::push_heap(bound_heap_.begin(), heap_end);
        }
        return bound_count_ < width_ ? bound : bound_heap_[0];
    }

    // Stamps take the bits above a candidate's slot; when they run out the table starts afresh.
    void next_stamp()
    {
        if (++stamp_ == 1u << (32 - slot_bits)) {
            seen_.fill(0);
            stamp_ = 1;
        }
    }

    enum Breadth : uint8_t { narrow, wide, planning };

    // For each sample: the largest jump within before_jump samples ahead or after_jump behind, a
    // big jump that closely follows another counted as an ordinary one.
    static std::vector<uint8_t> wide_samples(std::span<const int8_t> target)
    {
        std::vector<uint8_t> breadth(target.size(), narrow);
        size_t last_big_jump = 0;  // none yet: jumps are counted from sample 1
        for (size_t i = 1; i < target.size(); ++i)
            if (const int change = std::abs(int(target[i]) - int(target[i - 1])); change >= jump) {
                const bool big = change >= big_jump;
                const bool grown = last_big_jump != 0 && i - last_big_jump <= before_jump;
                const uint8_t here = big && !grown ? planning : wide;
                if (big)
                    last_big_jump = i;
                for (size_t j = i > before_jump ? i - before_jump : 0; j < std::min(target.size(), i + after_jump + 1); ++j)
                    breadth[j] = std::max(breadth[j], here);
            }
        return breadth;
    }

    // The width_ cheapest candidates, every exact one, and the one in state `kept`.
    void keep_best(StateKey kept)
    {
        const auto cheaper = [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; };
        Candidate* const begin = candidates_.data();
        Candidate* const all_end = begin + candidate_count_;
        Candidate* end = all_end;
        if (candidate_count_ > width_) {
            std::nth_element(begin, begin + width_, end, cheaper);
            // Exact states beyond the beam's width are kept too.
            end = begin[width_ - 1].cost == 0
                      ? std::partition(begin + width_, end, [](const Candidate& c) { return c.cost == 0; })
                      : begin + width_;
        }
        if (planning_)
            end = keep_each_step_index(end, all_end);
        const auto in_state = [kept](const Candidate& c) { return c.state == kept; };
        if (std::none_of(begin, end, in_state))
            if (Candidate* found = std::find_if(end, all_end, in_state); found != all_end) {
                if (size_t(end - begin) < most_survivors)
                    std::iter_swap(end++, found);
                else
                    end[-1] = *found;
            }
        survivor_count_ = size_t(end - begin);
        std::sort(begin, end, cheaper);  // cheapest first, for the bound
        std::copy(begin, end, survivors_.begin());
    }

    // Moves the cheapest of [end, all_end) for each step index that [candidates_, end) lacks to
    // the front of that range; returns the new end. Candidates are one per state, so the cheapest
    // is known by its state.
    Candidate* keep_each_step_index(Candidate* end, Candidate* all_end)
    {
        constexpr StateKey none = std::numeric_limits<StateKey>::max();
        std::array<bool, 64> held{};
        for (const Candidate* c = candidates_.data(); c != end; ++c)
            held[c->state & 63] = true;
        std::array<StateKey, 64> cheapest;
        cheapest.fill(none);
        std::array<uint32_t, 64> cheapest_cost{};
        for (const Candidate* c = end; c != all_end; ++c)
            if (const int index = c->state & 63; !held[index] && (cheapest[index] == none || c->cost < cheapest_cost[index])) {
                cheapest[index] = c->state;
                cheapest_cost[index] = c->cost;
            }
        return std::partition(end, all_end, [&](const Candidate& c) { return cheapest[c.state & 63] == c.state; });
    }

    // The codes of the cheapest survivor's path, followed back through its parents.
    std::vector<uint8_t> trace_back(size_t length) const
    {
        std::vector<uint8_t> codes(length);
        if (length == 0)
            return codes;
        const auto cheaper = [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; };
        size_t index = size_t(std::min_element(survivors_.begin(), survivors_.begin() + survivor_count_, cheaper) -
                              survivors_.begin());
        for (size_t i = length; i-- > 0;) {
            const Step& step = history_[i * most_survivors + index];
            codes[i] = step.code;
            index = step.parent;
        }
        return codes;
    }

    struct Step {
        uint8_t parent;
        uint8_t code;
    };
    std::array<Candidate, most_survivors * 16> candidates_;
    std::array<Candidate, most_survivors> survivors_;
    size_t candidate_count_ = 0, survivor_count_ = 0;
    size_t width_ = beam_width;  // of the beam at this sample
    bool planning_ = false;  // around a big jump
    std::array<uint32_t, beam_width> bound_heap_{};
    size_t bound_count_ = 0;
    std::vector<Step> history_;  // most_survivors entries per sample
    static constexpr unsigned slot_bits = 11;  // enough for most_survivors x 16 candidates
    static constexpr uint32_t slot_mask = (1u << slot_bits) - 1;
    static_assert(most_survivors * 16 <= slot_mask + 1);
    // Per decoder state: the sample stamp when it was last offered (high bits) and its slot.
    std::array<uint32_t, state_keys> seen_{};
    uint32_t stamp_ = 0;
};

} // namespace

std::vector<uint8_t> encode_adpcm(std::span<const int8_t> target)
{
    const std::vector<int8_t> even = even_length(target);
    std::vector<uint8_t> codes;
    codes.reserve(even.size());
    auto search = std::make_unique<BeamSearch>();  // its tables are too large for the stack
    playback::AdpcmState state;  // the decoder's state at the start of the block
    for (size_t start = 0; start < even.size(); start += block_length) {
        const size_t searched = std::min(even.size() - start, block_length + lookahead);
        const std::vector<uint8_t> block =
            search->run(key_of(state), std::span(even).subspan(start, searched));
        const size_t committed = std::min(searched, block_length);
        for (size_t i = 0; i < committed; ++i) {
            playback::adpcm_decode_code(state, block[i]);
            codes.push_back(block[i]);
        }
    }
    return pack_codes(codes);
}

std::vector<uint8_t> encode_adpcm_greedy(std::span<const int8_t> target)
{
    const std::vector<int8_t> even = even_length(target);
    std::vector<uint8_t> codes(even.size());
    StateKey state = key_of(playback::AdpcmState{});
    for (size_t i = 0; i < even.size(); ++i) {
        codes[i] = greedy_code(state, predictor_target(even[i]));
        state = transitions().next[state][codes[i]];
    }
    return pack_codes(codes);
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
