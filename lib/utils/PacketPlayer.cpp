// The input dispatcher and its recorder.
#include "utils/PacketPlayer.h"

#include "platform/input/InputStatus.h"
#include "utils/InputQueue.h"
#include "utils/Joystick.h"
#include "utils/LittleEndian.h"
#include "utils/Timer.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// c(v): hundredths, limited to -100..100.
int32_t AxisPercent(int32_t value)
{
    // Integer division drops the remainder toward zero: -250 gives -2, 99 gives 0, and anything
    // from 10000 up gives 100.
    return std::clamp(value / 100, -100, 100);
}

// The inverse of the On... recorders further down: each case must take the values in the order its
// recorder stored them. Records with a payload fall to the default, since DispatchRecordedEvents
// delivers those.
void DispatchInput(const RecordedEvent& event, InputHandler& handler)
{
    const int32_t* v = event.values;
    switch (event.type) {
    case RecordedEvent::kMouseState:
        handler.OnMouseState({v[0], v[1], v[2], v[3]});
        break;
    case RecordedEvent::kJoystickEvent:
        // Undoes the packing in OnJoystickEvent: device 2 with kind 1 is stored as 131073, which
        // splits into 131073 >> 16 = 2 and 131073 & 0xFFFF = 1.
        handler.OnJoystickEvent({v[0] >> 16, v[0] & 0xFFFF, {v[1], v[2], v[3]}});
        break;
    case RecordedEvent::kReservedEvent:
        handler.OnReservedEvent(v[0]);
        break;
    case RecordedEvent::kKeyUp:
        handler.OnKeyUp(v[0], v[1]);
        break;
    case RecordedEvent::kKeyDown:
        handler.OnKeyDown(v[0], v[1], v[2] != 0);
        break;
    case RecordedEvent::kKeyInput:
        handler.OnKeyInput(v[0], v[1], v[2] != 0);
        break;
    default:
        break;
    }
}

} // namespace

PacketPlayer& PacketPlayer::Instance()
{
    static PacketPlayer player;
    return player;
}

// No closing frame record is written here; that is the work of Stop, which has to run first if the
// last recorded frame is to play back.
PacketPlayer::~PacketPlayer()
{
    CloseFile();
}

bool PacketPlayer::StartRecording(const std::string& path)
{
    // Any earlier recording must be finished and closed before m_file is overwritten below.
    Stop();
    // The file holds what the servers sent, so only its owner may read it, also when it existed before.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // The mode given to open counts only for a file it creates, so fchmod narrows an existing one
    // before anything is written. Once fdopen succeeds the stream owns the descriptor and fclose
    // releases it; on either failure the descriptor is still ours to close, and m_file is null.
    if (::fchmod(descriptor, 0600) != 0 || !(m_file = ::fdopen(descriptor, "wb"))) {
        ::close(descriptor);
        return false;
    }
    m_modifiers = ReadModifierMask();
    // ReadNextFrame accepts only a frame record at the start of a file, and messages that arrive
    // before the next ProcessFrame need a frame to belong to.
    WriteEvent(RecordedEvent::kFrame, static_cast<int32_t>(m_modifiers), 0, 0, 0);
    return true;
}

bool PacketPlayer::StartPlayback(const std::string& path)
{
    Stop();
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return false;
    // The size is found by seeking to the end and back. ReadRecord uses it to refuse a payload
    // longer than the rest of the file.
    if (std::fseek(m_file, 0, SEEK_END) != 0 || (m_fileSize = std::ftell(m_file)) < 0 ||
        std::fseek(m_file, 0, SEEK_SET) != 0) {
        CloseFile();
        return false;
    }
    m_playing = true;
    return true;
}

void PacketPlayer::Stop()
{
    // A closing frame record completes the last frame: playback reads a frame only up to the next one.
    if (IsRecording())
        WriteEvent(RecordedEvent::kFrame, static_cast<int32_t>(m_modifiers), 0, 0, 0);
    // The closing record above needs the file still attached, so closing comes after it. The
    // modifier mask and frame time keep their last values.
    CloseFile();
    m_playing = false;
    m_events.clear();
}

void PacketPlayer::CloseFile()
{
    if (m_file)
        std::fclose(m_file);
    // A null m_file is what makes IsRecording false and turns the write methods into no-ops, so it
    // must never keep a closed stream.
    m_file = nullptr;
    m_fileSize = 0;
}

