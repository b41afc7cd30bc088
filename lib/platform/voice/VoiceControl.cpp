// Opening the voice-chat control: this platform has no voice backend.
#include "platform/voice/VoiceControl.h"

namespace platform::voice {

std::unique_ptr<Control> OpenControl(NativeWindow /*window*/, std::string& whyNot)
{
    whyNot = "unavailable";
    return nullptr;
}

} // namespace platform::voice
