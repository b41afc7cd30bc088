// OpenAL Soft, opened when the first sound output is asked for: the calls the sound layer makes of it.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace platform {

// Linked at start, OpenAL Soft would be mapped into every process of the client, and a run that plays no
// sound (the program's "-headless") would carry it for nothing; it is opened on first use instead.
#define VL_OPENAL_CALLS(X)                                                                                   \
    X(alBufferData)                                                                                          \
    X(alDeleteBuffers)                                                                                       \
    X(alDeleteSources)                                                                                       \
    X(alDistanceModel)                                                                                       \
    X(alGenBuffers)                                                                                          \
    X(alGenSources)                                                                                          \
    X(alGetError)                                                                                            \
    X(alGetSourcei)                                                                                          \
    X(alListener3f)                                                                                          \
    X(alListenerfv)                                                                                          \
    X(alSource3f)                                                                                            \
    X(alSourcePlay)                                                                                          \
    X(alSourceQueueBuffers)                                                                                  \
    X(alSourceStop)                                                                                          \
    X(alSourceUnqueueBuffers)                                                                                \
    X(alSourcef)                                                                                             \
    X(alSourcei)                                                                                             \
    X(alcCloseDevice)                                                                                        \
    X(alcCreateContext)                                                                                      \
    X(alcDestroyContext)                                                                                     \
    X(alcGetIntegerv)                                                                                        \
    X(alcGetProcAddress)                                                                                     \
    X(alcGetString)                                                                                          \
    X(alcIsExtensionPresent)                                                                                 \
    X(alcMakeContextCurrent)                                                                                 \
    X(alcOpenDevice)

// The calls, named as the library names them.
struct OpenAlCalls {
#define VL_OPENAL_DECLARE(name) decltype(&::name) name = nullptr;
    VL_OPENAL_CALLS(VL_OPENAL_DECLARE)
#undef VL_OPENAL_DECLARE
};

// The calls once the library is open and every call found: the first call chooses OpenAL's output (see
// PrepareOpenAlOutput) and opens the library, once per process. Null, with the reason in why, when the
// library or a call is missing.
const OpenAlCalls* OpenOpenAl(std::string& why);

} // namespace platform
