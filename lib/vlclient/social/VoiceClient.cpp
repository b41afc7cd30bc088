// The voice-chat client over the platform's voice control and detached process.
#include "vlclient/social/VoiceClient.h"

#include "platform/voice/ProgramDirectory.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <utility>

using platform::voice::Status;

namespace {

// Wraps the platform's voice control in one process-wide client that sets up devices and codec,
// connects to a voice server and can run a server process of its own. Initialize must succeed
// before the connection and the audio settings work; until then they answer kNotInitialized.
// Events from the control arrive at the nested sink, which sorts them into own and remote ones and
// hands them to the listeners through Notify. mFlags is shared by all of this: start-up, vox,
// loopback, talking and the running server each keep a bit there.
std::unique_ptr<VoiceClient> s_instance;

// The control's texts as 8-bit text: units above 255 have no byte and become '?'.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text)
        out.push_back(unit <= 0xff ? static_cast<char>(unit) : '?');
    return out;
}

// Each byte becomes the unit of the same value. The cast through unsigned char matters where char
// is signed: byte 0xE9 must become 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char byte : text)
        out.push_back(static_cast<unsigned char>(byte));
    return out;
}

struct CodecEntry {
    int id;
    const char* name;
};
// The ids have gaps, such as 4 and 11 to 99, so the table is searched and never indexed by id.
// SetCodec refuses an id that is not listed here.
constexpr CodecEntry kCodecs[] = {
    {1, "LPC10 (2.4 kbps)"},     {2, "LPC (4.8 kbps)"},
    {3, "GSM (13.2 kbps)"},      {5, "ADPCM (32 kbps)"},
    {6, "OPENLPC1 (1.4 kbps)"},  {7, "OPENLPC2 (1.8 kbps)"},
    {8, "CELP3 (4.5 kbps)"},     {9, "CELP2 (3.0 kbps)"},
    {10, "CELP1 (2.3 kbps)"},    {100, "PCM (64 kbps - no compression)"},
    {200, "VCELP1 (4 kbps)"},    {201, "VCELP2 (6 kbps)"},
    {202, "VCELP3 (8 kbps)"},    {203, "VCELP4 (8 kbps)"},
    {204, "VCELP5 (11.2 kbps)"}, {205, "VCELP6 (11.6 kbps)"},
    {206, "VCELP7 (15 kbps)"},   {207, "VCELP8 (15.6 kbps)"},
    {208, "VCELP9 (19.2 kbps)"}, {209, "VCELP10 (24.6 kbps)"},
};

// Serves both as the validity test of SetCodec and as the name lookup of CodecName; null means an
// unknown id.
const CodecEntry* FindCodec(int id)
{
    for (const CodecEntry& codec : kCodecs)
        if (codec.id == id)
            return &codec;
    return nullptr;
}

// Error codes 100..115 have names; the control's events pass exactly these on.
constexpr int kFirstError = 100;
// The position is the code less kFirstError, so the order must stay: code 103 is entry 3,
// VOICE_ERROR_WAVEIN_START.
constexpr const char* kErrorNames[] = {
    "VOICE_ERROR_FAIL",          "VOICE_ERROR_CODEC",        "VOICE_ERROR_WAVEIN_CREATE",
    "VOICE_ERROR_WAVEIN_START",  "VOICE_ERROR_WAVEIN_STOP",  "VOICE_ERROR_WAVEOUT_CREATE",
    "VOICE_ERROR_WAVEOUT_START", "VOICE_ERROR_WAVEOUT_STOP", "VOICE_ERROR_DSOUT_CREATE",
    "VOICE_ERROR_DSOUT_BUFFER",  "VOICE_ERROR_DSOUT_START",  "VOICE_ERROR_DSOUT_STOP",
    "VOICE_ERROR_RESAMPLER",     "VOICE_ERROR_MIXER_SOURCE", "VOICE_ERROR_MIXER_VOLUME",
    "VOICE_ERROR_MIXER_BOOST",
};
// Follows the table's length: 16 names give 100 + 16 - 1 = 115.
constexpr int kLastError = kFirstError + static_cast<int>(std::size(kErrorNames)) - 1;

// Start-up settings of the control, by their number.
constexpr int kSettingStartup = 15;
constexpr int kSettingChannels = 21;
constexpr int kSettingBuffers = 27;

} // namespace

VoiceClient* VoiceClient::Instance()
{
    return s_instance.get();
}

