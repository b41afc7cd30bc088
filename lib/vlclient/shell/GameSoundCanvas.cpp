// Interface sounds through the 2D sample player.
#include "vlclient/shell/GameSoundCanvas.h"

#include "utils/InternedName.h"
#include "vlclient/shell/Audio.h"

#include <string>

// Plays a named sample through the given Audio or the process-wide one, copying the name because a
// string_view need not be null-terminated.
void GameSoundCanvas::PlaySound(std::string_view name)
{
    Audio* audio = m_audio != nullptr ? m_audio : Audio::Instance();
    if (audio == nullptr)
        return;
    const std::string text(name);
    audio->Play2D(InternedName(text.c_str()), 1);
}
