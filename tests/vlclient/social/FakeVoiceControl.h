// A voice control for tests: each call is written into its script as "Name args", answers come from the
// script (failing calls, devices, connection, users), and scripted events reach the sink when pumped.
#pragma once

#include "platform/voice/VoiceControl.h"
#include "vlclient/social/VoiceClient.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace voicetest {

using platform::voice::Status;

// State shared by a test and the control it drives. The control keeps only a reference to it, so a
// test can set up answers in advance, change them between calls, and still read calls after the
// control is gone.
struct FakeVoiceScript {
    // Every call, in order; "Closed" when the control is deleted.
    std::vector<std::string> calls;
    // Names of the calls that answer Failed.
    std::set<std::string> failing;
    // The position in the vector is the device index a caller passes, so index 0 is "Line In"
    // here. Clearing the vector makes the count 0.
    std::vector<std::u16string> inputDevices = {u"Line In"};
    std::vector<std::u16string> outputDevices = {u"Speakers"};
    // Connect and Disconnect write this, and IsConnected reports it. A test may also set it
    // directly to make the connection appear or drop without a call.
    bool connected = false;
    // Whether Connect leaves the control connected.
    bool connectConnects = true;
    int ownId = 1;
    // The connected users: id and name, in the control's order.
    std::vector<std::pair<int, std::u16string>> users;
    // Events delivered by the next PumpEvents: the event number (201..205), two numbers and a text. 201
    // takes both numbers (unused, code), the others the first (the user id).
    struct Event {
        int number;
        int first;
        int second;
        std::u16string text;
    };
    std::deque<Event> events;
    // Stored by SetEventSink and not owned. While it is null, PumpEvents leaves the queue as it
    // is.
    platform::voice::EventSink* sink = nullptr;

    // Calls recorded since the last Take, and forgets them.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// Most overrides build a text of the call and hand it to Answer, which records it, decides between
// Ok and Failed, and runs the effect. PumpEvents is not recorded, so pumping often does not
// disturb an expected call list.
class FakeVoiceControl final : public platform::voice::Control {
public:
    explicit FakeVoiceControl(FakeVoiceScript& script) : m_script(script) {}
    // Writes through the reference, so the script must outlive the control.
    ~FakeVoiceControl() override { m_script.calls.push_back("Closed"); }

