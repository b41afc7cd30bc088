// The input dispatcher and its recorder: drains the three input queues into an input handler once per
// frame, records the frame's input and the received server messages to a file, and plays such a file back
// in place of the live input and the network.
#pragma once

#include "utils/InputHandler.h"
#include "utils/RecordedEvent.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class PacketPlayer final : public InputHandler {
public:
    // Bits of the modifier mask.
    static constexpr uint32_t kShift = 1;
    static constexpr uint32_t kAlt = 2;
    static constexpr uint32_t kControl = 4;

    // What the application gives the player; each may be empty.
    struct Hooks {
        // The key query (down now or pressed since the last query) for a virtual key number.
        std::function<bool(int virtualKey)> isKeyDown;
        // The engine's key filter, which still sees typed characters while a recording plays.
        std::function<void(int32_t character)> keyFilter;
        // The joystick object, made on first use; null when there is none.
        std::function<Joystick*()> joystick;
    };

    // The process-wide player.
    static PacketPlayer& Instance();

    PacketPlayer() = default;
    ~PacketPlayer() override;
    PacketPlayer(const PacketPlayer&) = delete;
    PacketPlayer& operator=(const PacketPlayer&) = delete;

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Attaches a new recording file (replacing any file of that name, readable by its owner only, since it
    // holds the received server messages) and writes the frame record of the frame under way. Any file
    // attached before is closed first. False when the file cannot be made.
    bool StartRecording(const std::string& path);
    // Attaches a recording to play from its start; the first frame comes with the next AdvancePlayback.
    bool StartPlayback(const std::string& path);
    // Closes the attached file and returns to dispatching only. A recording gets a closing frame record, so
    // that its last frame plays back whole.
    void Stop();

    bool IsPlaying() const { return m_playing; }
    bool IsRecording() const { return m_file != nullptr && !m_playing; }
    // Bit 0 Shift, bit 1 Alt, bit 2 Control, held at the start of the frame (in playback the recorded mask).
    uint32_t GetModifierMask() const { return m_modifiers; }
    uint32_t GetFrameTime() const { return m_frameTime; }

    // At the start of a frame, before ProcessFrame: the live modifier mask read once for the frame (in
    // playback the recorded mask, already read), so that the keys the frame dispatches resolve with the
    // modifiers held in that frame rather than in the one before.
    uint32_t BeginFrame();
    // Once per frame, before the game update: live input to the handler (and the file), or in playback the
    // recorded input of the frame.
    void ProcessFrame(InputHandler& handler);
    // In place of the timer's update while playing: reads the next frame and sets the timer to its time.
    void AdvancePlayback();
    // While playing: hands the frame's recorded messages of that type (world or login) to the handler.
    void DispatchRecordedEvents(int32_t type, InputHandler& handler);
    // A received server message (world or login type), without its length prefix. False without a file
    // or for a message that no recording can hold (empty or longer than 65,535 bytes); true when playing,
    // without writing.
    bool RecordPacket(int32_t type, const uint8_t* bytes, int32_t length);
    // Appends a record of a type without payload; false without a file or while playing.
    bool WriteEvent(int32_t type, int32_t value1, int32_t value2, int32_t value3, int32_t value4);
    // Reads the next whole frame into the frame's events. At the end of the recording, or at a record that
    // is damaged or out of order, the file is closed, the frame's events are dropped, playing ends and the
    // result is false.
    bool ReadNextFrame();
    // Polls every device and queues what changed on it as joystick events.
    void PollJoysticks(Joystick& joystick);

    // The recording face: each writes its record.
    void OnMouseState(const MouseState& state) override;
    void OnJoystickEvent(const JoystickEvent& event) override;
    void OnReservedEvent(int32_t value) override;
    void OnKeyUp(int32_t scanCode, int32_t character) override;
    void OnKeyDown(int32_t scanCode, int32_t character, bool flag) override;
    void OnKeyInput(int32_t scanCode, int32_t character, bool repeat) override;
    void OnJoystick(Joystick& joystick) override { PollJoysticks(joystick); }

    // The events of the playback frame now in force, in file order.
    const std::vector<RecordedEvent>& GetFrameEvents() const { return m_events; }

private:
    void ProcessLiveFrame(InputHandler& handler);
    void ProcessPlaybackFrame(InputHandler& handler);
    uint32_t ReadModifierMask() const;
    bool WriteRecord(int32_t type, const int32_t values[4], const uint8_t* payload, int32_t length);
    // One record from the file; false at the end, on a short read or a payload length out of bounds.
    bool ReadRecord(RecordedEvent& event);
    void EndPlayback();
    void CloseFile();

    Hooks m_hooks;
    bool m_playing = false;
    std::FILE* m_file = nullptr;
    int64_t m_fileSize = 0;
    uint32_t m_modifiers = 0;
    // The live mask of the frame under way was read by BeginFrame.
    bool m_modifiersRead = false;
    uint32_t m_frameTime = 0;
    std::vector<RecordedEvent> m_events;
};
