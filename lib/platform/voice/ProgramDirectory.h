// The directory the running program's executable lies in.
#pragma once

#include <string>

namespace platform::voice {

// The absolute directory of the executable (without a trailing '/'); empty when it can't be read.
std::string ProgramDirectory();

} // namespace platform::voice