uint32_t PacketPlayer::ReadModifierMask() const
{
    // Calling an empty std::function throws, so without a hook no modifier counts as held.
    // Otherwise the bits add up: Shift and Control together give 1 | 4 = 5.
    if (!m_hooks.isKeyDown)
        return 0;
    uint32_t mask = 0;
    if (m_hooks.isKeyDown(platform::vk::kShift))
        mask |= kShift;
    if (m_hooks.isKeyDown(platform::vk::kAlt))
        mask |= kAlt;
    if (m_hooks.isKeyDown(platform::vk::kControl))
        mask |= kControl;
    return mask;
}

uint32_t PacketPlayer::BeginFrame()
{
    if (!m_playing) {
        m_modifiers = ReadModifierMask();
        // Tells ProcessLiveFrame not to query the keys a second time in this frame.
        m_modifiersRead = true;
    }
    return m_modifiers;
}

void PacketPlayer::ProcessFrame(InputHandler& handler)
{
    // When AdvancePlayback reaches the end of the recording it clears m_playing, so the same frame
    // already takes the live path here.
    if (m_playing)
        ProcessPlaybackFrame(handler);
    else
        ProcessLiveFrame(handler);
}

void PacketPlayer::ProcessLiveFrame(InputHandler& handler)
{
    // The key query counts a press since the last query: the mask is read once a frame.
    if (!m_modifiersRead)
        m_modifiers = ReadModifierMask();
    // Cleared each frame, so that a frame without a BeginFrame call reads the mask for itself.
    m_modifiersRead = false;
    // The frame record has to come before the frame's input records, because playback assigns
    // records to the frame record ahead of them. Without a file this call and the recorders below
    // write nothing.
    WriteEvent(RecordedEvent::kFrame, static_cast<int32_t>(m_modifiers), 0, 0, 0);

    // Polling fills the joystick event queue, so it precedes the loop that drains that queue;
    // otherwise joystick input would arrive a frame late.
    if (Joystick* joystick = m_hooks.joystick ? m_hooks.joystick() : nullptr) {
        OnJoystick(*joystick);
        handler.OnJoystick(*joystick);
    }

    MouseStateQueue& mouse = MouseStateQueue::Instance();
    if (!mouse.IsEmpty()) {
        MouseState merged;
        MouseState state;
        // All queued states become one call: movement and wheel are summed, while buttons are
        // ORed, so a button seen down in any of them counts as down for the frame. Moves of 3 and
        // -1 give 2.
        while (mouse.Pop(state)) {
            merged.buttons |= state.buttons;
            merged.dx += state.dx;
            merged.dy += state.dy;
            merged.wheel += state.wheel;
        }
        OnMouseState(merged);
        handler.OnMouseState(merged);
    }

    JoystickEvent joystickEvent;
    while (JoystickEventQueue::Instance().Pop(joystickEvent)) {
        OnJoystickEvent(joystickEvent);
        handler.OnJoystickEvent(joystickEvent);
    }

    KeyEvent key;
    while (KeyEventQueue::Instance().Pop(key)) {
        if (key.kind == KeyEvent::kUp) {
            OnKeyUp(key.scanCode, key.character);
            handler.OnKeyUp(key.scanCode, key.character);
        } else {
            // One press becomes two records and two handler calls, down then input. Only the input
            // call carries the repeat state; the down flag is false for live keys. Recording comes
            // first, so records the handler adds itself land after the key's own.
            OnKeyDown(key.scanCode, key.character, false);
            OnKeyInput(key.scanCode, key.character, key.repeat != 0);
            handler.OnKeyDown(key.scanCode, key.character, false);
            handler.OnKeyInput(key.scanCode, key.character, key.repeat != 0);
        }
    }
}

void PacketPlayer::ProcessPlaybackFrame(InputHandler& handler)
{
    // Live keys only reach the engine's key filter, so its switches still work while a recording plays.
    KeyEvent key;
    while (KeyEventQueue::Instance().Pop(key)) {
        if (key.kind == KeyEvent::kDown && m_hooks.keyFilter)
            m_hooks.keyFilter(key.character);
    }
    // Live input is thrown away each frame, so that it does not pile up and burst into the game
    // when playback ends.
    MouseStateQueue::Instance().Clear();
    JoystickEventQueue::Instance().Clear();
    // The handler must not stop or advance playback from inside this loop, since both clear
    // m_events while it is being walked.
    for (const RecordedEvent& event : m_events)
        DispatchInput(event, handler);
}

void PacketPlayer::AdvancePlayback()
{
    // The timer is set only after a whole frame was read; when playback ends here it keeps its
    // time.
    if (m_file && m_playing && ReadNextFrame())
        Timer::Instance()->SetMilliseconds(m_frameTime);
}

