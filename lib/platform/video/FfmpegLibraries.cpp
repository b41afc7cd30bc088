// Opens FFmpeg's libraries by the major versions the client was built against and finds its calls in them.
#include "platform/video/FfmpegLibraries.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

enum class FfmpegLibrary { Util, Codec, Format, Scale };
constexpr int kLibraryCount = 4;

// The run-time names of the libraries whose headers the client was built with.
constexpr const char* kLibraryNames[kLibraryCount] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
};

struct OpenedFfmpeg {
    FfmpegCalls calls;
    bool complete = false;
    std::string why;
};

OpenedFfmpeg OpenLibraries()
{
    OpenedFfmpeg opened;
    void* libraries[kLibraryCount] = {};
    for (int i = 0; i < kLibraryCount; ++i) {
        // Kept open for the life of the process: the calls are used until it ends.
        libraries[i] = dlopen(kLibraryNames[i], RTLD_NOW | RTLD_LOCAL);
        if (!libraries[i]) {
            const char* error = dlerror();
            opened.why = std::string("video is not available: ") + (error ? error : kLibraryNames[i]);
            return opened;
        }
    }
#define VL_FFMPEG_FIND(library, name)                                                                                  \
    opened.calls.name = reinterpret_cast<decltype(&::name)>(dlsym(libraries[int(FfmpegLibrary::library)], #name));                         \
    if (!opened.calls.name) {                                                                                          \
        opened.why = std::string("video is not available: ") + kLibraryNames[int(FfmpegLibrary::library)] + " has no " #name;             \
        return opened;                                                                                                 \
    }
    VL_FFMPEG_CALLS(VL_FFMPEG_FIND)
#undef VL_FFMPEG_FIND
    opened.calls.av_log_set_level(AV_LOG_QUIET);
    opened.complete = true;
    return opened;
}

} // namespace

const FfmpegCalls* OpenFfmpeg(std::string& why)
{
    static std::once_flag once;
    static OpenedFfmpeg opened;
    std::call_once(once, [] { opened = OpenLibraries(); });
    if (!opened.complete) {
        why = opened.why;
        return nullptr;
    }
    return &opened.calls;
}

} // namespace platform
