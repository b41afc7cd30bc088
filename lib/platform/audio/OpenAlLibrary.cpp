// Opens OpenAL Soft by the major version the client was built against and finds its calls in it.
#include "platform/audio/OpenAlLibrary.h"

#include "platform/audio/OpenAlOutput.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

constexpr const char* kLibraryName = "libopenal.so.1";

struct OpenedOpenAl {
    OpenAlCalls calls;
    bool complete = false;
    std::string why;
};

OpenedOpenAl OpenLibrary()
{
    OpenedOpenAl opened;
    // OpenAL Soft reads its settings at its first call: they are made before it is even loaded.
    PrepareOpenAlOutput();
    // Kept open for the life of the process: its clean-up at exit closes what is still open.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        opened.why = std::string("sound output is not available: ") + (error ? error : kLibraryName);
        return opened;
    }
#define VL_OPENAL_FIND(name)                                                                                 \
    opened.calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                          \
    if (opened.calls.name == nullptr) {                                                                      \
        opened.why = std::string("sound output is not available: ") + kLibraryName + " has no " #name;       \
        return opened;                                                                                       \
    }
    VL_OPENAL_CALLS(VL_OPENAL_FIND)
#undef VL_OPENAL_FIND
    opened.complete = true;
    return opened;
}

} // namespace

const OpenAlCalls* OpenOpenAl(std::string& why)
{
    static std::once_flag once;
    static OpenedOpenAl opened;
    std::call_once(once, [] { opened = OpenLibrary(); });
    if (!opened.complete) {
        why = opened.why;
        return nullptr;
    }
    return &opened.calls;
}

} // namespace platform
