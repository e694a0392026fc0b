#include "inspector/pack_file.h"

#include <algorithm>

#include "inspector/program_state.h"
#include "inspector/shut_down.h"
#include "platform/dos.h"

namespace inspector {
namespace {

namespace dos = pc98::dos;

constexpr uint32_t largest_read = 0x8000;
constexpr uint32_t largest_seek = 0x40000000;

} // namespace

uint32_t pack_position()
{
    return dos::seek(program.pack_file, 0, dos::SeekOrigin::current).value;
}

bool open_pack_file()
{
    const auto opened = dos::open(program.pack_name.c_str(), dos::Access::read);
    if (!opened)
        return false;
    // A device or a FIFO is no pack, and a read of it could wait for ever or never end.
    const auto device = dos::device_info(opened.value);
    if (!device || (device.value & dos::device_bit)) {
        dos::close(opened.value);
        const std::string why = "melvar: " + program.pack_name + ": is not a file (a device or a FIFO); it is not read\n";
        dos::write_stderr(why.data(), why.size());
        fail("%s が異常です.\n", program.pack_name.c_str());
    }
    program.pack_file = opened.value;
    program.pack_size = dos::seek(program.pack_file, 0, dos::SeekOrigin::end).value;
    dos::seek(program.pack_file, 0, dos::SeekOrigin::start);
    return true;
}

void close_pack_file() { dos::close(program.pack_file); }

uint32_t read_pack_some(void* destination, uint32_t count)
{
    auto* bytes = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        const uint16_t asked = uint16_t(std::min(count - done, largest_read));
        const auto got = dos::read(program.pack_file, bytes + done, asked);
        if (!got || got.value == 0)
            break;
        done += got.value;
    }
    return done;
}

void read_pack(void* destination, uint32_t count)
{
    if (read_pack_some(destination, count) != count)
        fail_broken_pack(program.pack_size, "the file ends early");
}

void skip_pack(uint32_t count)
{
    while (count > 0) {
        const uint32_t step = std::min(count, largest_seek);
        dos::seek(program.pack_file, int32_t(step), dos::SeekOrigin::current);
        count -= step;
    }
}

uint32_t pack_bytes_left()
{
    const uint32_t position = pack_position();
    return position < program.pack_size ? program.pack_size - position : 0;
}

void fail_broken_pack(uint32_t offset, const std::string& what)
{
    const std::string where = "melvar: " + program.pack_name + ": offset " + std::to_string(offset) + ": " + what + "\n";
    dos::write_stderr(where.data(), where.size());
    fail("%s が異常です.\n", program.pack_name.c_str());
}

} // namespace inspector
