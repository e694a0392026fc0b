#include "pictures/library_on_demand.h"

#include <dlfcn.h>

namespace pictures {

LibraryOnDemand::LibraryOnDemand(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (!handle_)
        error_ = dlerror();
}

void* LibraryOnDemand::symbol(const char* name)
{
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, name);
    if (!found && error_.empty())
        error_ = std::string(name) + " is missing from the library";
    return found;
}

} // namespace pictures