void PacketPlayer::DispatchRecordedEvents(int32_t type, InputHandler& handler)
{
    if (!RecordedEvent::HasPayload(type))
        return;
    for (const RecordedEvent& event : m_events) {
        // The payload pointer leads into m_events and holds only until the next frame is read or
        // playback stops.
        if (event.type == type && !event.payload.empty())
            handler.OnReservedPair(event.payload.data(), static_cast<int32_t>(event.payload.size()));
    }
}

bool PacketPlayer::RecordPacket(int32_t type, const uint8_t* bytes, int32_t length)
{
    if (!m_file)
        return false;
    if (m_playing)
        return true;
    // A record the reader would refuse would end every later playback at this point.
    if (!RecordedEvent::HasPayload(type) || !bytes || length < 1 || length > RecordedEvent::kMaxPayload)
        return false;
    // The length goes into the second value, where ReadRecord looks for it.
    const int32_t values[4] = {0, length, 0, 0};
    return WriteRecord(type, values, bytes, length);
}

bool PacketPlayer::WriteEvent(int32_t type, int32_t value1, int32_t value2, int32_t value3, int32_t value4)
{
    // A payload type is refused because the reader would take the bytes of the following record
    // for its payload.
    if (!m_file || m_playing || RecordedEvent::HasPayload(type))
        return false;
    const int32_t values[4] = {value1, value2, value3, value4};
    return WriteRecord(type, values, nullptr, 0);
}

// The header is a run of little-endian 32-bit words: the type at byte 0, the time at 4 and the
// four values at 8, 12, 16 and 20. ReadRecord must keep the same layout. Callers have checked that
// m_file is set.
bool PacketPlayer::WriteRecord(int32_t type, const int32_t values[4], const uint8_t* payload, int32_t length)
{
    uint8_t header[RecordedEvent::kHeaderSize];
    PutU32LE(header, static_cast<uint32_t>(type));
    // Playback ends at a record whose time differs from its frame's, so the timer must not move
    // between a frame record and the last record of that frame.
    PutU32LE(header + 4, Timer::Instance()->GetMilliseconds());
    for (int i = 0; i < 4; ++i)
        PutU32LE(header + 8 + 4 * i, static_cast<uint32_t>(values[i]));
    // A failed write is not looked at: the record is lost.
    std::fwrite(header, 1, sizeof header, m_file);
    if (length > 0)
        std::fwrite(payload, 1, size_t(length), m_file);
    // Whole frames reach the disk as they end, so a recording survives the program stopping.
    if (type == RecordedEvent::kFrame)
        std::fflush(m_file);
    return true;
}

void PacketPlayer::OnMouseState(const MouseState& state)
{
    WriteEvent(RecordedEvent::kMouseState, state.buttons, state.dx, state.dy, state.wheel);
}

void PacketPlayer::OnJoystickEvent(const JoystickEvent& event)
{
    // The kind must stay within 0 to 65535, or it would spill into the device number when
    // DispatchInput splits the word.
    WriteEvent(RecordedEvent::kJoystickEvent, event.device * 65536 + event.kind, event.values[0],
               event.values[1], event.values[2]);
}

void PacketPlayer::OnReservedEvent(int32_t value)
{
    WriteEvent(RecordedEvent::kReservedEvent, value, 0, 0, 0);
}

void PacketPlayer::OnKeyUp(int32_t scanCode, int32_t character)
{
    WriteEvent(RecordedEvent::kKeyUp, scanCode, character, 0, 0);
}

void PacketPlayer::OnKeyDown(int32_t scanCode, int32_t character, bool flag)
{
    WriteEvent(RecordedEvent::kKeyDown, scanCode, character, flag ? 1 : 0, 0);
}

void PacketPlayer::OnKeyInput(int32_t scanCode, int32_t character, bool repeat)
{
    WriteEvent(RecordedEvent::kKeyInput, scanCode, character, repeat ? 1 : 0, 0);
}

bool PacketPlayer::ReadRecord(RecordedEvent& event)
{
    uint8_t header[RecordedEvent::kHeaderSize];
    // The clean end of the file and a header cut short look the same to the caller.
    if (std::fread(header, 1, sizeof header, m_file) != sizeof header)
        return false;
    event.type = static_cast<int32_t>(GetU32LE(header));
    event.time = GetU32LE(header + 4);
    for (int i = 0; i < 4; ++i)
        event.values[i] = static_cast<int32_t>(GetU32LE(header + 8 + 4 * i));
    event.payload.clear();
    if (!RecordedEvent::HasPayload(event.type))
        return true;
    const int32_t length = event.values[1];
    const int64_t left = m_fileSize - std::ftell(m_file);
    // Checked before the resize, so a damaged length cannot cause a large allocation. With 10
    // bytes left in the file, a length of 11 is refused.
    if (length < 1 || length > RecordedEvent::kMaxPayload || length > left)
        return false;
    event.payload.resize(size_t(length));
    return std::fread(event.payload.data(), 1, event.payload.size(), m_file) == event.payload.size();
}

