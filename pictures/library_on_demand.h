// A shared library opened when a program first needs it rather than when it starts: every
// library a program links is mapped, bound and started before main, and a loader drawing an
// indexed PNG needs neither the colour quantiser (with its OpenMP runtime) nor giflib. The
// library stays open for the process.
#pragma once
#include <optional>
#include <string>

namespace pictures {

class LibraryOnDemand {
public:
    explicit LibraryOnDemand(const char* soname);

    // Sets `function` to the library's function `name`, found in the library or its own
    // dependencies; false when the library or the function is missing, error() saying which.
    template <class Function>
    bool bind(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }
    const std::string& error() const { return error_; }

private:
    void* symbol(const char* name);
    void* handle_;
    std::string error_;
};

// The functions `load` binds, loaded on the first call and kept for the process; nullptr when
// they cannot be, with why in `error`.
template <class Functions, std::optional<Functions> (*load)(std::string& error)>
const Functions* load_once(std::string& error)
{
    static std::string load_error;
    static const std::optional<Functions> loaded = load(load_error);
    if (!loaded)
        error = load_error;
    return loaded ? &*loaded : nullptr;
}

} // namespace pictures
