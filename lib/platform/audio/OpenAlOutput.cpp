// OpenAL Soft's output choice and the device probe.
#include "platform/audio/OpenAlOutput.h"

#include "platform/audio/OpenAlLibrary.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The name OpenAL Soft gives its null output.
constexpr const char* kNullOutput = "No Output";

bool PathExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool HasSoundServer()
{
    if (std::getenv("PULSE_SERVER") != nullptr)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string base = runtime != nullptr ? runtime : "/run/user/" + std::to_string(::getuid());
    return PathExists(base + "/pulse/native") || PathExists(base + "/pipewire-0");
}

bool HasPlaybackCard()
{
    glob_t found{};
    const bool any = ::glob("/dev/snd/pcmC*D*p", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    ::globfree(&found);
    return any;
}

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

// OpenAL Soft opens the ALSA library at run time; opened here first, the one copy both share reports its
// errors to a handler that drops them. Nothing when the library is not installed.
void SilenceAlsa()
{
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
    // The library stays loaded for the process, as OpenAL keeps it.
}

} // namespace

void PrepareOpenAlOutput()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (std::getenv("ALSOFT_DRIVERS") == nullptr && !HasSoundServer() && !HasPlaybackCard())
        ::setenv("ALSOFT_DRIVERS", "null", 0);
    SilenceAlsa();
}

std::vector<std::string> OpenableOutputDevices()
{
    std::string why;
    const OpenAlCalls* al = OpenOpenAl(why);
    if (al == nullptr)
        return {};
    const bool all = al->alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const char* list = al->alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    std::vector<std::string> names;
    for (const char* p = list; p != nullptr && *p != '\0'; p += std::strlen(p) + 1)
        if (std::strcmp(p, kNullOutput) != 0)
            names.emplace_back(p);
    std::vector<std::string> open;
    for (const std::string& name : names)
        if (ALCdevice* device = al->alcOpenDevice(name.c_str())) {
            al->alcCloseDevice(device);
            open.push_back(name);
        }
    return open;
}

} // namespace platform
