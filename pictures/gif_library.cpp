#include "pictures/gif_library.h"

#include "pictures/library_on_demand.h"

namespace pictures {
namespace {

// The soname of giflib's runtime package, which the package names among its dependencies
// (dpkg-shlibdeps cannot see a library opened on demand).
constexpr const char* soname = "libgif.so.7";

std::optional<GifLibrary> load(std::string& error)
{
    LibraryOnDemand library(soname);
    GifLibrary f{};
    if (library.bind("DGifOpen", f.open) && library.bind("DGifGetRecordType", f.get_record_type) &&
        library.bind("DGifGetImageDesc", f.get_image_desc) && library.bind("DGifGetLine", f.get_line) &&
        library.bind("DGifGetExtension", f.get_extension) &&
        library.bind("DGifGetExtensionNext", f.get_extension_next) &&
        library.bind("DGifExtensionToGCB", f.extension_to_gcb) && library.bind("DGifCloseFile", f.close) &&
        library.bind("GifErrorString", f.error_string))
        return f;
    error = "the GIF decoder cannot be loaded: " + library.error();
    return std::nullopt;
}

} // namespace

const GifLibrary* gif_library(std::string& error) { return load_once<GifLibrary, load>(error); }

} // namespace pictures
