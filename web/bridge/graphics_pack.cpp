// The page's door to graphics packs: the pack as tovdump reads it, and each record decoded on
// the 640 x 480 screen with the palette in force after it (the grey ramp, then every palette
// record up to it). Texts stay Shift-JIS bytes; the page decodes them.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <span>
#include <string>
#include <vector>

#include "codec/geometry.h"
#include "codec/stream_reader.h"
#include "tools/tovdump/pack_pictures.h"
#include "tools/tovdump/pack_reader.h"
#include "tools/tovdump/palette_coverage.h"
#include "tools/tovdump/shown_palette.h"

namespace web {
namespace {

using emscripten::val;

std::span<const uint8_t> as_bytes(const std::string& file)
{
    return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

// A Uint8Array of its own (not a view of the module's memory, which may move).
val copy_out(const uint8_t* data, size_t size)
{
    return val(emscripten::typed_memory_view(size, data)).call<val>("slice");
}

val copy_out(const std::string& text)
{
    return copy_out(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

val describe(const tovdump::PackRecord& record)
{
    val out = val::object();
    out.set("kind", std::string(tovdump::kind_name(record.kind)));
    out.set("offset", record.offset);
    val names = val::array();
    for (const std::string& list : record.name_lists)
        names.call<void>("push", copy_out(list));
    out.set("names", names);
    if (record.kind == tovdump::RecordKind::palette) {
        out.set("first", record.palette_offset / 3);
        out.set("count", record.palette_length / 3);
    } else {
        out.set("x1", record.rect.x1);
        out.set("y1", record.rect.y1);
        out.set("x2", record.rect.x2);
        out.set("y2", record.rect.y2);
        out.set("dataLength", record.data_length);
        out.set("recordParam", record.record_param);
    }
    return out;
}

val read_graphics_pack(const std::string& file)
{
    const tovdump::PackReadResult read = tovdump::read_pack(as_bytes(file));
    val out = val::object();
    out.set("ok", read.ok);
    if (!read.ok) {
        out.set("error", read.error);
        out.set("errorOffset", read.error_offset);
    }
    out.set("title", copy_out(read.pack.title));
    out.set("description", copy_out(read.pack.description));
    val records = val::array();
    for (const tovdump::PackRecord& record : read.pack.records)
        records.call<void>("push", describe(record));
    out.set("records", records);
    return out;
}

// {indices, drawn, palette, note}, or {error} when the pack holds no record `n`. The note is
// tovdump's when the record draws colour numbers no palette record before it sets.
val decode_record(const std::string& file, int n)
{
    const tovdump::PackReadResult read = tovdump::read_pack(as_bytes(file));
    const auto& records = read.pack.records;
    val out = val::object();
    if (n < 0 || size_t(n) >= records.size()) {
        out.set("error", "the pack holds no record " + std::to_string(n) + " (it has " +
                             std::to_string(records.size()) + ")");
        return out;
    }
    const tovdump::ShownPalette palette = tovdump::palettes_for_records(read.pack, std::nullopt)[size_t(n)];
    std::vector<uint8_t> indices(codec::screen_bytes, 0), drawn(codec::screen_bytes, 0);
    std::string note;
    if (records[n].kind != tovdump::RecordKind::palette) {
        codec::read_stream(records[n].stream, indices.data(), drawn.data());
        note = tovdump::coverage_note(tovdump::palette_coverage(indices, drawn, palette.set), palette.source);
    }
    out.set("indices", copy_out(indices.data(), indices.size()));
    out.set("drawn", copy_out(drawn.data(), drawn.size()));
    out.set("palette", copy_out(&palette.colours[0][0], sizeof palette.colours));
    out.set("note", note);
    return out;
}

} // namespace
} // namespace web

EMSCRIPTEN_BINDINGS(graphics_pack)
{
    emscripten::function("readGraphicsPack", &web::read_graphics_pack);
    emscripten::function("decodeRecord", &web::decode_record);
}
