// The voice-chat control: capture, coding, sending and playing of voice through a voice server, driven by
// numbered operations that each answer ok or failed, with its events delivered to one sink.
#pragma once

#include <memory>
#include <string>

namespace platform::voice {

// The program's window as the control takes it (the SDL window, or null).
using NativeWindow = void*;

enum class Status { Ok, Failed };

// What the control reports; called on the main thread from Control::PumpEvents. Texts are the control's own
// (16-bit units) and valid only during the call.
class EventSink {
public:
    virtual void OnError(int unused, int code, const std::u16string& text) = 0;
    virtual void OnUserConnected(int userId, const std::u16string& name) = 0;
    virtual void OnUserDisconnected(int userId, const std::u16string& name) = 0;
    virtual void OnTalkStart(int userId, const std::u16string& name) = 0;
    virtual void OnTalkStop(int userId, const std::u16string& name) = 0;

protected:
    ~EventSink() = default;
};

// One opened control. Every operation answers Failed when the control refuses it; out values are then left
// as they were.
class Control {
public:
    virtual ~Control() = default;

    // The sink the events go to; null stops their delivery.
    virtual void SetEventSink(EventSink* sink) = 0;
    // Delivers the events that arrived since the last call.
    virtual void PumpEvents() = 0;

    // The connection to the voice server set with SetServerAddress and SetServerPort.
    virtual Status IsConnected(bool& connected) = 0;
    virtual Status Connect() = 0;
    virtual Status Disconnect() = 0;
    // Completes a connection Connect started (the handshake).
    virtual Status CompleteConnection() = 0;
    // Said when this client's own connection has been announced, and before it disconnects.
    virtual Status OnOwnConnectionAnnounced() = 0;
    virtual Status PrepareDisconnect() = 0;

    // The users connected to the server: their count, the id of the user at an index, the name of an id.
    virtual Status GetUserCount(int& count) = 0;
    virtual Status GetUserId(int index, int& userId) = 0;
    virtual Status GetUserName(int userId, std::u16string& name) = 0;
    // This client's own user id.
    virtual Status GetOwnUserId(int& userId) = 0;

    // The control's own start-up settings, by their number (15, 21 and 27) with up to three values.
    virtual Status StartupSetting(int which, int a, int b, int c) = 0;
    virtual Status SetSampleRate(int hertz) = 0;
    virtual Status SetCodec(int codecId, bool exclusive) = 0;
    // Voice activation: its level, its delay and whether it is on; transmission (push-to-talk); loopback.
    virtual Status SetVoxLevel(unsigned level) = 0;
    virtual Status SetVoxDelay(unsigned delay) = 0;
    virtual Status EnableVox(bool on) = 0;
    virtual Status SetTransmit(bool on) = 0;
    virtual Status SetLoopback(bool on) = 0;
    // Amplification of the input (all channels, or one) and of the output.
    virtual Status SetAmplifyIn(unsigned level) = 0;
    virtual Status SetAmplifyInChannel(int channel, unsigned level) = 0;
    virtual Status SetAmplifyOut(unsigned level) = 0;
    virtual Status SetWindow(NativeWindow window) = 0;

    // The sound devices: selection, counts and names.
    virtual Status SelectInputDevice(int index) = 0;
    virtual Status SelectOutputDevice(int index) = 0;
    virtual Status GetInputDeviceCount(int& count) = 0;
    virtual Status GetOutputDeviceCount(int& count) = 0;
    virtual Status GetInputDeviceName(int index, std::u16string& name) = 0;
    virtual Status GetOutputDeviceName(int index, std::u16string& name) = 0;
    // The mixer's recording line, the input level and the input boost.
    virtual Status SetRecordingLine(const std::u16string& line) = 0;
    virtual Status SetInputLevel(int level) = 0;
    virtual Status SetInputBoost(bool on) = 0;

    // Where Connect goes and under which name.
    virtual Status SetServerAddress(const std::u16string& address) = 0;
    virtual Status SetServerPort(int port) = 0;
    virtual Status SetUserName(const std::u16string& name) = 0;
};

// Opens the control for the window. Null, with the reason in whyNot, when it can't be had: no voice backend
// exists on this platform, so the answer here is always null with "unavailable".
std::unique_ptr<Control> OpenControl(NativeWindow window, std::string& whyNot);

} // namespace platform::voice
