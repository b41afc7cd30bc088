// The user's login name from the password database, else from the controlling terminal's login record.
#include "platform/sys/User.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string LoginName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    char name[256];
    if (getlogin_r(name, sizeof(name)) == 0)
        return name;
    return std::string();
}

} // namespace platform
