// Empty, formatted images: a 1 MB 2HD floppy (1024-byte sectors, 8 a track, 77 cylinders,
// 2 heads, FAT12) as FDI, HDM or D88, and a hard disk of a given size as HDI or NHD with one
// MS-DOS partition from cylinder 1 to the last (512-byte sectors, 17 a track, 8 heads).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc98::disk {

enum class ImageKind { fdi, hdm, d88, hdi, nhd };

std::optional<ImageKind> image_kind_of(const std::string& name);   // "fdi", "HDI", ...
bool is_hard_disk(ImageKind kind);

// `megabytes` only for hard disks (5 to 2000 MB, rounded up to whole cylinders).
std::vector<uint8_t> make_image(ImageKind kind, uint32_t megabytes = 0);

// Writes the image to a new file, refusing to replace one, its blocks of zeros left as holes;
// throws DiskError.
void create_image_file(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace pc98::disk
