// Where the client's log files go: the user's state directory, as the freedesktop base directories say.
#pragma once

#include <string>

// "vorlane/logs" under $XDG_STATE_HOME, else under ~/.local/state; "logs" in the working directory when
// neither is known.
std::string ClientLogFolder();
