#include "tools/pc98disk/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/disk/disk_image.h"
#include "platform/disk/new_image.h"
#include "platform/host/host_names.h"
#include "platform/host/mapped_input.h"
#include "platform/host/output_file.h"

namespace pc98disk {
namespace {

using namespace pc98::disk;

void need(const Operands& operands, size_t least, size_t most, const char* synopsis)
{
    if (operands.size() < least || operands.size() > most)
        throw UsageError(std::string("usage: pc98disk ") + synopsis);
}

pc98::disk::Notes notes_to(std::ostream& err)
{
    return [&err](const std::string& note) { err << "pc98disk: note: " << note << '\n'; };
}

// A DOS path typed on the host (UTF-8) as the volume spells it (Shift-JIS).
std::string dos_path(const std::string& typed)
{
    if (auto sjis = pc98::host::utf8_to_sjis(typed))
        return *sjis;
    throw DiskError("\"" + typed + "\": a name Shift-JIS cannot spell");
}

std::string shown(const std::string& dos) { return pc98::host::host_name_of(dos); }

std::string date_text(DosTime when)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", 1980 + (when.date >> 9), when.date >> 5 & 15,
                  when.date & 31, when.time >> 11, when.time >> 5 & 63);
    return text;
}

std::string size_text(uint64_t bytes)
{
    std::ostringstream text;
    if (bytes >= 10u << 20)
        text << bytes / (1 << 20) << " MB";
    else if (bytes >= 10u << 10)
        text << bytes / (1 << 10) << " KB";
    else
        text << bytes << " bytes";
    return text.str();
}

// Mapped, not read: its bytes are copied once, into the image.
struct HostFile : pc98::host::MappedInput {
    explicit HostFile(const std::string& path) : MappedInput(path, 0xFFFFFFFFu, "a file for a FAT volume")
    {
        if (!error().empty())
            throw DiskError(path + ": " + error());
    }
};

// The last component of a path, after "/" (host) or "\" and "/" (DOS).
std::string base_name(const std::string& path, bool dos)
{
    if (dos) {
        const auto parts = split_dos_path(path);
        return parts.empty() ? "" : parts.back();
    }
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Written beside the target and renamed, so that a failed run leaves no half file.
void write_host_file(const std::string& path, const std::vector<uint8_t>& bytes, DosTime written)
{
    const std::string temporary = path + ".pc98disk-part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush())
            throw DiskError(path + ": cannot write: " + std::strerror(errno));
    }
    const struct timeval times[2] = {{unix_seconds_of(written), 0}, {unix_seconds_of(written), 0}};
    utimes(temporary.c_str(), times);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        throw DiskError(path + ": cannot write: " + reason);
    }
}

void show_volume(FatVolume& volume, std::ostream& out)
{
    const FatLayout& f = volume.layout();
    out << "  file system: FAT" << f.fat_bits << ", " << f.sector_size << "-byte sectors, " << f.cluster_bytes
        << "-byte clusters, " << f.cluster_count << " clusters";
    if (!f.label.empty())
        out << ", label " << shown(f.label);
    out << "\n  free: " << volume.free_bytes() << " of " << volume.data_bytes() << " bytes ("
        << size_text(volume.free_bytes()) << ")\n";
    const auto problems = volume.problems();
    out << "  consistent: " << (problems.empty() ? "yes" : "no") << '\n';
    for (const std::string& problem : problems)
        out << "    " << shown(problem) << '\n';
}

// One change for each PATH operand after IMAGE, all reaching the image together.
void change_each_path(const Operands& operands, std::ostream& err,
                      const std::function<void(FatVolume&, const std::string&)>& change)
{
    const ImageName name = parse_image_name(operands[0]);
    DiskImage image(name.path, Access::write, notes_to(err));
    FatVolume& volume = image.volume(name.partition);
    for (size_t i = 1; i < operands.size(); ++i)
        change(volume, dos_path(operands[i]));
    image.commit();
}

} // namespace

void show_info(const Operands& operands, std::ostream& out, std::ostream& err)
{
    need(operands, 1, 1, "info IMAGE");
    DiskImage image(operands[0], Access::read);
    const Container& c = image.container();
    const Geometry& g = c.geometry;
    out << image.path() << ": " << c.format << ", " << (c.medium == Medium::hard_disk ? "hard disk" : "floppy")
        << ", " << c.sectors.size() << " bytes (" << size_text(c.sectors.size()) << ")"
        << (c.write_protected ? ", write-protected" : "") << '\n';
    out << "geometry: " << g.cylinders << " cylinders, " << g.heads << " heads, " << g.sectors
        << " sectors a track, " << g.sector_size << " bytes a sector\n";
    auto show = [&](std::optional<int> partition) {
        try {
            show_volume(image.volume(partition), out);
        } catch (const DiskError& error) {
            out << "  no FAT volume: " << error.what() << '\n';
        }
    };
    if (c.medium == Medium::floppy) {
        out << "volume:\n";
        show(std::nullopt);
        return;
    }
    if (image.partitions().empty())
        out << "no partitions\n";
    for (const Partition& p : image.partitions()) {
        out << "partition " << p.index << ": \"" << shown(p.name) << "\", " << std::hex << std::uppercase
            << std::setfill('0') << "mid " << std::setw(2) << int(p.mid) << "h, sid " << std::setw(2) << int(p.sid)
            << "h" << std::dec << std::setfill(' ') << (p.is_dos() ? " (MS-DOS)" : "") << ", from byte "
            << p.first_byte << " of the disk";
        // The file's own offset is what a reader of plain volumes is given (mdir -i IMAGE@@OFFSET).
        if (const auto in_file = c.sectors.file_offset_of(p.first_byte, p.byte_count))
            out << " (" << *in_file << " of the file)";
        out << ", " << p.byte_count << " bytes (" << size_text(p.byte_count) << ")\n";
        if (p.is_dos())
            show(p.index);
    }
    (void)err;
}

