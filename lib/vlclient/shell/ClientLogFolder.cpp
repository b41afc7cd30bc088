// The client's log folder.
#include "vlclient/shell/ClientLogFolder.h"

#include <cstdlib>

// Takes the first variable that holds an absolute path; an unset, empty or relative value falls
// through to the next choice.
std::string ClientLogFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/vorlane/logs";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/vorlane/logs";
    return "logs";
}
