// Fuzzes the window layout reader: the input is the text of a layout file, read into a movable, resizable
// window whose page is named "Window", and into the squad list and active items windows, which keep their
// own settings in the file, on pages of the names the HUD gives them.
#include "ScratchFolder.h"

#include "ui/core/UIPage.h"
#include "utils/IniFile.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class FuzzWindow final : public HUDWindow {
public:
    FuzzWindow() { mMovable = mResizable = true; }
};

// Reads the layout into a window of the HUD on a bare page of its name.
template <class Window> void ReadInto(const char* pageName, IniFile& ini)
{
    auto* page = new UIPage;
    page->SetName(pageName);
    page->SetSize({300, 120});
    page->Attach(nullptr);
    {
        Window window;
        window.Attach(page);
        window.ReadLayout(ini);
        window.Detach();
    }
    page->Detach(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static const std::string path = folder.File("layout_ui.lst");
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    HUDWindow::SetArea({0, 0, 800, 600});
    auto* page = new UIPage;
    page->SetName("Window");
    page->SetSize({200, 100});
    {
        FuzzWindow window;
        window.Attach(page);
        IniFile ini(path);
        window.ReadLayout(ini);
    }
    {
        IniFile ini(path);
        ReadInto<HUDSquadList>("SquadList", ini);
        ReadInto<HUDActiveItems>("ActiveItems", ini);
    }
    SetLogSink(nullptr);
    return 0;
}
