// Records the message boxes the program shows, as the dialogs they would be on a display, without showing
// any.
#pragma once

#include "platform/sys/MessageBox.h"
#include "platform/sys/SdlMessageBox.h"

#include <string>
#include <vector>

namespace testkit {

struct RecordedMessageBox {
    std::string title;
    std::string text;
    platform::MessageBoxIcon icon = platform::MessageBoxIcon::Warning;
    bool yesNo = false;
};

// While it lives, every message box goes to the recorder as if a display were up (the dialog's OK, or the
// `answerYes` choice, comes back at once); the previous dialog hooks return when it goes. One at a time.
class MessageBoxRecorder {
public:
    // Whether every box counts as shown on a display, or only those the layer's own display check lets
    // through (SDL's video, DISPLAY or WAYLAND_DISPLAY, platform::SetDialogDisplay).
    enum class Display { Assumed, Checked };

    explicit MessageBoxRecorder(bool answerYes = false, Display display = Display::Assumed);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedMessageBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

private:
    static int Show(const SDL_MessageBoxData* data, int* buttonId);
    static bool DisplayAvailable() { return true; }

    platform::SdlMessageBoxHooks m_previous;
    std::vector<RecordedMessageBox> m_boxes;
    bool m_answerYes;
};

} // namespace testkit
