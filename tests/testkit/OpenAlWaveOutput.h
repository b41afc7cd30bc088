// OpenAL Soft's wave-file output for tests that play through the real OpenAL layer.
#pragma once

#include <string>

namespace testkit {

// OpenAL Soft reads its settings once per process, at its first call: every OpenAL test of a process plays
// into this one file (16-bit stereo at 22,050 Hz), chosen here before that call. The file is written in
// real time while a device is open and complete once it is closed; it is removed when the process ends.
const std::string& OpenAlWaveOutputPath();

} // namespace testkit
