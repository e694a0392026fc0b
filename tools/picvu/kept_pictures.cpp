#include "tools/picvu/kept_pictures.h"

#include <algorithm>
#include <list>
#include <utility>

namespace picvu {
namespace {

struct Entry {
    pc98::host::FileIdentity file;
    Stage stage;
    KeptPicture kept;
    size_t bytes;
};

// Most recently used first.
std::list<Entry> entries;
size_t total_bytes = 0;

size_t size_of(const pictures::Picture& picture)
{
    return picture.pixels.size() + picture.opaque.size() + picture.palette.size() * sizeof(pictures::Rgb) +
           picture.text.size();
}

} // namespace

const KeptPicture* find_kept(const pc98::host::FileIdentity& file, Stage stage)
{
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const Entry& e) { return e.file == file && e.stage == stage; });
    if (found == entries.end())
        return nullptr;
    entries.splice(entries.begin(), entries, found);
    return &entries.front().kept;
}

void keep(const pc98::host::FileIdentity& file, Stage stage, KeptPicture picture)
{
    size_t bytes = size_of(*picture.picture) + picture.note.size();
    if (bytes > kept_pictures_bytes)
        return;
    while (total_bytes + bytes > kept_pictures_bytes) {
        total_bytes -= entries.back().bytes;
        entries.pop_back();
    }
    entries.push_front({file, stage, std::move(picture), bytes});
    total_bytes += bytes;
}

} // namespace picvu
