// The UI's interface sounds, played as 2D samples.
#pragma once

#include "ui/core/UISoundCanvas.h"

class Audio;

// Installed in the UI manager by the UI controller.
class GameSoundCanvas : public UISoundCanvas {
public:
    // Without an audio object the process-wide one is used (started on first use).
    explicit GameSoundCanvas(Audio* audio = nullptr) : m_audio(audio) {}

    // Plays the sample of that name once; an unknown name plays nothing.
    void PlaySound(std::string_view name) override;

private:
    Audio* m_audio;
};
