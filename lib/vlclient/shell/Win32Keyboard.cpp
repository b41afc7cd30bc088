// The keyboard device: buffered keys into KeyEventQueue, with the keyboard's own auto-repeat.
#include "vlclient/shell/Win32Keyboard.h"

#include "platform/input/InputSystem.h"
#include "utils/DebugTrace.h"
#include "utils/InputQueue.h"
#include "vlclient/shell/InputDevices.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Owns the one keyboard that Instance hands out; pointers taken from it are no longer valid after
// Destroy.
std::unique_ptr<Win32Keyboard> g_keyboard;

void QueueKey(uint8_t scanCode, int32_t kind, uint8_t repeat)
{
    KeyEventQueue::Instance().Push({scanCode, 0, kind, repeat});
}

} // namespace

// Makes the keyboard on first use from the input window and input object of that moment. A call
// after Destroy makes a new one.
Win32Keyboard* Win32Keyboard::Instance()
{
    if (!g_keyboard)
        g_keyboard = std::make_unique<Win32Keyboard>(GetInputWindow(), GetInputObject());
    return g_keyboard.get();
}

void Win32Keyboard::Destroy()
{
    g_keyboard.reset();
}

Win32Keyboard::Win32Keyboard(void* window, platform::InputSystem* input) : m_window(window), m_input(input)
{
    // The device belongs to the input system, which must therefore outlive this object.
    if (m_input)
        m_device = &m_input->Keyboard();
    const platform::KeyRepeatSettings settings =
        m_input ? m_input->GetRepeatSettings() : platform::KeyRepeatSettings{};
    const int32_t speed = std::clamp(settings.speed, 0, 31);
    const int32_t delay = std::clamp(settings.delay, 0, 3);
    // Speed 0 gives 400 ms between repeats. Speed 31 gives 400 - 366 = 34 ms, so with the speed
    // clamped the lower bound of 10 is not reached.
    m_repeatInterval =
        static_cast<uint32_t>(std::clamp(400 - static_cast<int32_t>(std::lround(speed * 11.8)), 10, 400));
    // The four delay steps give 250, 500, 750 and 1000 ms before the first repeat.
    m_repeatDelay = static_cast<uint32_t>(250 * (delay + 1));
}

Win32Keyboard::~Win32Keyboard()
{
    if (m_device)
        m_device->Unacquire();
}

// Reads the keys buffered since the last call, queues them as events and then adds the repeats.
// Call it before the frame's input is used, and EndFrame afterwards. It does nothing while the
// window is without focus.
void Win32Keyboard::BeginFrame()
{
    if (!m_active || !m_device)
        return;
    const uint32_t now = m_input->TickCount();
    platform::BufferedKey keys[platform::KeyboardInput::kBufferSize];
    size_t count = 0;
    const platform::InputStatus status = m_device->ReadBuffered(keys, std::size(keys), count);
    switch (status) {
    case platform::InputStatus::Ok:
        break;
    case platform::InputStatus::InputLost:
    case platform::InputStatus::NotAcquired:
        // When the device cannot be acquired yet, the key states stay as they are and the next
        // frame tries again.
        if (m_device->Acquire() != platform::InputStatus::Ok)
            return;
        DebugPrint(nullptr, "Win32Keyboard::BeginFrame: Keyboard reacquired\n");
        // Releases were possibly missed while the device was lost, so every key is first let go
        // and then those still held are taken up again.
        ReleaseHeldKeys();
        TakeHeldKeys(now);
        return;
    case platform::InputStatus::BufferOverflow:
        // The keys read with the overflow are dropped: the held keys are taken afresh instead.
        DebugPrint(nullptr, "Win32Keyboard::BeginFrame: Keyboard input buffer has overflowed.\n");
        ReleaseHeldKeys();
        TakeHeldKeys(now);
        return;
    default:
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t scanCode = keys[i].scanCode;
        if (keys[i].pressed) {
            QueueKey(scanCode, KeyEvent::kDown, 0);
            // A press after a release in the same frame leaves the key held: the release mark goes, or the
            // frame's end would take the key up while it is down and it would never repeat.
            m_state[scanCode] = kDown;
            m_pressTime[scanCode] = now;
            m_repeating[scanCode] = false;
        } else {
            QueueKey(scanCode, KeyEvent::kUp, 0);
            // The key stays marked down until the frame ends.
            m_state[scanCode] |= kReleasedThisFrame;
        }
    }
    AutoRepeat(now);
}

void Win32Keyboard::AutoRepeat(uint32_t now)
{
    for (int key = 0; key < 256; ++key) {
        // The exact comparison leaves out keys that also carry the release mark, so a key let go
        // in this frame does not repeat.
        if (m_state[key] != kDown)
            continue;
        const uint8_t scanCode = static_cast<uint8_t>(key);
        if (m_repeating[key]) {
            // Adding the interval instead of storing the current time keeps the rhythm even when
            // frames come late. At most one repeat per key is queued in a call.
            if (m_pressTime[key] < now - m_repeatInterval) {
                QueueKey(scanCode, KeyEvent::kDown, 1);
                m_pressTime[key] += m_repeatInterval;
            }
        } else if (m_pressTime[key] < now - m_repeatDelay) {
            // A key pressed at 1000 with a delay of 250 first repeats in the first frame after
            // 1250. From then on the shorter interval counts from that frame's time.
            QueueKey(scanCode, KeyEvent::kDown, 1);
            m_pressTime[key] = now;
            m_repeating[key] = true;
        }
    }
}

void Win32Keyboard::EndFrame()
{
    for (uint8_t& state : m_state) {
        if (state & kReleasedThisFrame)
            state = 0;
    }
}

// Queues a release for the keys marked down and clears all three tables, so that no key stays
// stuck when its real release will not be seen.
void Win32Keyboard::ReleaseHeldKeys()
{
    for (int key = 0; key < 256; ++key) {
        if (m_state[key] & kDown)
            QueueKey(static_cast<uint8_t>(key), KeyEvent::kUp, 0);
    }
    m_state.fill(0);
    m_pressTime.fill(0);
    m_repeating.fill(false);
}

// Marks keys as held without queuing a press for them. Their first event is the repeat that
// AutoRepeat queues once the delay has passed.
void Win32Keyboard::TakeHeldKeys(uint32_t now)
{
    if (!m_device)
        return;
    uint8_t held[256];
    m_device->ReadImmediate(held);
    for (int key = 0; key < 256; ++key) {
        if (held[key] & kDown) {
            m_state[key] = kDown;
            m_pressTime[key] = now;
            m_repeating[key] = false;
        }
    }
}

void Win32Keyboard::NotifyLostFocus()
{
    DebugPrint(nullptr, "Win32Keyboard::NotifyLostFocus()\n");
    // Stops BeginFrame from reading until the focus returns.
    m_active = false;
    ReleaseHeldKeys();
}

// Starts again from the keys held at this moment and returns the tick count that was taken as
// their press time.
uint32_t Win32Keyboard::NotifyGotFocus()
{
    DebugPrint(nullptr, "Win32Keyboard::NotifyGotFocus()\n");
    m_active = true;
    ReleaseHeldKeys();
    // Without an input system of its own, the keyboard takes the time from the shared one.
    const uint32_t now = (m_input ? *m_input : GetInputSystem()).TickCount();
    TakeHeldKeys(now);
    return now;
}
