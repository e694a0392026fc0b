#include "pictures/quantiser_library.h"

#include "pictures/library_on_demand.h"

namespace pictures {
namespace {

// The soname of the quantiser's runtime package, which the package names among its dependencies
// (dpkg-shlibdeps cannot see a library opened on demand).
constexpr const char* soname = "libimagequant.so.0";

std::optional<QuantiserLibrary> load(std::string& error)
{
    LibraryOnDemand library(soname);
    QuantiserLibrary f{};
    // omp_set_num_threads is found among the library's own dependencies.
    if (library.bind("liq_attr_create", f.attr_create) && library.bind("liq_attr_destroy", f.attr_destroy) &&
        library.bind("liq_set_max_colors", f.set_max_colors) && library.bind("liq_set_speed", f.set_speed) &&
        library.bind("liq_image_create_rgba", f.image_create_rgba) &&
        library.bind("liq_image_destroy", f.image_destroy) && library.bind("liq_image_quantize", f.image_quantize) &&
        library.bind("liq_write_remapped_image", f.write_remapped_image) &&
        library.bind("liq_get_palette", f.get_palette) && library.bind("liq_result_destroy", f.result_destroy) &&
        library.bind("omp_set_num_threads", f.set_thread_count))
        return f;
    error = "the colour quantiser cannot be loaded: " + library.error();
    return std::nullopt;
}

} // namespace

const QuantiserLibrary* quantiser_library(std::string& error) { return load_once<QuantiserLibrary, load>(error); }

} // namespace pictures
