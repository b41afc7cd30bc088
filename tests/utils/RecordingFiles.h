// Input recordings for tests: records written by hand in the file's layout, a handler that logs every call
// with the timer's time, and a session recorded through the player with a fake clock.
#pragma once

#include "testkit/FakeTimerClock.h"
#include "utils/InputHandler.h"
#include "utils/InputQueue.h"
#include "utils/PacketPlayer.h"
#include "utils/Timer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace recordingtest {

// One record: six little-endian 32-bit fields and the payload as given.
inline std::string Record(int32_t type, uint32_t time, int32_t v1, int32_t v2 = 0, int32_t v3 = 0,
                          int32_t v4 = 0, const std::string& payload = {})
{
    std::string bytes;
    for (uint32_t field : {uint32_t(type), time, uint32_t(v1), uint32_t(v2), uint32_t(v3), uint32_t(v4)})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(field >> shift));
    return bytes + payload;
}

inline std::string Packet(int32_t type, uint32_t time, const std::string& payload)
{
    return Record(type, time, 0, static_cast<int32_t>(payload.size()), 0, 0, payload);
}

// Every handler call as one line, with the timer's milliseconds when it came.
class LoggingHandler : public InputHandler {
public:
    std::vector<std::string> calls;

    void OnMouseState(const MouseState& s) override
    {
        Log("mouse " + Join({s.buttons, s.dx, s.dy, s.wheel}));
    }
    void OnJoystickEvent(const JoystickEvent& e) override
    {
        Log("joystick " + Join({e.device, e.kind, e.values[0], e.values[1], e.values[2]}));
    }
    void OnReservedEvent(int32_t value) override { Log("reserved " + std::to_string(value)); }
    void OnKeyUp(int32_t scanCode, int32_t character) override { Log("up " + Join({scanCode, character})); }
    void OnKeyDown(int32_t scanCode, int32_t character, bool flag) override
    {
        Log("down " + Join({scanCode, character, flag}));
    }
    void OnKeyInput(int32_t scanCode, int32_t character, bool repeat) override
    {
        Log("input " + Join({scanCode, character, repeat}));
    }
    void OnReservedPair(const uint8_t* bytes, int32_t length) override
    {
        Log("pair " + std::string(reinterpret_cast<const char*>(bytes), size_t(length)));
    }
    void Log(const std::string& line)
    {
        calls.push_back(std::to_string(Timer::Instance()->GetMilliseconds()) + " " + line);
    }

private:
    static std::string Join(std::initializer_list<int32_t> values)
    {
        std::string text;
        for (int32_t value : values)
            text += (text.empty() ? "" : " ") + std::to_string(value);
        return text;
    }
};

// The process-wide timer on a fake clock, and empty input queues, for one test.
class RecordingFixture {
public:
    RecordingFixture()
    {
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        Timer::Instance();
        ClearQueues();
    }
    ~RecordingFixture()
    {
        ClearQueues();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    RecordingFixture(const RecordingFixture&) = delete;
    RecordingFixture& operator=(const RecordingFixture&) = delete;

    static void ClearQueues()
    {
        KeyEventQueue::Instance().Clear();
        MouseStateQueue::Instance().Clear();
        JoystickEventQueue::Instance().Clear();
    }

    // Moves the clock and the timer on.
    void Advance(int64_t milliseconds)
    {
        clock.ticks += milliseconds;
        Timer::Instance()->Update();
    }

    testkit::FakeTimerClock clock;
};

// Three frames of live input and received messages, recorded to the path while the handler sees them; the
// handler also logs each message as the world or login connection would receive it.
inline void RecordSession(RecordingFixture& fixture, PacketPlayer& player, const std::string& path,
                          LoggingHandler& handler)
{
    player.StartRecording(path);
    fixture.Advance(16);
    MouseStateQueue::Instance().Push({1, 4, -3, 0});
    MouseStateQueue::Instance().Push({0, 2, 1, 240});
    KeyEventQueue::Instance().Push({30, 0, KeyEvent::kDown, 0});
    KeyEventQueue::Instance().Push({0, 'a', KeyEvent::kDown, 0});
    player.ProcessFrame(handler);
    const std::string world = "\x01\x02world";
    player.RecordPacket(RecordedEvent::kWorldPacket, reinterpret_cast<const uint8_t*>(world.data()),
                        int32_t(world.size()));
    handler.Log("pair " + world);

    fixture.Advance(17);
    JoystickEventQueue::Instance().Push({1, JoystickEvent::kAxes, {-65536 + 5, 100, -7}});
    KeyEventQueue::Instance().Push({30, 0, KeyEvent::kDown, 1});
    KeyEventQueue::Instance().Push({30, 0, KeyEvent::kUp, 0});
    player.ProcessFrame(handler);
    const std::string login = std::string("\0login", 6);
    player.RecordPacket(RecordedEvent::kLoginPacket, reinterpret_cast<const uint8_t*>(login.data()),
                        int32_t(login.size()));
    handler.Log("pair " + login);

    fixture.Advance(15);
    player.ProcessFrame(handler); // a frame without input
    player.Stop();
}

} // namespace recordingtest