    void SetEventSink(platform::voice::EventSink* sink) override
    {
        // Detaching gets its own text, which lets a test check that the sink was taken away before
        // "Closed".
        m_script.calls.push_back(sink != nullptr ? "SetEventSink" : "SetEventSink null");
        m_script.sink = sink;
    }
    void PumpEvents() override
    {
        // The sink is checked again for each event because a handler may detach it. The events
        // after that one then stay queued for a later pump with a sink.
        while (!m_script.events.empty() && m_script.sink != nullptr) {
            // The event is copied and popped before the handler runs, so a handler that pumps
            // again goes on with the next event instead of getting this one twice.
            const FakeVoiceScript::Event event = m_script.events.front();
            m_script.events.pop_front();
            switch (event.number) {
            case 201:
                m_script.sink->OnError(event.first, event.second, event.text);
                break;
            case 202:
                m_script.sink->OnUserConnected(event.first, event.text);
                break;
            case 203:
                m_script.sink->OnUserDisconnected(event.first, event.text);
                break;
            case 204:
                m_script.sink->OnTalkStart(event.first, event.text);
                break;
            case 205:
                m_script.sink->OnTalkStop(event.first, event.text);
                break;
            // An event with another number is taken from the queue and reaches no handler.
            default:
                break;
            }
        }
    }
    Status IsConnected(bool& connected) override
    {
        // When the name is in failing, the effect is skipped and the caller's variable keeps its
        // old value. The same holds for the other calls with an out parameter.
        return Answer("IsConnected", [&] { connected = m_script.connected; });
    }
    Status Connect() override
    {
        // With connectConnects false this still answers Ok but leaves the control unconnected, as
        // when a connection is accepted and completes later. The test can then set connected
        // itself.
        return Answer("Connect", [&] { m_script.connected = m_script.connectConnects; });
    }
    Status Disconnect() override
    {
        return Answer("Disconnect", [&] { m_script.connected = false; });
    }
    // Recorded only: this call does not change connected, nor do the two below.
    Status CompleteConnection() override { return Answer("CompleteConnection"); }
    Status OnOwnConnectionAnnounced() override { return Answer("OnOwnConnectionAnnounced"); }
    Status PrepareDisconnect() override { return Answer("PrepareDisconnect"); }
    Status GetUserCount(int& count) override
    {
        return Answer("GetUserCount", [&] { count = static_cast<int>(m_script.users.size()); });
    }
    Status GetUserId(int index, int& userId) override
    {
        // The index is part of the recorded text, so asking for index 1 gives "GetUserId 1". An
        // index outside users makes at() throw std::out_of_range rather than answer Failed.
        return Answer("GetUserId " + std::to_string(index), [&] { userId = m_script.users.at(index).first; });
    }
    Status GetUserName(int userId, std::u16string& name) override
    {
        // An id that is not in users still answers Ok and leaves name untouched. If an id is
        // listed twice, the later entry wins.
        return Answer("GetUserName " + std::to_string(userId), [&] {
            for (const auto& [id, text] : m_script.users)
                if (id == userId)
                    name = text;
        });
    }
    Status GetOwnUserId(int& userId) override
    {
        return Answer("GetOwnUserId", [&] { userId = m_script.ownId; });
    }
    Status StartupSetting(int which, int a, int b, int c) override
    {
        return Answer("StartupSetting " + Numbers({which, a, b, c}));
    }
    Status SetSampleRate(int hertz) override { return Answer("SetSampleRate " + Numbers({hertz})); }
    Status SetCodec(int codecId, bool exclusive) override
    {
        // The bool becomes an int in the list, so codec 3 with exclusive true is recorded as
        // "SetCodec 3 1".
        return Answer("SetCodec " + Numbers({codecId, exclusive}));
    }
    // Unsigned values go through to_string directly, because a braced list of int does not accept
    // an unsigned variable without a cast.
    Status SetVoxLevel(unsigned level) override { return Answer("SetVoxLevel " + std::to_string(level)); }
    Status SetVoxDelay(unsigned delay) override { return Answer("SetVoxDelay " + std::to_string(delay)); }
    Status EnableVox(bool on) override { return Answer("EnableVox " + Numbers({on})); }
    Status SetTransmit(bool on) override { return Answer("SetTransmit " + Numbers({on})); }
    Status SetLoopback(bool on) override { return Answer("SetLoopback " + Numbers({on})); }
    Status SetAmplifyIn(unsigned level) override { return Answer("SetAmplifyIn " + std::to_string(level)); }
    Status SetAmplifyInChannel(int channel, unsigned level) override
    {
        return Answer("SetAmplifyInChannel " + std::to_string(channel) + " " + std::to_string(level));
    }
    Status SetAmplifyOut(unsigned level) override { return Answer("SetAmplifyOut " + std::to_string(level)); }
    // The handle is left out of the text, so expected call lists do not depend on its value.
    Status SetWindow(platform::voice::NativeWindow) override { return Answer("SetWindow"); }
    Status SelectInputDevice(int index) override { return Answer("SelectInputDevice " + Numbers({index})); }
    Status SelectOutputDevice(int index) override { return Answer("SelectOutputDevice " + Numbers({index})); }
    Status GetInputDeviceCount(int& count) override
    {
        return Answer("GetInputDeviceCount", [&] { count = static_cast<int>(m_script.inputDevices.size()); });
    }
    Status GetOutputDeviceCount(int& count) override
    {
        return Answer("GetOutputDeviceCount",
                      [&] { count = static_cast<int>(m_script.outputDevices.size()); });
    }
    Status GetInputDeviceName(int index, std::u16string& name) override
    {
        // As with user ids, an index outside the device list throws from at().
        return Answer("GetInputDeviceName " + Numbers({index}),
                      [&] { name = m_script.inputDevices.at(index); });
    }
    Status GetOutputDeviceName(int index, std::u16string& name) override
    {
        return Answer("GetOutputDeviceName " + Numbers({index}),
                      [&] { name = m_script.outputDevices.at(index); });
    }
    Status SetRecordingLine(const std::u16string& line) override
    {
        // An empty line is recorded with the space after the name still there: "SetRecordingLine
        // ".
        return Answer("SetRecordingLine " + Narrow(line));
    }
    Status SetInputLevel(int level) override { return Answer("SetInputLevel " + Numbers({level})); }
    Status SetInputBoost(bool on) override { return Answer("SetInputBoost " + Numbers({on})); }
    Status SetServerAddress(const std::u16string& address) override
    {
        return Answer("SetServerAddress " + Narrow(address));
    }
    Status SetServerPort(int port) override { return Answer("SetServerPort " + Numbers({port})); }
    Status SetUserName(const std::u16string& name) override { return Answer("SetUserName " + Narrow(name)); }

private:
    // Records the call; a failing one answers Failed without its effect.
    template <class Effect> Status Answer(const std::string& call, Effect effect)
    {
        // Recorded before the failure check, so a call that answers Failed still appears in calls.
        m_script.calls.push_back(call);
        // Cuts the arguments off: "GetUserId 2" gives "GetUserId". Without a space find returns
        // npos and substr keeps the whole text. Entries in failing must therefore be bare names,
        // and one entry fails the call whatever its arguments.
        const std::string name = call.substr(0, call.find(' '));
        if (m_script.failing.count(name) != 0)
            return Status::Failed;
        effect();
        return Status::Ok;
    }
    Status Answer(const std::string& call)
    {
        return Answer(call, [] {});
    }
    static std::string Numbers(std::initializer_list<int> values)
    {
        std::string text;
        // Puts a space before each value but the first: {1, 0, 3} gives "1 0 3".
        for (int value : values)
            text += (text.empty() ? "" : " ") + std::to_string(value);
        return text;
    }
    // Converts each UTF-16 unit to one char, which keeps ASCII text as it is. Other characters do
    // not come out as UTF-8, so names and addresses in expected calls should be ASCII.
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    FakeVoiceScript& m_script;
};

// A client setup whose control is a fake on the script.
inline VoiceClientSetup FakeVoiceSetup(FakeVoiceScript& script, std::string serverPath = "/nonexistent/vlcs")
{
    VoiceClientSetup setup;
    // The script is captured by reference and must outlive the setup and each control opened from
    // it. Opening again makes a new control on the same script, so connected, users and queued
    // events carry over.
    setup.openControl = [&script](platform::voice::NativeWindow, std::string&) {
        return std::make_unique<FakeVoiceControl>(script);
    };
    setup.serverPath = std::move(serverPath);
    return setup;
}

} // namespace voicetest
