// A damaged window layout file read by every window of the running program's HUD, online in the world: the
// input is the file the player's earlier run saved ("<configuration>_ui.lst" beside the program), which each
// window reads again as it does when it is attached, on its page of the shipped HUD (its place, size, opacity
// and the settings it keeps there: the alarm's time and message, the radar's ranges and size, the chat
// window's size modes, the squad list's and active items' columns); then a frame draws the HUD so laid out.
#include "ProgramInWorld.h"

#include "utils/StartupDirectory.h"
#include "ui/core/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The layout file of the player's configuration; empty when the configuration has no name.
std::string LayoutFile()
{
    UserOptions* options = UserOptions::Instance();
    const UIString name = options != nullptr ? options->ConfigurationName() : UIString();
    if (name.empty() || UserOptions::CheckConfigurationName(name) != nullptr)
        return {};
    return StartupDirectory::PathOf(UIWideToNarrow(name) + "_ui.lst");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProgramInWorld* program = new ProgramInWorld; // kept for the whole run
    const bool inWorld = program->Play(
        [&](int) {
            const std::string path = LayoutFile();
            if (path.empty())
                __builtin_trap(); // the program keeps no layout: nothing would read the input
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(data), std::streamsize(size));
            // A window's reading may attach or detach another: the list is taken first.
            const std::vector<HUDWindow*> windows = HUDWindow::Windows();
            for (HUDWindow* window : windows)
                if (std::find(HUDWindow::Windows().begin(), HUDWindow::Windows().end(), window) !=
                    HUDWindow::Windows().end())
                    window->LoadLayout();
            return false;
        },
        1);
    if (!inWorld)
        __builtin_trap(); // the layout left the program where the player cannot come back into the world
    return 0;
}
