#include "tools/tovdump/pack_reader.h"

#include <algorithm>
#include <cstring>

#include "codec/stream_reader.h"

namespace tovdump {
namespace {

constexpr size_t header_size = 40;
constexpr size_t title_offset = 8, title_size = 32;
constexpr uint32_t palette_table_size = 768;

struct Fault {
    uint32_t offset;
    std::string what;
};

// The file seen from one position on; every read is checked against the end.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> file) : file_(file) {}
    uint32_t position() const { return uint32_t(position_); }
    bool at_end() const { return position_ == file_.size(); }

    std::span<const uint8_t> take(size_t count, const char* what)
    {
        if (count > file_.size() - position_)
            throw Fault{position(), std::string(what) + " runs past the end of the file"};
        auto bytes = file_.subspan(position_, count);
        position_ += count;
        return bytes;
    }
    uint8_t u8(const char* what) { return take(1, what)[0]; }
    uint16_t u16(const char* what)
    {
        auto b = take(2, what);
        return uint16_t(b[0] | b[1] << 8);
    }

private:
    std::span<const uint8_t> file_;
    size_t position_ = 0;
};

std::string text(std::span<const uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

void read_header(Cursor& in, GraphicsPack& pack)
{
    auto header = in.take(header_size, "the header");
    if (std::memcmp(header.data(), "ROZ", 3) == 0)
        throw Fault{0, "a sound pack (\"ROZ\" at its start), not a graphics pack: melvar lists and plays it"};
    if (std::memcmp(header.data(), "TOV", 3) != 0)
        throw Fault{0, "not a graphics pack (no \"TOV\" at its start)"};
    auto title = header.subspan(title_offset, title_size);
    auto end = std::find(title.begin(), title.end(), 0);
    if (end == title.end() && std::any_of(header.begin() + 3, header.begin() + title_offset, [](uint8_t b) { return b; }))
        throw Fault{3, "a build script (text after \"TOV\", where a pack has five zero bytes), not a graphics "
                       "pack: tov builds the pack it names"};
    if (end == title.end())
        throw Fault{uint32_t(title_offset + title_size - 1), "the title has no zero byte"};
    pack.title = text(title.first(size_t(end - title.begin())));
}

void read_description(Cursor& in, GraphicsPack& pack)
{
    uint32_t at = in.position();
    uint16_t length = in.u16("the description length");
    if (length == 0)
        throw Fault{at, "description_length is 0 (its zero byte is missing)"};
    auto bytes = in.take(length, "the description");
    if (bytes.back() != 0)
        throw Fault{in.position() - 1, "the description does not end with a zero byte"};
    pack.description = text(bytes.first(length - 1));
}

// The names of a record: `lists` stored lists, each ended by a zero byte.
std::vector<std::string> read_names(Cursor& in, uint16_t length, int lists)
{
    uint32_t start = in.position();
    auto names = in.take(length, "the names");
    std::vector<std::string> result;
    size_t list_start = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != 0)
            continue;
        if (int(result.size()) == lists)
            throw Fault{uint32_t(start + i), "a zero byte too many in the names"};
        result.push_back(text(names.subspan(list_start, i - list_start)));
        list_start = i + 1;
    }
    if (int(result.size()) < lists || list_start != names.size())
        throw Fault{uint32_t(start + names.size() - (names.empty() ? 0 : 1)),
                    "the names lack their zero byte" + std::string(lists > 1 ? "s" : "")};
    return result;
}

codec::ScreenRect read_rectangle(Cursor& in)
{
    uint32_t at = in.position();
    codec::ScreenRect r;
    r.x1 = int16_t(in.u16("the rectangle"));
    r.y1 = int16_t(in.u16("the rectangle"));
    r.x2 = int16_t(in.u16("the rectangle"));
    r.y2 = int16_t(in.u16("the rectangle"));
    if (r.x1 < 0 || r.y1 < 0 || r.x2 > 639 || r.y2 > 479 || r.x1 > r.x2 || r.y1 > r.y2)
        throw Fault{at, "the rectangle (" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" +
                            std::to_string(r.x2) + "," + std::to_string(r.y2) + ") is not inside the screen"};
    return r;
}

void read_image_record(Cursor& in, PackRecord& record, std::vector<uint8_t>& scratch)
{
    uint16_t names_length = in.u16("the record header");
    record.data_length = in.u16("the record header");
    record.rect = read_rectangle(in);
    record.name_lists = read_names(in, names_length, record.kind == RecordKind::difference ? 2 : 1);
    uint32_t data_start = in.position();
    auto data = in.take(record.data_length, "the record data");
    if (data.size() < 2)
        throw Fault{data_start, "the record data is shorter than its record_param"};
    auto stream = data.first(data.size() - 2);
    codec::StreamReadResult read = codec::read_stream(stream, scratch.data());
    if (!read.ok)
        throw Fault{data_start + read.error_offset, "encoded stream: " + read.error};
    if (read.length != stream.size())
        throw Fault{data_start + read.length, "the encoded stream ends " + std::to_string(stream.size() - read.length) +
                                                   " bytes before the record_param"};
    record.stream.assign(stream.begin(), stream.end());
    record.record_param = uint16_t(data[data.size() - 2] | data[data.size() - 1] << 8);
}

void read_palette_record(Cursor& in, PackRecord& record)
{
    uint16_t names_length = in.u16("the record header");
    uint32_t at = in.position();
    record.palette_offset = in.u16("the record header");
    record.palette_length = in.u16("the record header");
    if (record.palette_offset % 3 != 0 || record.palette_offset >= palette_table_size)
        throw Fault{at, "palette_offset " + std::to_string(record.palette_offset) + " is not an entry of the palette"};
    if (record.palette_length % 3 != 0 || record.palette_length > palette_table_size)
        throw Fault{at + 2, "palette_length " + std::to_string(record.palette_length) + " is not a count of entries up to 256"};
    record.name_lists = read_names(in, names_length, 1);
    auto bytes = in.take(record.palette_length, "the palette bytes");
    record.palette_bytes.assign(bytes.begin(), bytes.end());
}

PackRecord read_record(Cursor& in, std::vector<uint8_t>& scratch)
{
    PackRecord record;
    record.offset = in.position();
    uint8_t kind = in.u8("the record");
    if (kind > 3)
        throw Fault{record.offset, "record kind " + std::to_string(kind) + " is not 0 to 3"};
    record.kind = RecordKind(kind);
    if (record.kind == RecordKind::palette)
        read_palette_record(in, record);
    else
        read_image_record(in, record, scratch);
    return record;
}

} // namespace

const char* kind_name(RecordKind kind)
{
    switch (kind) {
    case RecordKind::palette: return "palette";
    case RecordKind::normal: return "normal";
    case RecordKind::transparent: return "transparent";
    case RecordKind::difference: return "difference";
    }
    return "?";
}

PackReadResult read_pack(std::span<const uint8_t> file)
{
    PackReadResult result;
    Cursor in(file);
    std::vector<uint8_t> scratch(codec::screen_bytes);  // the picture a stream is read onto
    try {
        read_header(in, result.pack);
        result.is_pack = true;
        read_description(in, result.pack);
        while (!in.at_end())
            result.pack.records.push_back(read_record(in, scratch));
        result.ok = true;
    } catch (const Fault& fault) {
        result.error_offset = fault.offset;
        result.error = fault.what;
    }
    return result;
}

} // namespace tovdump
