// The voice-chat client, as the game controller makes it and the voice-transmit key drives it.
#pragma once

class VoiceClient {
public:
    virtual ~VoiceClient() = default;
    // Starts with the main window; false when voice chat is not available.
    virtual bool Initialize(void* windowHandle) = 0;
    virtual void StartTransmitting() = 0;
    virtual void StopTransmitting() = 0;
    virtual void Shutdown() = 0;
};
