// The message-box recorder, over the SDL dialog's hooks.
#include "testkit/MessageBoxRecorder.h"

namespace testkit {

namespace {

// Answers SDL message boxes in place of the dialog: the hooks are static functions, so this
// pointer leads Show to the living recorder, which stores the box and picks the button.
MessageBoxRecorder* g_recorder = nullptr;

platform::MessageBoxIcon IconOf(Uint32 flags)
{
    // Error wins when both flags are set.
    if (flags & SDL_MESSAGEBOX_ERROR)
        return platform::MessageBoxIcon::Error;
    if (flags & SDL_MESSAGEBOX_INFORMATION)
        return platform::MessageBoxIcon::Information;
    return platform::MessageBoxIcon::Warning;
}

} // namespace

MessageBoxRecorder::MessageBoxRecorder(bool answerYes, Display display) : m_answerYes(answerYes)
{
    g_recorder = this;
    // A null second hook leaves the display check to the layer itself.
    m_previous = platform::SetSdlMessageBoxHooks(
        {&MessageBoxRecorder::Show,
         display == Display::Assumed ? &MessageBoxRecorder::DisplayAvailable : nullptr});
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    platform::SetSdlMessageBoxHooks(m_previous);
    g_recorder = nullptr;
}

int MessageBoxRecorder::Show(const SDL_MessageBoxData* data, int* buttonId)
{
    // Without a recorder the call fails as SDL's would, leaving buttonId unset.
    if (!g_recorder)
        return -1;
    // Two buttons count as Yes/No; any other number is answered with OK.
    const bool yesNo = data->numbuttons == 2;
    g_recorder->m_boxes.push_back(RecordedMessageBox{data->title, data->message, IconOf(data->flags), yesNo});
    // The button ids of the dialog: OK 0, Yes 1, No 2.
    *buttonId = yesNo ? (g_recorder->m_answerYes ? 1 : 2) : 0;
    return 0;
}

} // namespace testkit