bool CreateVoiceClient(platform::voice::NativeWindow window, VoiceClientSetup setup)
{
    // The old client goes before the new one is built. Assigning alone would construct the new one
    // first, while the old still held its control and server.
    s_instance.reset();
    s_instance = std::make_unique<VoiceClient>(std::move(setup));
    // A failed start keeps the instance, so Instance() is not null then; callers must go by this
    // result or by the kNotInitialized answers.
    return s_instance->Initialize(window);
}

void DestroyVoiceClient()
{
    s_instance.reset();
}

VoiceClient::VoiceClient(VoiceClientSetup setup)
    : m_openControl(std::move(setup.openControl)), mServerPath(std::move(setup.serverPath))
{
    // A path given in the setup wins. Otherwise the server is looked for below the program's
    // directory, and the path stays empty when that directory is not known.
    if (mServerPath.empty()) {
        const std::string directory = platform::voice::ProgramDirectory();
        if (!directory.empty())
            mServerPath = directory + "/voice/vlcs";
    }
}

VoiceClient::~VoiceClient()
{
    if (m_control != nullptr) {
        // Detached before the disconnect, so no event raised by it reaches listeners through a
        // client that is being destroyed.
        m_control->SetEventSink(nullptr);
        if (IsInitialized() && IsConnected()) {
            m_control->PrepareDisconnect();
            m_control->Disconnect();
        }
    }
    // Whatever the state: a server left running would outlive the client.
    StopServer();
    m_control.reset();
}

bool VoiceClient::Initialize(platform::voice::NativeWindow window)
{
    // A control opened by an earlier call is kept, so Initialize can be tried again after failing
    // on the devices or the window. Without an opener there is no control and the result is false.
    if (m_control == nullptr && m_openControl) {
        std::string whyNot;
        m_control = m_openControl(window, whyNot);
        if (m_control == nullptr) {
            LogWrite(LOG_INFO, "VoiceClient", "Initialize", "voice chat is off: the voice control is %s",
                     whyNot.c_str());
            return false;
        }
        m_control->SetEventSink(&m_sink);
    }
    if (m_control == nullptr)
        return false;

    // Both lists are read before either result is tested, so the log line can give both counts.
    const bool haveInputs = ReadDevices(true, mInputDevices);
    const bool haveOutputs = ReadDevices(false, mOutputDevices);
    if (!haveInputs || !haveOutputs) {
        LogWrite(LOG_INFO, "VoiceClient", "Initialize", "voice chat is off: %zu input and %zu output devices",
                 mInputDevices.size(), mOutputDevices.size());
        return false;
    }
    if (m_control->SetWindow(window) != Status::Ok) {
        LogWrite(LOG_ERROR, "VoiceClient", "Initialize", "the voice control refused the window");
        return false;
    }
    // Must be set before the settings below: SelectInputDevice, SetCodec, SetVox and the others
    // return kNotInitialized without it.
    mFlags |= kInitialized;

    // From here on the answers are not looked at: a setting the control refuses does not make the
    // start fail.
    m_control->StartupSetting(kSettingStartup, 5, 0, 0);
    SelectInputDevice(0);
    SelectOutputDevice(0);
    SetInputLine("Microphone");
    SetInputLevel(0xffff);
    SetInputBoost(true);
    SetSampleRate(22050);
    m_control->StartupSetting(kSettingChannels, 2, 0, 0);
    // Codec 3 is the GSM entry of kCodecs.
    SetCodec(3, false);
    SetServerAddress(kDefaultServerAddress);
    m_control->SetServerPort(kDefaultPort);
    // Also switches transmission off, since SetVox ends with SetTransmit(false).
    SetVox(false);
    m_control->StartupSetting(kSettingBuffers, 640, 4, 1);
    return true;
}

// Succeeds when the control reports at least one device, even if names are missing. Reading stops
// at the first name that fails instead of skipping it, so a position in the list stays the
// control's device index. With three devices and a failure at index 1, the list holds one name and
// the result is still true.
bool VoiceClient::ReadDevices(bool input, std::vector<std::string>& names)
{
    names.clear();
    int count = 0;
    const Status status =
        input ? m_control->GetInputDeviceCount(count) : m_control->GetOutputDeviceCount(count);
    if (status != Status::Ok || count < 1)
        return false;
    for (int i = 0; i < count; ++i) {
        std::u16string name;
        if ((input ? m_control->GetInputDeviceName(i, name) : m_control->GetOutputDeviceName(i, name)) !=
            Status::Ok)
            break;
        names.push_back(Narrow(name));
    }
    return true;
}

int VoiceClient::Answer(Status status) const
{
    return status == Status::Ok ? kDone : kFailed;
}

void VoiceClient::AddListener(VoiceEventListener* listener)
{
    // The pointer is not owned and must not be null, since Notify dereferences it. A listener has
    // to be removed before it is destroyed. One added twice is called twice per event.
    mListeners.push_back(listener);
}