bool PacketPlayer::ReadNextFrame()
{
    if (!m_file || !m_playing)
        return false;
    m_events.clear();
    RecordedEvent event;
    // The file must stand at a frame record here: at the start of the file, or where the previous
    // call sought back to.
    if (!ReadRecord(event) || event.type != RecordedEvent::kFrame) {
        EndPlayback();
        return false;
    }
    m_frameTime = event.time;
    m_modifiers = static_cast<uint32_t>(event.values[0]);
    for (;;) {
        // The frame's end shows only when the next frame record has been read, so the position is
        // kept to return to it. With frames at 0 and 48 and a key record at 24, the call collects
        // the key and leaves the file at 48 for the next call.
        const long position = std::ftell(m_file);
        if (!ReadRecord(event)) {
            // Reached also after the closing frame record, which has nothing behind it; that
            // record ends the frame before it and is not played itself.
            EndPlayback();
            return false;
        }
        if (event.type == RecordedEvent::kFrame) {
            std::fseek(m_file, position, SEEK_SET);
            return true;
        }
        if (event.time != m_frameTime) {
            EndPlayback();
            return false;
        }
        m_events.push_back(std::move(event));
        // A moved-from payload has no specified content, so the next read starts from a fresh
        // event.
        event = RecordedEvent{};
    }
}

void PacketPlayer::PollJoysticks(Joystick& joystick)
{
    JoystickEventQueue& queue = JoystickEventQueue::Instance();
    // The count is asked again after every device.
    for (int32_t device = 0; device < joystick.GetDeviceCount(); ++device) {
        // The change, hat, button and slider queries below take no device number, so the update
        // for this device has to come before them.
        joystick.Update(device);
        // Each axis word carries the rotation in the high half and the position in the low half:
        // rx -3000 and x 5000 give -30 * 65536 + 50 = -1966030. A negative low half borrows from
        // the high one, so a receiver must take the low 16 bits as signed and subtract them before
        // dividing.
        const int32_t x = joystick.GetX(device), y = joystick.GetY(device), z = joystick.GetZ(device);
        const int32_t rx = joystick.GetRx(device), ry = joystick.GetRy(device), rz = joystick.GetRz(device);
        // Axes away from the centre repeat every frame; at the centre only the return is reported.
        if (x != 0 || y != 0 || z != 0 || rx != 0 || ry != 0 || rz != 0 ||
            joystick.HasChanged(Joystick::kAxesChanged))
            queue.Push({device,
                        JoystickEvent::kAxes,
                        {AxisPercent(rx) * 65536 + AxisPercent(x), AxisPercent(ry) * 65536 + AxisPercent(y),
                         AxisPercent(rz) * 65536 + AxisPercent(z)}});
        // Like the axes, a hat held away from the centre repeats every frame, while buttons and
        // sliders are queued only on a change.
        if (joystick.HasChanged(Joystick::kHatsChanged) || !joystick.IsPovCentered(0) ||
            !joystick.IsPovCentered(1) || !joystick.IsPovCentered(2))
            queue.Push(
                {device, JoystickEvent::kHats, {joystick.GetPov(0), joystick.GetPov(1), joystick.GetPov(2)}});
        if (joystick.HasChanged(Joystick::kButtonsChanged)) {
            uint32_t mask = 0;
            // The mask has 32 bits and a shift by 32 or more is undefined, so further buttons are
            // left out. Buttons 0 and 5 down give 1 + 32 = 33.
            const int32_t buttons = std::min(joystick.GetButtonCount(device), 32);
            for (int32_t button = 0; button < buttons; ++button) {
                if (joystick.IsButtonDown(button))
                    mask |= 1u << button;
            }
            queue.Push({device, JoystickEvent::kButtons, {static_cast<int32_t>(mask), 0, 0}});
        }
        if (joystick.HasChanged(Joystick::kSlidersChanged))
            queue.Push({device, JoystickEvent::kSliders, {joystick.GetSlider(0), joystick.GetSlider(1), 0}});
    }
}

// Stop adds no closing record in this case, because a playing file does not count as recording.
void PacketPlayer::EndPlayback()
{
    // The frame read so far is never dispatched.
    Stop();
}
