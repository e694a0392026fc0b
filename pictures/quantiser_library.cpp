#include "pictures/quantiser_library.h"

#include <dlfcn.h>

#include <optional>

namespace pictures {
namespace {

// The library's soname, as the package of its runtime installs it.
constexpr const char* soname = "libimagequant.so.0";

template <class Function>
bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

struct Loaded {
    std::optional<QuantiserLibrary> functions;
    std::string error;
};

Loaded load()
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return {std::nullopt, std::string("the colour quantiser cannot be loaded: ") + dlerror()};
    QuantiserLibrary f{};
    // omp_set_num_threads is found among the library's own dependencies.
    const bool bound = bind(library, "liq_attr_create", f.attr_create) &&
                       bind(library, "liq_attr_destroy", f.attr_destroy) &&
                       bind(library, "liq_set_max_colors", f.set_max_colors) &&
                       bind(library, "liq_set_speed", f.set_speed) &&
                       bind(library, "liq_image_create_rgba", f.image_create_rgba) &&
                       bind(library, "liq_image_destroy", f.image_destroy) &&
                       bind(library, "liq_image_quantize", f.image_quantize) &&
                       bind(library, "liq_write_remapped_image", f.write_remapped_image) &&
                       bind(library, "liq_get_palette", f.get_palette) &&
                       bind(library, "liq_result_destroy", f.result_destroy) &&
                       bind(library, "omp_set_num_threads", f.set_thread_count);
    if (!bound)
        return {std::nullopt, std::string("the colour quantiser lacks a function: ") + soname};
    return {f, ""};  // the library stays loaded for the process
}

} // namespace

const QuantiserLibrary* quantiser_library(std::string& error)
{
    static const Loaded loaded = load();
    if (!loaded.functions)
        error = loaded.error;
    return loaded.functions ? &*loaded.functions : nullptr;
}

} // namespace pictures
