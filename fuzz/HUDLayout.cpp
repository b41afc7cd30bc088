// Fuzzes the window layout reader: the input is the text of a layout file, read into a movable, resizable
// window whose page is named "Window".
#include "ScratchFolder.h"

#include "ui/core/UIPage.h"
#include "utils/IniFile.h"
#include "utils/LogSink.h"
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
    SetLogSink(nullptr);
    return 0;
}
