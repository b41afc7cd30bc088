// Key-map commands, key-name parsing, binding look-ups and the per-frame held-action state.
#include "vlclient/frontend/KeyMap.h"

#include "platform/input/ScanCodes.h"
#include "testkit/CapturingLogSink.h"
#include "utils/CommandParser.h"

#include <gtest/gtest.h>

namespace {

// Keyboard scan codes. 54 is the right-hand Shift, which the map folds onto 42, so a binding on
// kShift also answers to kRightShift.
constexpr uint8_t kW = 17, kA = 30, kShift = 42, kRightShift = 54, kCtrl = 29, kAlt = 56;
// Forward and Jump have a held state that IsActionDown reports. Autorun is an event action, looked
// up with FindEventAction, and has no held state.
constexpr int kForward = 0, kJump = 8, kAutorun = 25;

struct KeyMapTest : ::testing::Test {
    CommandParser parser;
    KeyMapCommands commands;
    KeyMap map;
    testkit::CapturingLogSink log;

    KeyMapTest() { commands.SetTarget(&map); }

    // The modifiers go in first because UpdateActionStates resolves the held keys against them.
    // EndFrame is left to the tests, which check what it changes.
    void Frame(int32_t modifiers)
    {
        map.SetFrameModifiers(modifiers);
        map.UpdateActionStates();
    }
};

} // namespace

TEST(KeyMapNames, EveryKeyNameParsesAndKeyboardKeysReachSdl)
{
    const auto& names = KeyMap::KeyNames();
    EXPECT_EQ(names.size(), 152u);
    for (const auto& [name, code] : names) {
        uint8_t parsed = 0;
        // Starting at -1 shows that the parser writes 0 itself for a name without a prefix.
        int32_t modifiers = -1;
        ASSERT_TRUE(KeyMap::ParseKeyName(name, parsed, modifiers)) << name;
        // Right-hand modifiers parse to the left-hand code, so the table's code is folded before
        // comparing: "Right Shift" is 54 in the table and parses to 42.
        EXPECT_EQ(parsed, KeyMap::FoldModifier(code)) << name;
        EXPECT_EQ(modifiers, 0) << name;
        if (code < 212) {
            EXPECT_EQ(platform::ScanCodeFromSdl(platform::SdlFromScanCode(code)), code) << name;
        }
    }
}

