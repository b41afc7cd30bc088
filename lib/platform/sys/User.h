// The name of the user the process runs as.
#pragma once

#include <string>

namespace platform {

// The login name of the process's user; empty when it can't be had.
std::string LoginName();

} // namespace platform
