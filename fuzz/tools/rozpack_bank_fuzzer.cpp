// Fuzzes one bank reader (BANK_KIND, set by the build: P86, Pzi or Pps): the table checked
// against the input's length, then every entry it lets through decoded from the input.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "tools/rozpack/banks/bank_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rozpack::banks;
    const std::span<const uint8_t> input(data, size);
    const auto table = read_table(BankKind::BANK_KIND, input, size);
    if (!table)
        return 0;
    // Everything the table lets through lies inside the input: that is what bounds memory.
    if (table->extent > size || table->entries.size() > table->capacity)
        std::abort();
    const BankFile bank{*table, std::make_unique_for_overwrite<uint8_t[]>(size_t(table->extent))};
    std::copy(data, data + table->extent, bank.bytes.get());
    for (const BankEntry& entry : table->entries) {
        if (entry.size == 0 || entry.offset + entry.size > table->extent || entry.rate <= 0 || entry.rate > 65535)
            std::abort();
        const size_t points = bank.pcm8(entry).size();
        if (points != (table->kind == BankKind::Pps ? 2 : 1) * entry.size)
            std::abort();
    }
    return 0;
}
