// The voice-chat client: the program's one user of the voice-chat control and of the local voice server
// process; it configures the control, connects, switches transmission and its settings, lists the connected
// users and hands the control's events to its listeners.
#pragma once

#include "platform/voice/DetachedProcess.h"
#include "platform/voice/VoiceControl.h"
#include "vlclient/social/VoiceEventListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How the client reaches its control and its server program; tests give their own.
struct VoiceClientSetup {
    using ControlOpener =
        std::function<std::unique_ptr<platform::voice::Control>(platform::voice::NativeWindow, std::string&)>;
    // Opens the control for the window; null, with the reason, when there is none.
    ControlOpener openControl = platform::voice::OpenControl;
    // The voice server program, an absolute path; empty for "<program directory>/voice/vlcs".
    std::string serverPath;
};

class VoiceClient {
public:
    // Bits of GetFlags.
    static constexpr uint32_t kInitialized = 0x1;
    static constexpr uint32_t kVoxOn = 0x4;
    static constexpr uint32_t kTalking = 0x8; // this client's own voice is being sent
    static constexpr uint32_t kServerRunning = 0x10;
    static constexpr uint32_t kLoopbackOn = 0x20;

    // Result codes of the operations; an operation may add its own.
    enum Result : int {
        kDone = 0,
        kFailed = 1,         // the control refused a call
        kNotInitialized = 2, // every operation that needs the initialised client
        kNotConnected = 3,   // Disconnect
        kAlreadyConnected = 3,
        kConnectFailed = 4,   // Connect: the call failed, or no connection came of it
        kHandshakeFailed = 5, // Connect: the connection was not completed
        kInvalidValue = 6,    // SetCodec: not a codec; SetChannelMode: neither 1 nor 2
        kConnected = 7,       // SetCodec: the codec can't change during a connection
    };

    static constexpr int kDefaultPort = 37000;
    static constexpr unsigned kMaxVoxLevel = 1000;
    static constexpr unsigned kMaxAmplify = 300;
    // The server address the client is configured with until a squad names its host.
    static constexpr const char* kDefaultServerAddress = "127.0.0.1";

    // The process's client, made by CreateVoiceClient; null before and after.
    static VoiceClient* Instance();

    explicit VoiceClient(VoiceClientSetup setup = {});
    // Stops a running server; an initialised client first leaves its connection.
    ~VoiceClient();
    VoiceClient(const VoiceClient&) = delete;
    VoiceClient& operator=(const VoiceClient&) = delete;

    // Opens the control, reads its devices, gives it the window and configures it. False, leaving the client
    // uninitialised, without a control, without an input or an output device, or when the window is refused.
    bool Initialize(platform::voice::NativeWindow window);

    void AddListener(VoiceEventListener* listener);
    // Removes its first registration.
    void RemoveListener(VoiceEventListener* listener);
    // Delivers the control's waiting events to the listeners; the game's frame calls it.
    void PumpEvents();

    // Where Connect goes and under which name; nothing without a control.
    void SetServerAddress(const std::string& address);
    void SetServerPort(int port);
    void SetUserName(const std::string& name);
    int Connect();
    int Disconnect();
    bool IsConnected();
    // The names of the connected users in the control's order; false (and empty) when not connected or a
    // call failed.
    bool GetUserNames(std::vector<std::string>& names);

    int SetCodec(int codecId, bool exclusive);
    int SetChannelMode(int mode);
    int SetSampleRate(int hertz);
    int SetInputLevel(int level);
    int SetInputBoost(bool on);
    int SetInputLine(const std::string& line);
    int SelectInputDevice(int index);
    int SelectOutputDevice(int index);
    // Voice activation on or off; transmission is switched off either way.
    int SetVox(bool on);
    // Levels above 1000 are sent as 1000.
    int SetVoxLevel(unsigned level);
    int SetVoxDelay(unsigned delay);
    int SetLoopback(bool on);
    // Levels above 300 are sent as 300. Channel 0 is every channel and the level is kept; another channel's
    // level is sent only.
    int SetAmplifyIn(unsigned level, int channel);
    int SetAmplifyOut(unsigned level);

    // Push-to-talk: sends voice while connected, unless voice activation or the own voice already sends.
    void StartTransmit();
    // Always switches transmission off when there is a control.
    void StopTransmit();

    // Starts the voice server on the port (0: the default port); false when one runs or it can't start.
    bool StartServer(int port);
    // Ends the server this client started; false when none runs.
    bool StopServer();
    static int DefaultPort() { return kDefaultPort; }

    // The names of the control's error codes and of its codecs: "" and "???" for unknown ones.
    static const char* ErrorName(int code);
    static const char* CodecName(int codecId);

    uint32_t GetFlags() const { return mFlags; }
    bool IsInitialized() const { return (mFlags & kInitialized) != 0; }
    unsigned GetVoxLevel() const { return mVoxLevel; }
    unsigned GetVoxDelay() const { return mVoxDelay; }
    unsigned GetAmplifyIn() const { return mAmplifyIn; }
    unsigned GetAmplifyOut() const { return mAmplifyOut; }
    const std::vector<std::string>& GetInputDevices() const { return mInputDevices; }
    const std::vector<std::string>& GetOutputDevices() const { return mOutputDevices; }
    const std::string& GetServerPath() const { return mServerPath; }

private:
    // The control's events, turned into listener calls.
    class VoiceEventSink final : public platform::voice::EventSink {
    public:
        explicit VoiceEventSink(VoiceClient& client) : m_client(client) {}
        void OnError(int unused, int code, const std::u16string& text) override;
        void OnUserConnected(int userId, const std::u16string& name) override;
        void OnUserDisconnected(int userId, const std::u16string& name) override;
        void OnTalkStart(int userId, const std::u16string& name) override;
        void OnTalkStop(int userId, const std::u16string& name) override;

    private:
        VoiceClient& m_client;
    };

    // Whether the event's user is this client; false also when the control can't say.
    bool IsOwnUser(int userId, bool& known);
    // Calls every listener registered when the event came that is still registered, in registration order.
    void Notify(const std::function<void(VoiceEventListener&)>& call);
    // The device list read by the count and name operations; false for a count below 1.
    bool ReadDevices(bool input, std::vector<std::string>& names);
    // 0 or 1 by the call's status; 2 before initialisation.
    int Answer(platform::voice::Status status) const;

    VoiceClientSetup::ControlOpener m_openControl;
    std::string mServerPath;
    uint32_t mFlags = 0;
    std::unique_ptr<platform::voice::Control> m_control;
    VoiceEventSink m_sink{*this};
    std::vector<std::string> mInputDevices;
    std::vector<std::string> mOutputDevices;
    std::vector<VoiceEventListener*> mListeners;
    unsigned mVoxLevel = 100;
    unsigned mVoxDelay = 40;
    unsigned mAmplifyIn = 100;
    unsigned mAmplifyOut = 100;
    std::unique_ptr<platform::voice::DetachedProcess> mServerProcess;
};

// Makes the process's client (replacing one there is) and initialises it with the window; its answer.
bool CreateVoiceClient(platform::voice::NativeWindow window, VoiceClientSetup setup = {});
// Deletes the process's client; nothing when there is none.
void DestroyVoiceClient();