void list_folder(const Operands& operands, std::ostream& out, std::ostream& err)
{
    need(operands, 1, 2, "ls IMAGE[:N] [PATH]");
    const ImageName name = parse_image_name(operands[0]);
    DiskImage image(name.path, Access::read, notes_to(err));
    FatVolume& volume = image.volume(name.partition);
    const std::string folder = operands.size() > 1 ? dos_path(operands[1]) : "";
    for (const FileInfo& file : volume.list(folder)) {
        // Padded by the name's Shift-JIS bytes, the columns it takes on a PC-98 and a terminal.
        out << shown(file.name) << std::string(file.name.size() < 12 ? 12 - file.name.size() : 0, ' ') << ' '
            << std::setw(10)
            << (file.is_folder() ? std::string("<DIR>") : std::to_string(file.size)) << "  "
            << date_text(file.written) << '\n';
    }
    out << volume.free_bytes() << " bytes free\n";
}

void get_file(const Operands& operands, std::ostream& out, std::ostream& err)
{
    need(operands, 2, 3, "get IMAGE[:N] PATH [HOSTFILE]");
    const ImageName name = parse_image_name(operands[0]);
    DiskImage image(name.path, Access::read, notes_to(err));
    FatVolume& volume = image.volume(name.partition);
    const std::string path = dos_path(operands[1]);
    const auto data = volume.read_file(path);
    const std::string own_name = shown(base_name(path, true));
    std::string host = operands.size() > 2 ? operands[2] : own_name;
    if (host == "-") {
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return;
    }
    struct stat target{};
    if (operands.size() > 2 && stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        host += (host.back() == '/' ? "" : "/") + own_name;  // into the folder, as cp does
    if (pc98::host::same_file(host, name.path))
        throw DiskError(host + ": is the image itself, which is not written over");
    write_host_file(host, data, volume.find(path)->written);
}

void put_file(const Operands& operands, std::ostream&, std::ostream& err)
{
    need(operands, 2, 3, "put IMAGE[:N] HOSTFILE [PATH]");
    const ImageName name = parse_image_name(operands[0]);
    const std::string host = operands[1];
    const HostFile data(host);
    struct stat status{};
    stat(host.c_str(), &status);
    DiskImage image(name.path, Access::write, notes_to(err));
    FatVolume& volume = image.volume(name.partition);
    std::string path = operands.size() > 2 ? dos_path(operands[2]) : "";
    const auto there = volume.find(path);
    if (path.empty() || path.back() == '\\' || path.back() == '/' || (there && there->is_folder()))
        path += "\\" + dos_path(base_name(host, false));
    volume.write_file(path, data.bytes(), dos_time_of(status.st_mtime));
    image.commit();
}

void remove_entries(const Operands& operands, std::ostream&, std::ostream& err)
{
    need(operands, 2, size_t(-1), "rm IMAGE[:N] PATH...");
    change_each_path(operands, err, [](FatVolume& volume, const std::string& path) { volume.remove(path); });
}

void make_folders(const Operands& operands, std::ostream&, std::ostream& err)
{
    need(operands, 2, size_t(-1), "mkdir IMAGE[:N] PATH...");
    const DosTime now = dos_time_of(time(nullptr));
    change_each_path(operands, err, [&](FatVolume& volume, const std::string& path) { volume.make_folder(path, now); });
}

void new_image(const Operands& operands, std::ostream&, std::ostream&)
{
    need(operands, 2, 3, "new KIND FILE [MEGABYTES]");
    const auto kind = image_kind_of(operands[0]);
    if (!kind)
        throw UsageError("unknown kind " + operands[0] + " (fdi, hdm, d88, hdi or nhd)");
    uint32_t megabytes = 0;
    if (is_hard_disk(*kind)) {
        if (operands.size() != 3)
            throw UsageError("a hard disk image needs its size in megabytes");
        std::string size = operands[2];
        if (!size.empty() && (size.back() == 'M' || size.back() == 'm'))
            size.pop_back();
        if (size.empty() || size.size() > 5 || size.find_first_not_of("0123456789") != std::string::npos)
            throw UsageError("size " + operands[2] + " is not a number of megabytes");
        megabytes = uint32_t(std::stoul(size));
    } else if (operands.size() == 3) {
        throw UsageError("a floppy image has no size to give");
    }
    create_image_file(operands[1], make_image(*kind, megabytes));
}

} // namespace pc98disk
