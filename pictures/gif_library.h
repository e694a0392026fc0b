// giflib's decoder, loaded when a GIF is first read (library_on_demand.h).
#pragma once
#include <gif_lib.h>

#include <string>

namespace pictures {

struct GifLibrary {
    decltype(&DGifOpen) open;
    decltype(&DGifGetRecordType) get_record_type;
    decltype(&DGifGetImageDesc) get_image_desc;
    decltype(&DGifGetLine) get_line;
    decltype(&DGifGetExtension) get_extension;
    decltype(&DGifGetExtensionNext) get_extension_next;
    decltype(&DGifExtensionToGCB) extension_to_gcb;
    decltype(&DGifCloseFile) close;
    decltype(&GifErrorString) error_string;
};

// The decoder, loaded on the first call and kept; nullptr when it cannot be loaded, with why
// in `error`.
const GifLibrary* gif_library(std::string& error);

} // namespace pictures