TEST(KeyMapNames, ParseCases)
{
    struct Case {
        std::string text;
        bool ok;
        uint8_t code;
        int32_t modifiers;
    };
    // The plus sign divides prefix from key but is also part of "Num Pad +", which parses alone
    // and fails behind a prefix. When every part is a modifier, one of them becomes the key:
    // Ctrl+Shift gives Ctrl with no modifier, Ctrl+Alt gives Ctrl with ModAlt, Shift+Alt gives Alt
    // with none.
    const Case cases[] = {
        {"w", true, kW, 0},
        {"Right Shift", true, kShift, 0},
        {"Shift+W", true, kW, ModShift},
        {"  ctrl + alt + W ", true, kW, ModCtrl | ModAlt},
        {"Ctrl+Shift", true, kCtrl, 0},
        {"Ctrl+Alt", true, kCtrl, ModAlt},
        {"Shift+Alt", true, kAlt, 0},
        {"Num Pad +", true, 78, 0},
        {"Shift+Num Pad +", false, 0, 0},
        {"A+B", false, 0, 0},
        {"Shift+", false, 0, 0},
        {"Shift+Nothing", false, 0, 0},
        {"Nothing", false, 0, 0},
        {"Shift+Right Ctrl", true, kCtrl, 0},
        {"Shift+" + std::string(300, 'x'), false, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t code = 0;
        int32_t modifiers = 0;
        ASSERT_EQ(KeyMap::ParseKeyName(c.text, code, modifiers), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.text;
            EXPECT_EQ(modifiers, c.modifiers) << c.text;
        }
    }
}

TEST(KeyMapNames, CodeAndActionNames)
{
    std::string text;
    const std::pair<uint8_t, const char*> names[] = {
        {42, "shift"},
        {157, "ctrl"},
        {184, "alt"},
        {254, "Mouse Button 2"},
        {255, "Left Mouse Button"},
        {253, "Middle Mouse Button"},
        {219, "Joystick Button 8"},
        {221, "Application"},
        {17, "W"},
        {'q', "Q"},
    };
    for (const auto& [code, name] : names) {
        KeyMap::KeyCodeToName(code, text);
        EXPECT_EQ(text, name) << int(code);
    }
    // ToString names a single modifier, so Shift and Ctrl together print as Shift, whereas
    // GetKeysForAction spells out both, as in "Shift+Ctrl+A".
    KeyBinding{kW, ModShift | ModCtrl}.ToString(text);
    EXPECT_EQ(text, "Shift+W");

    int id = -1;
    EXPECT_TRUE(KeyMap::FindActionByName("toggle weather", id));
    EXPECT_EQ(id, 119);
    EXPECT_FALSE(KeyMap::FindActionByName("Fly", id));
    EXPECT_TRUE(KeyMap::GetActionName(27, text));
    EXPECT_EQ(text, "Use Item");
    // The text still holds "Use Item" here, so the empty result proves that a failed look-up
    // clears it. Valid ids run from 0 to 119.
    for (int bad : {-1, 120}) {
        EXPECT_FALSE(KeyMap::GetActionName(bad, text));
        EXPECT_EQ(text, "");
    }
}

TEST_F(KeyMapTest, CommandsBindReplaceAndRemove)
{
    parser.ExecuteLine("km_addbinding W Forward");
    // Key and modifiers together identify a binding: this line replaces Forward on plain W, while
    // the next one adds Shift+W beside it.
    parser.ExecuteLine("km_addstickybinding W Jump");
    parser.ExecuteLine("km_addbinding \"Shift+W\" autorun");
    std::vector<std::pair<std::string, std::string>> list;
    map.ListBindings(list);
    const std::vector<std::pair<std::string, std::string>> expected = {{"Shift+W", "Autorun"}, {"W", "Jump"}};
    EXPECT_EQ(list, expected);

    std::vector<std::string> keys;
    map.AddBinding(kJump, kA, ModShift | ModCtrl);
    ASSERT_TRUE(map.GetKeysForAction(kJump, keys));
    EXPECT_EQ(keys, (std::vector<std::string>{"W", "Shift+Ctrl+A"}));

    parser.ExecuteLine("km_removebinding W");
    // Unlike km_addbinding, removal stays silent on an unknown key name or a missing argument,
    // which the empty log confirms.
    parser.ExecuteLine("km_removebinding Nothing");
    parser.ExecuteLine("km_removebinding");
    EXPECT_FALSE(map.GetKeysForAction(kForward, keys));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KeyMapTest, BadCommandsLogAndKeepBindings)
{
    map.AddBinding(kForward, kW, 0);
    const std::pair<const char*, const char*> bad[] = {
        {"km_addbinding W", "Usage: km_addbinding  <keyname> <action>"},
        {"km_addbinding Nothing Jump", "km_addbinding: Invalid key name 'Nothing'"},
        {"km_addbinding W Fly", "km_addbinding: Invalid game action 'Fly'"},
    };
    for (const auto& [line, message] : bad) {
        log.Clear();
        parser.ExecuteLine(line);
        EXPECT_TRUE(log.Contains(message)) << line;
    }
    int action = -1;
    EXPECT_TRUE(map.FindAction(kW, action, -1, false));
    EXPECT_EQ(action, kForward);

    // Without a target the commands do nothing.
    commands.SetTarget(nullptr);
    parser.ExecuteLine("km_addbinding A Jump");
    EXPECT_FALSE(map.FindAction(kA, action, 0, false));
}

TEST_F(KeyMapTest, LookupsFollowTheFrameModifiers)
{
    map.AddBinding(kAutorun, kW, ModShift);
    map.AddBinding(kJump + 30, kW, 0);
    map.AddBinding(kForward, kA, 0);
    int action = -1;
    map.SetFrameModifiers(ModShift | ModAlt);
    // Shift and Alt are both held, yet the Shift+W binding is found and wins over plain W, which
    // is bound to action 38 (kJump + 30).
    EXPECT_TRUE(map.FindEventAction(kW, action, true));
    EXPECT_EQ(action, kAutorun);
    EXPECT_FALSE(map.FindEventAction(kA, action, true));
    // With the last argument false, the plain binding of A is found although modifiers are held;
    // with true, as below, it has to match them and is not.
    EXPECT_TRUE(map.FindAction(kA, action, -1, false));
    EXPECT_EQ(action, kForward);
    EXPECT_FALSE(map.FindAction(kA, action, -1, true));
    map.SetFrameModifiers(0);
    EXPECT_TRUE(map.FindEventAction(kW, action, true));
    EXPECT_EQ(action, kJump + 30);
    // Bindings with two modifier bits are never found.
    map.AddBinding(kJump, kA, ModShift | ModCtrl);
    EXPECT_FALSE(map.FindAction(kA, action, ModShift | ModCtrl, true));
}

TEST_F(KeyMapTest, HeldActionsResolveAgainstModifiers)
{
    // Only Shift+W bound: W drives Forward with or without Shift.
    map.AddBinding(kForward, kW, ModShift);
    map.OnKeyPressed(kW);
    Frame(0);
    EXPECT_TRUE(map.IsActionDown(kForward));
    Frame(ModShift);
    EXPECT_TRUE(map.IsActionDown(kForward));
    EXPECT_TRUE(map.WasActionDown(kForward));

    // W bound to Forward and Shift+W to an event action: Shift suppresses Forward.
    map.ClearBindings();
    map.AddBinding(kForward, kW, 0);
    map.AddBinding(kAutorun, kW, ModShift);
    // ClearBindings dropped the bindings but not the key state: W is still down from the press
    // above, so the new bindings take effect without another press.
    Frame(ModShift);
    EXPECT_FALSE(map.IsActionDown(kForward));
    Frame(0);
    EXPECT_TRUE(map.IsActionDown(kForward));

    // A modifier key drives its action directly, the right-hand key folded onto the left.
    map.AddBinding(kJump, kShift, 0);
    map.OnKeyPressed(kRightShift);
    Frame(ModShift);
    EXPECT_TRUE(map.IsActionDown(kJump));

    // -1 lies outside the id range, and 25 and 119 are event actions. Autorun stays false even
    // though W is held in a Shift frame and Shift+W is bound to it.
    for (int id : {-1, 25, 119})
        EXPECT_FALSE(map.IsActionDown(id) || map.WasActionDown(id)) << id;
}

TEST_F(KeyMapTest, PressAndReleaseInOneFrameCountsOnce)
{
    map.AddBinding(kForward, kW, 0);
    map.OnKeyPressed(kW);
    // The release arrives before the frame is evaluated. The press must survive until EndFrame, or
    // a quick tap would be lost.
    map.OnKeyReleased(kW);
    Frame(0);
    EXPECT_TRUE(map.IsActionDown(kForward));
    map.EndFrame();
    EXPECT_EQ(map.FrameModifiers(), 0);
    Frame(0);
    EXPECT_FALSE(map.IsActionDown(kForward));
    EXPECT_TRUE(map.WasActionDown(kForward));

    map.OnKeyPressed(kW);
    // ResetState forgets the pending press and also the previous frame's state, so WasActionDown
    // is false as well.
    map.ResetState();
    Frame(0);
    EXPECT_FALSE(map.IsActionDown(kForward) || map.WasActionDown(kForward));
}

TEST_F(KeyMapTest, ReleasedAndPressedAgainInOneFrameStaysHeld)
{
    map.AddBinding(kForward, kW, 0);
    map.OnKeyPressed(kW);
    Frame(0);
    map.EndFrame();
    // Let go and pressed again within one long frame: held on, frame after frame.
    map.OnKeyReleased(kW);
    map.OnKeyPressed(kW);
    // One frame would not be enough: a release left over from before the second press would take
    // effect at EndFrame and show from the second pass on.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(0);
        EXPECT_TRUE(map.IsActionDown(kForward)) << frame;
        map.EndFrame();
    }
    // A tap after that (pressed, let go) ends it at the frame's end as before.
    map.OnKeyPressed(kW);
    map.OnKeyReleased(kW);
    Frame(0);
    EXPECT_TRUE(map.IsActionDown(kForward));
    map.EndFrame();
    Frame(0);
    EXPECT_FALSE(map.IsActionDown(kForward));
}
