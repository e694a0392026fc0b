// The colour quantiser's library and its OpenMP runtime, loaded when a picture is first
// quantised rather than when a program starts: most pictures a loader draws are indexed
// already, and mapping and starting the two took a sixth of a loader's start.
#pragma once
#include <libimagequant.h>

#include <string>

namespace pictures {

struct QuantiserLibrary {
    decltype(&liq_attr_create) attr_create;
    decltype(&liq_attr_destroy) attr_destroy;
    decltype(&liq_set_max_colors) set_max_colors;
    decltype(&liq_set_speed) set_speed;
    decltype(&liq_image_create_rgba) image_create_rgba;
    decltype(&liq_image_destroy) image_destroy;
    decltype(&liq_image_quantize) image_quantize;
    decltype(&liq_write_remapped_image) write_remapped_image;
    decltype(&liq_get_palette) get_palette;
    decltype(&liq_result_destroy) result_destroy;
    void (*set_thread_count)(int);  // the runtime's omp_set_num_threads
};

// The library, loaded on the first call and kept; nullptr when it cannot be loaded, with
// why in `error`.
const QuantiserLibrary* quantiser_library(std::string& error);

} // namespace pictures
