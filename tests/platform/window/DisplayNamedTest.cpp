// Whether the environment names a display a window could open on.
#include "platform/window/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

// Clears the three variables while it lives, then puts back what they held.
class ClearedDisplayEnvironment {
public:
    ClearedDisplayEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kDisplayVariables[i]);
            m_saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(kDisplayVariables[i]);
        }
    }
    ~ClearedDisplayEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            if (m_saved[i])
                setenv(kDisplayVariables[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kDisplayVariables[i]);
        }
    }

private:
    std::optional<std::string> m_saved[3];
};

TEST(DisplayNamed, AnyOfTheThreeVariablesWithAValueNamesADisplay)
{
    struct Case {
        const char* variable;
        const char* value;
        bool named;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},
        {"DISPLAY", "", false},
        {"DISPLAY", ":0", true},
        {"WAYLAND_DISPLAY", "wayland-0", true},
        {"SDL_VIDEODRIVER", "offscreen", true},
    };
    for (const Case& c : cases) {
        ClearedDisplayEnvironment cleared;
        if (c.variable != nullptr)
            setenv(c.variable, c.value, 1);
        EXPECT_EQ(platform::DisplayNamed(), c.named)
            << (c.variable ? c.variable : "none") << "=" << (c.value ? c.value : "");
    }
}

} // namespace