void VoiceClient::RemoveListener(VoiceEventListener* listener)
{
    // Takes out one registration only, so a listener added twice needs two removals; an unknown
    // one is ignored.
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

void VoiceClient::PumpEvents()
{
    if (m_control != nullptr)
        m_control->PumpEvents();
}

void VoiceClient::SetServerAddress(const std::string& address)
{
    // Needs only an open control, not a finished Initialize. Without a control the address is
    // dropped and no error is given.
    if (m_control != nullptr)
        m_control->SetServerAddress(Widen(address));
}

void VoiceClient::SetServerPort(int port)
{
    if (m_control != nullptr)
        m_control->SetServerPort(port);
}

void VoiceClient::SetUserName(const std::string& name)
{
    if (m_control != nullptr)
        m_control->SetUserName(Widen(name));
}

int VoiceClient::Connect()
{
    if (!IsInitialized())
        return kNotInitialized;
    if (IsConnected())
        return kAlreadyConnected;
    // An Ok from the control is not enough: the connection must also be reported as up before the
    // handshake is tried.
    if (m_control->Connect() != Status::Ok || !IsConnected())
        return kConnectFailed;
    if (m_control->CompleteConnection() != Status::Ok)
        return kHandshakeFailed;
    // The connection is announced later by the control's event for this client's own user.
    return kDone;
}

int VoiceClient::Disconnect()
{
    if (!IsInitialized())
        return kNotInitialized;
    if (m_control == nullptr || !IsConnected())
        return kNotConnected;
    // A refusal here leaves the connection as it is. The destructor, by contrast, goes on to
    // Disconnect whatever this step answers.
    if (m_control->PrepareDisconnect() != Status::Ok)
        return kFailed;
    return Answer(m_control->Disconnect());
}

bool VoiceClient::IsConnected()
{
    bool connected = false;
    // The control is asked each time and nothing is cached. No control, or a failed query, counts
    // as not connected.
    return m_control != nullptr && m_control->IsConnected(connected) == Status::Ok && connected;
}

bool VoiceClient::GetUserNames(std::vector<std::string>& names)
{
    names.clear();
    if (!IsConnected())
        return false;
    int count = 0;
    if (m_control->GetUserCount(count) != Status::Ok)
        return false;
    for (int index = 0; index < count; ++index) {
        int userId = 0;
        std::u16string name;
        // One failed query ends the whole call with false, but names read before it stay in the
        // list, so the result must be tested before the list is used.
        if (m_control->GetUserId(index, userId) != Status::Ok ||
            m_control->GetUserName(userId, name) != Status::Ok)
            return false;
        names.push_back(Narrow(name));
    }
    return true;
}

int VoiceClient::SetCodec(int codecId, bool exclusive)
{
    if (!IsInitialized())
        return kNotInitialized;
    // The id is checked before the connection: codec 4 gives kInvalidValue even while connected,
    // and a listed codec then gives kConnected, because the codec cannot be changed during a
    // connection.
    if (FindCodec(codecId) == nullptr)
        return kInvalidValue;
    if (IsConnected())
        return kConnected;
    return Answer(m_control->SetCodec(codecId, exclusive));
}

int VoiceClient::SetChannelMode(int mode)
{
    if (!IsInitialized())
        return kNotInitialized;
    if (mode != 1 && mode != 2)
        return kInvalidValue;
    return Answer(m_control->StartupSetting(kSettingChannels, mode, 0, 0));
}

int VoiceClient::SetSampleRate(int hertz)
{
    return IsInitialized() ? Answer(m_control->SetSampleRate(hertz)) : kNotInitialized;
}

int VoiceClient::SetInputLevel(int level)
{
    return IsInitialized() ? Answer(m_control->SetInputLevel(level)) : kNotInitialized;
}

int VoiceClient::SetInputBoost(bool on)
{
    return IsInitialized() ? Answer(m_control->SetInputBoost(on)) : kNotInitialized;
}

int VoiceClient::SetInputLine(const std::string& line)
{
    return IsInitialized() ? Answer(m_control->SetRecordingLine(Widen(line))) : kNotInitialized;
}

int VoiceClient::SelectInputDevice(int index)
{
    return IsInitialized() ? Answer(m_control->SelectInputDevice(index)) : kNotInitialized;
}

int VoiceClient::SelectOutputDevice(int index)
{
    return IsInitialized() ? Answer(m_control->SelectOutputDevice(index)) : kNotInitialized;
}

int VoiceClient::SetVox(bool on)
{
    if (!IsInitialized())
        return kNotInitialized;
    if (m_control->EnableVox(on) != Status::Ok)
        return kFailed;
    // The bit changes only once the control has accepted the switch, so it matches the control.
    // StartTransmit reads it.
    mFlags = on ? (mFlags | kVoxOn) : (mFlags & ~kVoxOn);
    // Transmission is ended in both directions of the switch. If this fails the answer is kFailed
    // although the vox bit has already changed.
    return Answer(m_control->SetTransmit(false));
}

int VoiceClient::SetVoxLevel(unsigned level)
{
    if (!IsInitialized())
        return kNotInitialized;
    // Too high a level is lowered, not refused, and mVoxLevel keeps the lowered value. It is
    // stored only after the control took it, so a failure leaves the old one.
    level = std::min(level, kMaxVoxLevel);
    if (m_control->SetVoxLevel(level) != Status::Ok)
        return kFailed;
    mVoxLevel = level;
    return kDone;
}

int VoiceClient::SetVoxDelay(unsigned delay)
{
    if (!IsInitialized())
        return kNotInitialized;
    // Unlike the level, the delay is passed on without a limit.
    if (m_control->SetVoxDelay(delay) != Status::Ok)
        return kFailed;
    mVoxDelay = delay;
    return kDone;
}

int VoiceClient::SetLoopback(bool on)
{
    if (!IsInitialized())
        return kNotInitialized;
    if (m_control->SetLoopback(on) != Status::Ok)
        return kFailed;
    mFlags = on ? (mFlags | kLoopbackOn) : (mFlags & ~kLoopbackOn);
    return kDone;
}

int VoiceClient::SetAmplifyIn(unsigned level, int channel)
{
    if (!IsInitialized())
        return kNotInitialized;
    level = std::min(level, kMaxAmplify);
    // Channel 0 stands for the input as a whole. A level for another channel is capped as well but
    // not kept, so mAmplifyIn holds only the last level accepted for channel 0.
    if (channel != 0)
        return Answer(m_control->SetAmplifyInChannel(channel, level));
    if (m_control->SetAmplifyIn(level) != Status::Ok)
        return kFailed;
    mAmplifyIn = level;
    return kDone;
}

int VoiceClient::SetAmplifyOut(unsigned level)
{
    if (!IsInitialized())
        return kNotInitialized;
    level = std::min(level, kMaxAmplify);
    if (m_control->SetAmplifyOut(level) != Status::Ok)
        return kFailed;
    mAmplifyOut = level;
    return kDone;
}

void VoiceClient::StartTransmit()
{
    // Both bits must be clear: vox must be off and this user not already talking. kTalking is set
    // by the control's own talk event, not here, so a second call before that event reaches the
    // control again.
    if (m_control != nullptr && IsConnected() && (mFlags & (kVoxOn | kTalking)) == 0)
        m_control->SetTransmit(true);
}

void VoiceClient::StopTransmit()
{
    // Has none of StartTransmit's conditions, so transmission can be ended whatever the vox,
    // talking or connection state.
    if (m_control != nullptr)
        m_control->SetTransmit(false);
}

bool VoiceClient::StartServer(int port)
{
    // The bit says that this client started a server, not that the process is still alive. After a
    // server ends by itself, StopServer must be called before another can be started.
    if ((mFlags & kServerRunning) != 0)
        return false;
    if (port == 0)
        port = kDefaultPort;
    // The first argument is the program's own path, as is customary. Port 5000 gives "/PORT=5000".
    const std::vector<std::string> argv = {
        mServerPath, "/PORT=" + std::to_string(static_cast<unsigned>(port)), "/HIDE", "/PRIORITY=5"};
    std::string error;
    // On failure kServerRunning stays clear, so the start can be tried again.
    mServerProcess = platform::voice::DetachedProcess::Spawn(mServerPath, argv, error);
    if (mServerProcess == nullptr) {
        LogWrite(LOG_ERROR, "VoiceClient", "StartServer", "the voice server did not start: %s",
                 error.c_str());
        return false;
    }
    if (!platform::voice::DetachedProcess::kCanRaisePriority)
        LogWrite(LOG_INFO, "VoiceClient", "StartServer", "the voice server runs at normal priority");
    mFlags |= kServerRunning;
    return true;
}

bool VoiceClient::StopServer()
{
    // False means there was nothing to stop, which lets the destructor call this in any state.
    if ((mFlags & kServerRunning) == 0)
        return false;
    if (mServerProcess != nullptr)
        mServerProcess->Terminate();
    mServerProcess.reset();
    mFlags &= ~kServerRunning;
    return true;
}

const char* VoiceClient::ErrorName(int code)
{
    // 0 is what the sink's OnError passes for a code outside the table. Other codes without a name
    // give empty text: 115 is VOICE_ERROR_MIXER_BOOST, 116 is "".
    if (code == 0)
        return "VOICE_ERROR_UNKNOWN";
    if (code >= kFirstError && code <= kLastError)
        return kErrorNames[code - kFirstError];
    return "";
}

const char* VoiceClient::CodecName(int codecId)
{
    const CodecEntry* codec = FindCodec(codecId);
    return codec != nullptr ? codec->name : "???";
}

bool VoiceClient::IsOwnUser(int userId, bool& known)
{
    int ownId = 0;
    // A failed query must not look like "another user". The sink's handlers drop the event when
    // known is false, so an own event is not announced as a remote one.
    known = m_control != nullptr && m_control->GetOwnUserId(ownId) == Status::Ok;
    return known && ownId == userId;
}

void VoiceClient::Notify(const std::function<void(VoiceEventListener&)>& call)
{
    // A listener may remove itself, or another, during the call: the registrations of the event's start are
    // called unless they have gone since.
    const std::vector<VoiceEventListener*> listeners = mListeners;
    for (VoiceEventListener* listener : listeners) {
        // Only the pointer is compared, so a listener that was removed and destroyed during this
        // event is not touched. One added during the event is not in the copy and first hears the
        // next event.
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            call(*listener);
    }
}

void VoiceClient::VoiceEventSink::OnError(int /*unused*/, int code, const std::u16string& text)
{
    // Code 103 passes unchanged, while 99 and 116 become 0, which ErrorName turns into
    // VOICE_ERROR_UNKNOWN.
    const int passed = code >= kFirstError && code <= kLastError ? code : 0;
    const std::string narrow = Narrow(text);
    // The lambda captures locals by reference, which holds because Notify makes all its calls
    // before it returns.
    m_client.Notify([&](VoiceEventListener& listener) { listener.OnVoiceError(passed, narrow); });
}

void VoiceClient::VoiceEventSink::OnUserConnected(int userId, const std::u16string& name)
{
    bool known = false;
    const bool own = m_client.IsOwnUser(userId, known);
    if (!known)
        return;
    if (own) {
        // This is the announcement that Connect leaves open. The control is told before the
        // listeners, so one that calls back into the client finds that step done.
        m_client.m_control->OnOwnConnectionAnnounced();
        m_client.Notify([](VoiceEventListener& listener) { listener.OnVoiceConnected(); });
        return;
    }
    const std::string narrow = Narrow(name);
    m_client.Notify([&](VoiceEventListener& listener) { listener.OnRemoteConnected(narrow); });
}

void VoiceClient::VoiceEventSink::OnUserDisconnected(int userId, const std::u16string& name)
{
    bool known = false;
    // The control must still give the own id at this point; if it does not, the event is dropped.
    const bool own = m_client.IsOwnUser(userId, known);
    if (!known)
        return;
    if (own) {
        m_client.Notify([](VoiceEventListener& listener) { listener.OnVoiceDisconnected(); });
        return;
    }
    const std::string narrow = Narrow(name);
    m_client.Notify([&](VoiceEventListener& listener) { listener.OnRemoteDisconnected(narrow); });
}

void VoiceClient::VoiceEventSink::OnTalkStart(int userId, const std::u16string& name)
{
    bool known = false;
    const bool own = m_client.IsOwnUser(userId, known);
    if (!known)
        return;
    if (own) {
        // Set before the listeners are called, so a StartTransmit from one of them already does
        // nothing. Remote talkers leave the bit alone.
        m_client.mFlags |= kTalking;
        m_client.Notify([](VoiceEventListener& listener) { listener.OnLocalTalkStart(); });
        return;
    }
    const std::string narrow = Narrow(name);
    m_client.Notify([&](VoiceEventListener& listener) { listener.OnRemoteTalkStart(narrow); });
}

void VoiceClient::VoiceEventSink::OnTalkStop(int userId, const std::u16string& name)
{
    bool known = false;
    const bool own = m_client.IsOwnUser(userId, known);
    if (!known)
        return;
    if (own) {
        // Cleared before the listeners are called, so one of them can start transmitting again
        // from OnLocalTalkStop.
        m_client.mFlags &= ~kTalking;
        m_client.Notify([](VoiceEventListener& listener) { listener.OnLocalTalkStop(); });
        return;
    }
    const std::string narrow = Narrow(name);
    m_client.Notify([&](VoiceEventListener& listener) { listener.OnRemoteTalkStop(narrow); });
}
