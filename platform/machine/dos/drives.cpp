#include "platform/machine/dos/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/disk/fat/dos_name.h"

namespace pc98::dos {
namespace {

constexpr const char* held_variable = "PC98_DRIVES_HELD";

bool is_folder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char* here = getcwd(nullptr, 0);
    std::string full = std::string(here ? here : ".") + "/" + path;
    std::free(here);
    return full;
}

// The images the parent run holds: "PID:PATH" entries, one a line.
bool held_by_parent(const std::string& image)
{
    const char* held = std::getenv(held_variable);
    if (!held)
        return false;
    std::istringstream lines(held);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && line.substr(0, colon) == std::to_string(getppid()) &&
            line.substr(colon + 1) == image)
            return true;
    }
    return false;
}

// "\PIC\..\A.PNG" as "\A.PNG": the components from the drive's root, never above it.
std::string from_root(std::string_view path)
{
    std::vector<std::string> kept;
    for (const std::string& part : disk::split_dos_path(path)) {
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else {
            kept.push_back(part);
        }
    }
    std::string joined;
    for (const std::string& part : kept)
        joined += "\\" + part;
    return joined;
}

} // namespace

Drives::Drives()
{
    for (int i = 0; i < 26; ++i) {
        const std::string name = std::string("PC98_DRIVE_") + char('A' + i);
        const char* value = std::getenv(name.c_str());
        if (!value || !*value)
            continue;
        Drive& drive = drives_[size_t(i)];
        if (is_folder(value)) {
            drive.folder = absolute(value);
            continue;
        }
        const disk::ImageName image = disk::parse_image_name(value);
        drive.image = absolute(image.path);
        drive.partition = image.partition;
        drive.held_by_parent = held_by_parent(drive.image);
    }
}

Drives::~Drives() = default;

DrivePath Drives::locate(std::string_view dos_path) const
{
    const bool has_drive = dos_path.size() >= 2 && dos_path[1] == ':' &&
                           ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') || (dos_path[0] >= 'a' && dos_path[0] <= 'z'));
    if (!has_drive)
        return {DrivePath::Kind::host, std::string(dos_path), 0, "", ""};
    const char letter = char(dos_path[0] & ~0x20);
    const Drive& drive = drives_[size_t(letter - 'A')];
    const std::string_view rest = dos_path.substr(2);
    if (!drive.folder.empty()) {
        const std::string inside = from_root(rest);
        return {DrivePath::Kind::host, drive.folder + (inside.empty() ? "" : inside), 0, "", ""};
    }
    if (!drive.image.empty())
        return {DrivePath::Kind::volume, "", letter, from_root(rest), ""};
    if (letter == 'A')
        return {DrivePath::Kind::host, std::string(rest), 0, "", ""};  // the working folder
    // A name with a colon that starts no path from a root ("s:1.mak") is a host file's, as
    // it always was; a path from the root of a letter no variable gives is on no drive.
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/'))
        return {DrivePath::Kind::host, std::string(dos_path), 0, "", ""};
    return {DrivePath::Kind::not_ready, "", letter, "",
            std::string("drive ") + letter + ": is not given (PC98_DRIVE_" + letter + ")"};
}

disk::FatVolume& Drives::volume(char letter, bool for_writing)
{
    Drive& drive = drives_[size_t(letter - 'A')];
    if (for_writing && drive.held_by_parent)
        throw disk::DiskError(drive.image + ": written by the run that started this one; read only here",
                              disk::DosFault::access_denied);
    if (drive.volume && (drive.writable || !for_writing))
        return *drive.volume;
    // Drives that name one image share it (its partitions, or one twice): one lock, one copy.
    std::shared_ptr<disk::DiskImage> image;
    bool writable = false;
    for (const Drive& other : drives_)
        if (other.opened && other.image == drive.image) {
            image = other.opened;
            writable = other.writable;
        }
    if (!image || (for_writing && !writable)) {
        // Reading takes no writer's lock; writing takes it and reads the image afresh, once
        // the reading one is closed.
        image.reset();
        for (Drive& other : drives_)
            if (other.image == drive.image) {
                other.opened.reset();
                other.volume = nullptr;
                other.writable = false;
            }
        auto note = [](const std::string& text) { std::fprintf(stderr, "pc98: %s\n", text.c_str()); };
        const auto access = drive.held_by_parent ? disk::Access::read_without_lock
                            : for_writing        ? disk::Access::write
                                                 : disk::Access::read;
        image = std::make_shared<disk::DiskImage>(drive.image, access, note);
        writable = for_writing;
    }
    drive.volume = &image->volume(drive.partition);
    drive.opened = std::move(image);
    drive.writable = writable;
    return *drive.volume;
}

std::string Drives::image_path(char letter) const { return drives_[size_t(letter - 'A')].image; }

bool Drives::same_volume(char letter, char other) const
{
    const Drive &a = drives_[size_t(letter - 'A')], &b = drives_[size_t(other - 'A')];
    return a.image == b.image && a.partition == b.partition;
}

// The images held for writing, each once.
std::vector<disk::DiskImage*> Drives::written_images() const
{
    std::vector<disk::DiskImage*> images;
    for (const Drive& drive : drives_)
        if (drive.opened && drive.writable && std::find(images.begin(), images.end(), drive.opened.get()) == images.end())
            images.push_back(drive.opened.get());
    return images;
}

void Drives::commit()
{
    for (disk::DiskImage* image : written_images())
        image->commit();
}

std::string Drives::held_for_child() const
{
    std::string held;
    for (disk::DiskImage* image : written_images())
        held += std::to_string(getpid()) + ":" + image->path() + "\n";
    return held;
}

} // namespace pc98::dos
