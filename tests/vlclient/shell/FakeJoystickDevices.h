// Game controllers for tests: each is described by the test, which can change its state, fail its set-up
// steps or its reads at any time.
#pragma once

#include "platform/input/JoystickDevices.h"

#include <memory>
#include <string>
#include <vector>

namespace inputtest {

// Stands in for the platform's controller layer, so that tests decide what each controller reports
// and which step fails. A test fills FakeController records in FakeJoystickDevices; Open wraps one
// in a Device that refers to the record rather than copying it. Later changes to the record
// therefore reach an opened device at once, and its counters can be read back from the test.
struct FakeController {
    platform::JoystickCaps caps{6, 4, 1};
    std::string name = "Stick";
    std::vector<platform::JoystickObject> objects;
    bool failOpen = false;
    bool failCaps = false;
    bool failName = false;
    bool refuseRange = false;
    bool refuseDeadZone = false;
    bool failPoll = false;
    bool failAcquire = false;
    platform::JoystickState state;
    int polls = 0;
    int acquires = 0;
    // Holds every dead zone asked for, in call order, the refused ones included.
    std::vector<std::pair<platform::JoystickAxis, int32_t>> deadZones;

    // Buttons named as given, in order.
    FakeController& Buttons(std::vector<std::string> names)
    {
        // The count is replaced but the objects are appended, so call this once per controller.
        caps.buttons = static_cast<int32_t>(names.size());
        for (std::string& name : names)
            objects.push_back({platform::JoystickObject::Kind::Button, std::move(name)});
        return *this;
    }
};

class FakeJoystickDevices final : public platform::JoystickDevices {
public:
    // Must not be resized once a device is open, since devices keep references to the elements.
    std::vector<FakeController> controllers;

    int32_t CountAttached() override { return static_cast<int32_t>(controllers.size()); }
    std::unique_ptr<platform::JoystickDevice> Open(int32_t index) override
    {
        // An index out of range throws from at() instead of returning null.
        FakeController& controller = controllers.at(size_t(index));
        if (controller.failOpen)
            return nullptr;
        return std::make_unique<Device>(controller);
    }

private:
    class Device final : public platform::JoystickDevice {
    public:
        explicit Device(FakeController& controller) : m_c(controller) {}
        bool GetCapabilities(platform::JoystickCaps& caps) override
        {
            caps = m_c.caps;
            return !m_c.failCaps;
        }
        bool GetProductName(std::string& name) override
        {
            name = m_c.name;
            return !m_c.failName;
        }
        std::vector<platform::JoystickObject> EnumObjects() override { return m_c.objects; }
        bool SetAxisRange(platform::JoystickAxis, int32_t, int32_t) override { return !m_c.refuseRange; }
        bool SetAxisDeadZone(platform::JoystickAxis axis, int32_t zone) override
        {
            m_c.deadZones.emplace_back(axis, zone);
            return !m_c.refuseDeadZone;
        }
        bool Poll() override
        {
            // Counted before the result is decided, so failed polls count as well.
            ++m_c.polls;
            return !m_c.failPoll;
        }
        bool Acquire() override
        {
            ++m_c.acquires;
            return !m_c.failAcquire;
        }
        bool GetState(platform::JoystickState& state) override
        {
            // Reading the state cannot fail here; a test makes a read fail through failPoll.
            state = m_c.state;
            return true;
        }

    private:
        FakeController& m_c;
    };
};

} // namespace inputtest
