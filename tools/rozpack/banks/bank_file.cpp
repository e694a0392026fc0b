#include "tools/rozpack/banks/bank_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/input_file.h"
#include "tools/rozpack/banks/p86_bank.h"
#include "tools/rozpack/banks/pps_bank.h"
#include "tools/rozpack/banks/pzi_bank.h"
#include "tools/rozpack/pack_format.h"

namespace rozpack::banks {
namespace {

constexpr size_t largest_table = std::max({p86_table_size, pzi_table_size, pps_table_size});

size_t table_size(BankKind kind)
{
    switch (kind) {
    case BankKind::P86: return p86_table_size;
    case BankKind::Pzi: return pzi_table_size;
    case BankKind::Pps: return pps_table_size;
    }
    return 0;
}

// A bank opened through the helper every reader of outside input uses: a folder, a device or
// a FIFO is refused without waiting on it.
class PlainFile {
public:
    explicit PlainFile(const std::string& path)
        : input_(pc98::host::open_input_file(path, max_sound_file_bytes, "a sound file or bank"))
    {
    }
    ~PlainFile()
    {
        if (input_.fd >= 0)
            ::close(input_.fd);
    }
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    bool is_open() const { return input_.fd >= 0; }
    const std::string& error() const { return input_.error; }
    uint64_t size() const { return input_.size; }

    // Bytes from `offset` until `out` is full or the file ends; the count read, or -1.
    int64_t read_at(uint64_t offset, std::span<uint8_t> out) const
    {
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(input_.fd, out.data() + done, out.size() - done, off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            done += size_t(got);
        }
        return int64_t(done);
    }

private:
    pc98::host::OpenedInput input_;
};

Result<std::vector<uint8_t>> read_head(const PlainFile& file, const std::string& path, size_t size)
{
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(size, file.size())));
    const int64_t got = file.read_at(0, head);
    if (got < 0)
        return Failure{"cannot read " + path + ": " + std::strerror(errno)};
    head.resize(size_t(got));
    return head;
}

} // namespace

std::optional<BankKind> bank_kind_of(std::span<const uint8_t> head)
{
    if (has_p86_magic(head))
        return BankKind::P86;
    if (has_pzi_magic(head))
        return BankKind::Pzi;
    if (has_pps_shape(head))
        return BankKind::Pps;
    return std::nullopt;
}

std::optional<BankKind> bank_kind_of(const std::string& path)
{
    const PlainFile file(path);
    if (!file.is_open())
        return std::nullopt;
    const Result<std::vector<uint8_t>> head = read_head(file, path, largest_table);
    return head ? bank_kind_of(*head) : std::nullopt;
}

Result<BankTable> read_table(BankKind kind, std::span<const uint8_t> head, uint64_t file_size)
{
    switch (kind) {
    case BankKind::P86: return read_p86_table(head, file_size);
    case BankKind::Pzi: return read_pzi_table(head, file_size);
    case BankKind::Pps: return read_pps_table(head, file_size);
    }
    return Failure{"unknown bank"};
}

Pcm8Bytes BankFile::pcm8(const BankEntry& entry) const
{
    const std::span<const uint8_t> data(bytes.get() + entry.offset, size_t(entry.size));
    switch (table.kind) {
    case BankKind::P86: return p86_pcm8(data);
    case BankKind::Pzi: return pzi_pcm8(data);
    case BankKind::Pps: return pps_pcm8(data);
    }
    return {};
}

Result<BankFile> read_bank_file(const std::string& path, BankKind kind)
{
    const PlainFile file(path);
    if (!file.is_open())
        return Failure{path + ": " + file.error()};
    Result<std::vector<uint8_t>> head = read_head(file, path, table_size(kind));
    if (!head)
        return Failure{head.error()};
    Result<BankTable> table = read_table(kind, *head, file.size());
    if (!table)
        return Failure{path + ": " + table.error()};
    // The table checked every entry against the file's length: the extent is within the file.
    const size_t extent = size_t(table->extent);
    BankFile bank{std::move(*table), std::make_unique_for_overwrite<uint8_t[]>(extent)};
    const size_t had = head->size();
    std::copy(head->begin(), head->end(), bank.bytes.get());
    const int64_t got = file.read_at(had, std::span(bank.bytes.get() + had, extent - had));
    if (got < 0)
        return Failure{"cannot read " + path + ": " + std::strerror(errno)};
    if (uint64_t(had) + uint64_t(got) < bank.table.extent)
        return Failure{path + ": the file ended at byte " + std::to_string(had + size_t(got)) +
                       " while it was read (it changed meanwhile)"};
    return bank;
}

} // namespace rozpack::banks
