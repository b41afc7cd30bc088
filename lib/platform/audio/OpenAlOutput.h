// The choice of OpenAL Soft's output before its first use, and the output devices that really open.
#pragma once

#include <string>
#include <vector>

namespace platform {

// OpenAL Soft picks its output backend once, when first called, and then fails to open a device on a
// machine without sound rather than falling back. Where neither a sound server nor a playback card exists,
// and the user has not chosen, its null output is chosen before that first call. Its own and the ALSA
// library's complaints on standard error are silenced (ALSOFT_LOGLEVEL still turns OpenAL's on): whether a
// device opened is the caller's to report, in its log. Opening the library (OpenOpenAl) calls this first;
// only the first call does anything.
void PrepareOpenAlOutput();

// The names of the output devices that open now, in OpenAL's order; OpenAL Soft's null output, which plays
// to nowhere, is not one of them. None when OpenAL Soft is not installed.
std::vector<std::string> OpenableOutputDevices();

} // namespace platform
