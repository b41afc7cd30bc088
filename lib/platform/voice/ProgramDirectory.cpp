// The program's directory from the process's own executable link.
#include "platform/voice/ProgramDirectory.h"

#include <unistd.h>
#include <vector>

namespace platform::voice {

// Reads the link the system keeps to the running executable and cuts off the last path component.
std::string ProgramDirectory()
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink shortens a long path without reporting an error, so a completely filled buffer
    // counts as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return std::string();
    std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

} // namespace platform::voice
