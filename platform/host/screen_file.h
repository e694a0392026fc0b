// The screen shared between processes: 512 KB of graphics memory and the 256-entry palette in
// one file that every program of a run maps (PC98_SCREEN), so that what the image loader
// draws is what the builder captures.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pc98 {

struct PaletteEntry {
    uint8_t green = 0, red = 0, blue = 0;  // the order of the palette ports AAh, ACh, AEh
};

// The display modes set through port 6Ah, kept in the file so that every process of a run
// (the loader that sets them, the builder that captures) agrees.
struct ScreenMode {
    uint8_t colours_256 = 0;  // 1: 256-colour (packed pixel) graphics
    uint8_t lines_480 = 0;    // 1: 480 lines, 0: 400 lines
};

class ScreenFile {
public:
    static constexpr uint32_t vram_size = 512 * 1024;

    // Maps the file, creating it (all zero) when it does not exist; an empty file is taken too,
    // and a screen file of an earlier run keeps what it holds. Anything else is refused.
    // Throws std::runtime_error with the path and the system's reason when it cannot.
    // `locked`: the file is locked for this run (host::lock_file) before anything of it is
    // touched, and one another run holds is refused with the name of that run.
    enum class Use { shared, locked };
    static std::unique_ptr<ScreenFile> open(const std::string& path, Use use = Use::shared);
    ~ScreenFile();
    ScreenFile(const ScreenFile&) = delete;
    ScreenFile& operator=(const ScreenFile&) = delete;

    uint8_t* vram() { return vram_; }
    // The same as copying into vram() at `offset`, done through the file: the first store to
    // each page of a fresh shared mapping takes a write fault, several times what a buffered
    // write of that page costs, and the mapping shows the bytes at once (one page cache).
    void write_vram(uint32_t offset, const uint8_t* source, uint32_t length);
    PaletteEntry* palette() { return palette_; }  // 256 entries
    // One byte per palette entry, 1 once a program has written the entry since the marks were
    // last cleared. No PC-98 keeps them: the machine does, so that the builder can tell which
    // entries a picture's loader defines.
    uint8_t* palette_writes() { return palette_writes_; }
    ScreenMode* mode() { return mode_; }
    const std::string& path() const { return path_; }

private:
    ScreenFile(std::string path, int fd, void* mapping, size_t size);
    std::string path_;
    int fd_;
    void* mapping_;
    size_t size_;
    uint8_t* vram_;
    PaletteEntry* palette_;
    ScreenMode* mode_;
    uint8_t* palette_writes_;
};

} // namespace pc98
