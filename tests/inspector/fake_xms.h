// An XMS module standing in for the real one in the loading tests: the extended memory block
// is a host vector the test reads after the run, and every call is logged.
#pragma once
#include <cstdint>
#include <vector>

namespace inspector_test {

struct FakeXms {
    // What the driver offers.
    bool present = true;
    uint16_t largest_free_kb = 1024;
    bool refuse_allocation = false;

    // What the program did.
    int calls = 0;  // every function, detection included
    std::vector<uint16_t> allocations;  // the sizes asked, in KB
    std::vector<uint16_t> frees;        // handles
    struct Move {
        uint32_t length, emb_offset;
    };
    std::vector<Move> moves;
    std::vector<uint8_t> block;  // the allocated block's contents
};

extern FakeXms fake_xms;
constexpr uint16_t fake_handle = 0x1234;

} // namespace inspector_test
