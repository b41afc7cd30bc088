// What the voice-chat client reports to the parts of the game that listen to it (the squad manager).
#pragma once

#include <string>

class VoiceEventListener {
public:
    virtual ~VoiceEventListener() = default;
    // The control reported an error: its code (100..115, else 0) and its text.
    virtual void OnVoiceError(int code, const std::string& text) = 0;
    // This client connected to the voice server, or was disconnected.
    virtual void OnVoiceConnected() = 0;
    virtual void OnVoiceDisconnected() = 0;
    // This client's own voice starts and stops being sent.
    virtual void OnLocalTalkStart() = 0;
    virtual void OnLocalTalkStop() = 0;
    // Another user, by name, connected, disconnected, started or stopped talking.
    virtual void OnRemoteConnected(const std::string& name) = 0;
    virtual void OnRemoteDisconnected(const std::string& name) = 0;
    virtual void OnRemoteTalkStart(const std::string& name) = 0;
    virtual void OnRemoteTalkStop(const std::string& name) = 0;
};
