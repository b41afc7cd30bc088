// Whether the environment names a display a window could open on, and whether that display answers.
#include "platform/window/Display.h"
#include "testkit/XvfbDisplay.h"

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

// A display named but not there ends the start as no display does: SDL must not fall back on a driver that
// draws nowhere. An X server that runs answers.
TEST(DisplayAnswers, OnlyADisplayThatIsThereAnswers)
{
    testkit::XvfbDisplay xvfb;
    if (xvfb.Name().empty())
        GTEST_SKIP() << "Xvfb could not start";
    ClearedDisplayEnvironment cleared;
    std::string reason;
    EXPECT_FALSE(platform::DisplayAnswers(reason));
    EXPECT_NE(reason.find("DISPLAY and WAYLAND_DISPLAY are unset"), std::string::npos) << reason;

    // Display numbers this high are never served here.
    setenv("DISPLAY", ":987", 1);
    reason.clear();
    EXPECT_FALSE(platform::DisplayAnswers(reason));
    EXPECT_NE(reason.find(":987 (DISPLAY)"), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line";

    setenv("DISPLAY", xvfb.Name().c_str(), 1);
    reason.clear();
    EXPECT_TRUE(platform::DisplayAnswers(reason)) << reason;
}

} // namespace
