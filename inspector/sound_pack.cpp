#include "inspector/sound_pack.h"

#include <algorithm>

#include "inspector/load_sample.h"
#include "inspector/pack_file.h"
#include "inspector/shut_down.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace inspector {
namespace {

constexpr size_t magic_field_length = 8;  // "ROZ" and five bytes the reader ignores
constexpr size_t record_header_rest = source_name_length + 2 + 4;

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) { return uint32_t(get16(p)) | uint32_t(get16(p + 2)) << 16; }

// The listing template of each format, by its code.
const char* const record_line_templates[] = {
    "%3u  8bit            %6lu  %6u  %s\n",
    "%3u  adpcm           %6lu  %6u  %s\n",
    "%3u  8bit(強制EMS)   %6lu  %6u  %s\n",
    "%3u  adpcm(強制EMS)  %6lu  %6u  %s\n",
};

void read_pack_header()
{
    uint8_t magic[magic_field_length];
    char author[author_length + 1] = {};
    const uint32_t got = read_pack_some(magic, sizeof magic);
    if (got >= 3 && magic[0] == 'T' && magic[1] == 'O' && magic[2] == 'V')
        fail_broken_pack(0, "a graphics pack or a build script (\"TOV\" at its start), not a sound pack: "
                            "tovdump lists a graphics pack, tov builds one from a script");
    if (got < 3 || magic[0] != 'R' || magic[1] != 'O' || magic[2] != 'Z')
        fail_broken_pack(0, "not a sound pack (no \"ROZ\" at its start)");
    // A header cut short is a broken pack as well.
    if (pack_bytes_left() < author_length)
        fail_broken_pack(program.pack_size, "the file ends inside the 40-byte header");
    read_pack(author, author_length);
    pc98::dos::print("data : %s  by  %s\n\n", program.pack_name.c_str(), author);
    pc98::dos::print("No.   format          size    rate   original data\n"
                     "---  --------------  ------  ------  ----------------\n");
}

// A record as the messages on standard error name it.
std::string record_named(const SoundRecordHeader& header)
{
    return "record " + std::to_string(program.records_listed) + " (at " + std::to_string(header.offset) + ")";
}

// False at the end of the list: the file ends right before a record.
bool read_record_header(SoundRecordHeader& header)
{
    header.offset = pack_position();
    if (read_pack_some(&header.format, 1) == 0)
        return false;
    if (header.format > uint8_t(SampleFormat::AdpcmForcedEms))
        fail("対応していないフォーマットが含まれています.\n");
    uint8_t rest[record_header_rest];
    if (pack_bytes_left() < sizeof rest)
        fail_broken_pack(program.pack_size, record_named(header) + ": the file ends inside its 23-byte header");
    read_pack(rest, sizeof rest);
    std::copy_n(rest, source_name_length, reinterpret_cast<uint8_t*>(header.source_name));
    header.source_name[source_name_length] = 0;
    header.rate = get16(rest + source_name_length);
    header.size = get32(rest + source_name_length + 2);
    return true;
}

void print_record_line(const SoundRecordHeader& header)
{
    pc98::dos::print(pc98::sjis(record_line_templates[header.format]),
                     unsigned(program.records_listed), static_cast<unsigned long>(header.size),
                     unsigned(header.rate), header.source_name);
}

} // namespace

std::string pack_file_name(const std::string& argument)
{
    return argument.find('.') == std::string::npos ? argument + ".roz" : argument;
}

void open_pack(const std::string& argument)
{
    program.pack_name = pack_file_name(argument);
    if (!open_pack_file())
        fail("%s が見つかりません.\n", program.pack_name.c_str());
    program.records_listed = 0;
    program.sample_count = 0;
    program.store_used = 0;
    read_pack_header();
}

void list_pack()
{
    SoundRecordHeader header;
    while (read_record_header(header)) {
        print_record_line(header);
        // The line shows what the header claims; data cut short makes the pack broken.
        if (header.size > pack_bytes_left())
            fail_broken_pack(program.pack_size, record_named(header) + ": its data of " + std::to_string(header.size) +
                                                    " bytes is cut short after " + std::to_string(pack_bytes_left()));
        load_sample(header);
        ++program.records_listed;
    }
    close_pack_file();
    if (program.records_listed > sample_table_size && program.output_device != OutputDevice::ListOnly)
        pc98::dos::print("%s", pc98::sjis("ＰＣＭが２５６個を超えたため,２５６番以降は読み込みません.\n"));
}

} // namespace inspector
