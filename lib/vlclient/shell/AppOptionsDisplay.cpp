// The option store's display service over the application window.
#include "vlclient/shell/AppOptionsDisplay.h"

#include "platform/sys/Debugger.h"
#include "vlclient/shell/App.h"

// Passes a display mode change from the option store to the window, dropping a width or height of
// zero or less, since the cast to unsigned would turn -1 into 4294967295.
void AppOptionsDisplay::ChangeDisplayMode(int32_t width, int32_t height, bool windowed, int32_t backBuffers)
{
    if (width <= 0 || height <= 0) {
        platform::OutputToDebugger("Display mode with a size that is not positive ignored.\n");
        return;
    }
    // Two back buffers stay two; every other count becomes one.
    m_app.ChangeDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), windowed,
                            backBuffers == 2 ? 2 : 1);
}

void AppOptionsDisplay::UpdateScreenSize()
{
    if (m_updateScreenSize)
        m_updateScreenSize();
}
