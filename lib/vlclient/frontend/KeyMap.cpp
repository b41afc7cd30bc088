// Bindings of input keys to game actions for one control context, and the per-frame held-action state.
#include "vlclient/frontend/KeyMap.h"

#include "utils/AsciiCase.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/DebugTrace.h"
#include "utils/LogSink.h"
#include "utils/ScriptRunGuard.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns text key names and action names into bindings, then answers which action a key triggers or
// whether a held action is on. The table position is the action id: ids 0 to 24, up to "Voice
// Transmit", are held actions kept in m_stateTable, and those from "Autorun" on are events kept in
// m_eventTable. Script commands reach CommandCallback, which parses both names and calls
// AddBinding. In a frame, the modifiers and key events come first, then UpdateActionStates, then
// EndFrame, which applies the releases and drops the modifiers.
const char* const kActionNames[KeyMap::kActionCount] = {
    "Forward",
    "Backward",
    "Turn Left",
    "Turn Right",
    "Strafe Left",
    "Strafe Right",
    "Walk/Run",
    "Weapon Fire",
    "Jump",
    "Crouch",
    "Look Left",
    "Look Right",
    "Move Third Person Camera",
    "Raise Camera",
    "Lower Camera",
    "Pan Camera Left",
    "Pan Camera Right",
    "Move Camera In",
    "Move Camera Out",
    "Flight Elevate",
    "Flight Lower",
    "Brake",
    "Flight Afterburners",
    "Toggle Squad List",
    "Voice Transmit",
    "Autorun",
    "Toggle Crouch",
    "Use Item",
    "Use Left Hip Holster",
    "Use Right Hip Holster",
    "Use Left Back Holster",
    "Use Right Back Holster",
    "Use Knife Holster",
    "Use Quickslot 1",
    "Use Quickslot 2",
    "Use Quickslot 3",
    "Use Quickslot 4",
    "Use Quickslot 5",
    "Use Quickslot 6",
    "Use Quickslot 7",
    "Use Quickslot 8",
    "Use Quickslot 9",
    "Use Quickslot 10",
    "Clear HUD",
    "Open Chat",
    "Open Chat Slash",
    "Open Chat Reply",
    "Chat Window PgUp",
    "Chat Window PgDn",
    "Status Window PgUp",
    "Status Window PgDn",
    "Change Fire Mode",
    "Change Ammunition",
    "Drop Item",
    "Exit Vehicle",
    "Toggle Stealth Suit",
    "Reload",
    "Open Voice Macros",
    "Toggle Help Page",
    "Zoom",
    "Smooth Zoom",
    "Radar Increase",
    "Radar Decrease",
    "Toggle Inventory",
    "Toggle Chat Pane",
    "Toggle Character Pane",
    "Toggle Management Pane",
    "Toggle Outfit Pane",
    "Toggle Player Pane",
    "Toggle Vehicle Pane",
    "Toggle User Interface",
    "Toggle Third Person Camera",
    "Toggle Mouse Look",
    "Look Center",
    "Toggle Overhead Map",
    "Toggle Proximity Map",
    "Toggle Performance",
    "Cycle Character Names",
    "Screenshot",
    "Bail Vehicle",
    "Reset Controls",
    "Cruise 0 Percent Power",
    "Cruise 10 Percent Power",
    "Cruise 20 Percent Power",
    "Cruise 30 Percent Power",
    "Cruise 40 Percent Power",
    "Cruise 50 Percent Power",
    "Cruise 60 Percent Power",
    "Cruise 70 Percent Power",
    "Cruise 80 Percent Power",
    "Cruise 90 Percent Power",
    "Cruise 100 Percent Power",
    "Cruise Increment Power",
    "Cruise Decrement Power",
    "Squad Msg 1",
    "Squad Msg 2",
    "Squad Msg 3",
    "Squad Msg 4",
    "Squad Msg 5",
    "Squad Msg 6",
    "Squad Msg 7",
    "Squad Msg 8",
    "Squad Msg 9",
    "Squad Msg 10",
    "Toggle Help",
    "Announcer Next",
    "Announcer Close",
    "Zoom In",
    "Zoom Out",
    "Center On Player",
    "Global View",
    "Toggle Battleplans",
    "Toggle Facility Warnings",
    "Toggle Equipment",
    "Toggle Hot Spots",
    "Toggle Rsrc Facility Info",
    "Toggle SOI",
    "Toggle Squad",
    "Toggle Text",
    "Toggle Weather",
};

// Builds the table that LookupKeyName searches by name and KeyCodeToName searches by code. Several
// names may share a code, as "Left Shift" and "Shift" both give 42, so either spelling can be
// parsed.
std::vector<std::pair<std::string, uint8_t>> BuildKeyNames()
{
    std::vector<std::pair<std::string, uint8_t>> names = {
        {"Left Mouse Button", 255},
        {"Right Mouse Button", 254},
        {"Middle Mouse Button", 253},
        {"Mouse Wheel Up", 247},
        {"Mouse Wheel Down", 246},
        {"Enter", 28},
        {"Left Shift", 42},
        {"Right Shift", 54},
        {"Left Alt", 56},
        {"Right Alt", 184},
        {"Left Ctrl", 29},
        {"Right Ctrl", 157},
        {"Shift", 42},
        {"Alt", 56},
        {"Ctrl", 29},
        {"Space", 57},
        {"Backspace", 14},
        {"Tab", 15},
        {"Caps Lock", 58},
        {"Escape", 1},
        {"Page Up", 201},
        {"Page Down", 209},
        {"End", 207},
        {"Home", 199},
        {"Left Arrow", 203},
        {"Right Arrow", 205},
        {"Up Arrow", 200},
        {"Down Arrow", 208},
        {"Print Screen", 183},
        {"Scroll Lock", 70},
        {"Pause", 197},
        {"Insert", 210},
        {"Delete", 211},
        {"Left Window", 219},
        {"Right Window", 220},
        {"Application", 221},
        {"Num Lock", 69},
        {"Num Pad /", 181},
        {"Num Pad *", 55},
        {"Num Pad -", 74},
        {"Num Pad +", 78},
        {"Num Pad .", 83},
        {"Num Pad Enter", 156},
        {"Num Pad 0", 82},
        {"Num Pad 1", 79},
        {"Num Pad 2", 80},
        {"Num Pad 3", 81},
        {"Num Pad 4", 75},
        {"Num Pad 5", 76},
        {"Num Pad 6", 77},
        {"Num Pad 7", 71},
        {"Num Pad 8", 72},
        {"Num Pad 9", 73},
        {"F11", 87},
        {"F12", 88},
        {"`", 41},
        {"-", 12},
        {"=", 13},
        {"Backslash", 43},
        {"[", 26},
        {"]", 27},
        {";", 39},
        {"'", 40},
        {",", 51},
        {".", 52},
        {"/", 53},
        {"A", 30},
        {"B", 48},
        {"C", 46},
        {"D", 32},
        {"E", 18},
        {"F", 33},
        {"G", 34},
        {"H", 35},
        {"I", 23},
        {"J", 36},
        {"K", 37},
        {"L", 38},
        {"M", 50},
        {"N", 49},
        {"O", 24},
        {"P", 25},
        {"Q", 16},
        {"R", 19},
        {"S", 31},
        {"T", 20},
        {"U", 22},
        {"V", 47},
        {"W", 17},
        {"X", 45},
        {"Y", 21},
        {"Z", 44},
        {"0", 11},
    };
    // Mouse buttons count down from the top of the byte: button 1 is 255, the same code as "Left
    // Mouse Button", and button 8 is 248, just above the wheel codes 247 and 246.
    for (int i = 1; i <= 8; ++i)
        names.emplace_back("Mouse Button " + std::to_string(i), uint8_t(256 - i));
    // Buttons 1 to 20 take the codes 212 to 231, and the hats below continue at 232.
    for (int i = 1; i <= 20; ++i)
        names.emplace_back("Joystick Button " + std::to_string(i), uint8_t(211 + i));
    const char* const directions[] = {"Up", "Right", "Down", "Left"};
    // Each hat takes four codes in the order of the directions array: hat 2 "Down" is 232 + 4 * 1
    // + 2 = 238, and the last, hat 3 "Left", is 243.
    for (int hat = 1; hat <= 3; ++hat)
        for (int d = 0; d < 4; ++d)
            names.emplace_back("Joystick POV" + std::to_string(hat) + " " + directions[d],
                               uint8_t(232 + 4 * (hat - 1) + d));
    // F1 to F10 are 59 to 68. F11 and F12 do not continue this run, which is why they stand in the
    // list above.
    for (int i = 1; i <= 10; ++i)
        names.emplace_back("F" + std::to_string(i), uint8_t(58 + i));
    // The digits 1 to 9 are 2 to 10; "0" follows them at 11 and is listed above.
    for (int i = 1; i <= 9; ++i)
        names.emplace_back(std::to_string(i), uint8_t(1 + i));
    // The binary search in LookupKeyName relies on this order, so both must compare with
    // AsciiCompareNoCase. The order also decides which of several names KeyCodeToName finds first
    // for a shared code.
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return AsciiCompareNoCase(a.first, b.first) < 0; });
    return names;
}

// Finds a key name in any letter case by binary search; the whole name has to match. The code is
// written only on success and is not folded, so "Right Shift" gives 54 here.
bool LookupKeyName(std::string_view name, uint8_t& code)
{
    const auto& names = KeyMap::KeyNames();
    auto it = std::lower_bound(names.begin(), names.end(), name, [](const auto& entry, std::string_view key) {
        return AsciiCompareNoCase(entry.first, key) < 0;
    });
    // lower_bound gives the first entry not less than the name, which may be a different name or
    // the end, so equality is checked before the entry is used.
    if (it == names.end() || AsciiCompareNoCase(it->first, name) != 0)
        return false;
    code = it->second;
    return true;
}

// Accepts both the left and the right code of Shift (42, 54), Ctrl (29, 157) and Alt (56, 184), so
// it works before and after FoldModifier.
bool IsModifierCode(uint8_t code)
{
    return code == 42 || code == 54 || code == 29 || code == 157 || code == 56 || code == 184;
}

// Removes trailing spaces and tabs only; SplitKeyName skips the leading ones itself by moving its
// start position.
std::string TrimRight(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return std::string(text.substr(0, end));
}

// Splits a "+"-joined key name into pieces; "Num Pad +" keeps its "+". Returns the separator count.
int SplitKeyName(const std::string& text, std::vector<std::string>& pieces)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    int count = 0;
    for (;;) {
        const size_t plus = text.find('+', pos);
        if (plus == std::string::npos)
            break;
        std::string piece = TrimRight(std::string_view(text).substr(pos, plus - pos));
        // The "+" that ends a keypad name has just been taken as a separator, so the piece reads
        // "Num Pad" and is put back together. It is not counted: "Num Pad +" alone returns 0, and
        // ParseKeyName then looks up the whole text instead of the pieces.
        if (piece.size() >= 7 && AsciiCompareNoCase(std::string_view(piece).substr(0, 7), "num pad") == 0)
            piece = "num pad +";
        else
            ++count;
        pieces.push_back(piece);
        pos = plus + 1;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
    }
    // The text after the last separator is the final piece: "Shift + A" gives "Shift" and "A" with
    // a count of 1. With a count of 0 the caller does not use the pieces, so nothing is added.
    if (count != 0)
        pieces.push_back(TrimRight(std::string_view(text).substr(pos)));
    return count;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Changing the names or their order at run time would break the binary search.
const std::vector<std::pair<std::string, uint8_t>>& KeyMap::KeyNames()
{
    static const std::vector<std::pair<std::string, uint8_t>> names = BuildKeyNames();
    return names;
}

// Differs from GetKeysForAction, which writes each modifier present: for modifiers 3 (Shift and
// Ctrl) on the key A this gives "Shift+A", while that gives "Shift+Ctrl+A".
void KeyBinding::ToString(std::string& text) const
{
    text.clear();
    if (modifiers & ModShift)
        text = "Shift+";
    else if (modifiers & ModCtrl)
        text = "Ctrl+";
    else if (modifiers & ModAlt)
        text = "Alt+";
    std::string name;
    KeyMap::KeyCodeToName(code, name);
    text += name;
}

// The numbers are the ids that KeyMap::CommandCallback switches on, so the two places must change
// together.
KeyMapCommands::KeyMapCommands()
{
    AddToken(InternedName("km_addbinding"), 0);
    AddToken(InternedName("km_addstickybinding"), 1);
    AddToken(InternedName("km_removebinding"), 2);
}

// With no target set the command is dropped without a message, so whoever runs a script has to set
// the target first.
void KeyMapCommands::CommandCallback(int id, const std::vector<std::string>& args)
{
    if (m_target)
        m_target->CommandCallback(id, args);
}

KeyMap::KeyMap()
{
    ResetState();
}

// Maps the right-hand modifier codes to the left-hand ones: 54 becomes 42, 157 becomes 29 and 184
// becomes 56. Key state and lookups use folded codes, so a binding works with the key on either
// side of the keyboard.
uint8_t KeyMap::FoldModifier(uint8_t code)
{
    switch (code) {
    case 54:
        return 42;
    case 157:
        return 29;
    case 184:
        return 56;
    default:
        return code;
    }
}

// args[0] is the command word, so adding needs three entries and removing two. Ids 0 and 1 take
// the same path. Wrong input is reported and leaves the bindings as they were, because the tables
// change only after each name has been resolved.
void KeyMap::CommandCallback(int id, const std::vector<std::string>& args)
{
    if (id < 0 || id > 2)
        return;
    const char* word = args.empty() ? "" : args[0].c_str();
    if (id == 2) {
        uint8_t code = 0;
        int32_t modifiers = 0;
        if (args.size() != 2)
            DebugPrint(nullptr, "Usage: km_removebinding <keyname>\n");
        else if (ParseKeyName(args[1], code, modifiers))
            RemoveBinding(code, modifiers);
        else
            DebugPrint(nullptr, "km_removebinding: Invalid key name '%s'\n", args[1].c_str());
        return;
    }
    if (args.size() != 3) {
        LogWrite(LOG_ERROR, "KeyMap", "CommandCallback", "Usage: %s  <keyname> <action>", word);
        return;
    }
    uint8_t code = 0;
    int32_t modifiers = 0;
    if (!ParseKeyName(args[1], code, modifiers)) {
        LogWrite(LOG_ERROR, "KeyMap", "CommandCallback", "%s: Invalid key name '%s'", word, args[1].c_str());
        return;
    }
    int action = 0;
    if (!FindActionByName(args[2], action)) {
        LogWrite(LOG_ERROR, "KeyMap", "CommandCallback", "%s: Invalid game action '%s'", word,
                 args[2].c_str());
        return;
    }
    AddBinding(action, code, modifiers);
}

// The script's lines come back through KeyMapCommands::CommandCallback into its target, so the
// target must be set before the call. Without a global parser nothing runs; LoadKeymap notices
// that by finding the map still empty.
void KeyMap::RunScript(KeyMapCommands& commands, CommandHandler* userOptions, const std::string& fileName)
{
    CommandParser* parser = CommandParser::Global();
    if (!parser)
        return;
    // A named local, so the guard lasts until RunBatch has returned.
    ScriptRunGuard guard(DatabaseManager::Instance(), parser, &commands, userOptions);
    parser->RunBatch({"batch", fileName});
}

// Accepts a single key name or modifiers and one key joined by "+": "Ctrl+F5" gives code 63 and
// ModCtrl. On failure code is untouched, but modifiers has already been overwritten, so callers
// must check the result before using either.
bool KeyMap::ParseKeyName(const std::string& text, uint8_t& code, int32_t& modifiers)
{
    std::vector<std::string> pieces;
    const int count = SplitKeyName(text, pieces);
    modifiers = 0;
    // A plain name, which may itself be a modifier key: "Right Ctrl" is found as 157 and folded to
    // 29, with no modifier bits set.
    if (count == 0) {
        uint8_t found = 0;
        if (!LookupKeyName(text, found))
            return false;
        code = FoldModifier(found);
        return true;
    }
    bool haveKey = false;
    uint8_t key = 0;
    for (const std::string& piece : pieces) {
        // No key name is anywhere near this long; such a piece can only be refused.
        if (piece.size() > 127)
            return false;
        const std::string lower = AsciiLowerCopy(piece);
        // The search is for the word anywhere in the piece, so "Left Shift" counts as Shift. This
        // test has to come before the key lookup, because the modifier names are in the key table
        // too. A second ordinary key, as in "A+B", is refused.
        if (lower.find("shift") != std::string::npos)
            modifiers |= ModShift;
        else if (lower.find("alt") != std::string::npos)
            modifiers |= ModAlt;
        else if (lower.find("ctrl") != std::string::npos)
            modifiers |= ModCtrl;
        else if (haveKey)
            return false;
        else
            haveKey = LookupKeyName(piece, key);
    }
    // Counts distinct modifiers, so a repeated one adds nothing. There are count + 1 pieces when
    // the name has no keypad plus, so equality below means that each piece was a different
    // modifier.
    const int bits =
        ((modifiers & ModShift) ? 1 : 0) + ((modifiers & ModCtrl) ? 1 : 0) + ((modifiers & ModAlt) ? 1 : 0);
    if (bits == count + 1) {
        // A name made only of modifier words denotes a modifier key itself.
        modifiers &= ~ModShift;
        // At least two modifiers were present here, so with Shift cleared Ctrl or Alt remains.
        // Ctrl is taken as the key first: "Ctrl+Alt" gives key 29 with ModAlt, while "Shift+Alt"
        // gives key 56 with no modifiers.
        if (modifiers & ModCtrl) {
            key = 29;
            modifiers &= ~ModCtrl;
        } else {
            key = 56;
            modifiers &= ~ModAlt;
        }
        haveKey = true;
    }
    if (!haveKey)
        return false;
    code = key;
    return true;
}

// Gives a name for any code and returns true in each case. Modifier codes are answered before the
// table, so that both sides get the same short name.
bool KeyMap::KeyCodeToName(uint8_t code, std::string& text)
{
    switch (code) {
    case 42:
    case 54:
        text = "shift";
        return true;
    case 29:
    case 157:
        text = "ctrl";
        return true;
    case 56:
    case 184:
        text = "alt";
        return true;
    default:
        break;
    }
    // The first entry in sorted order wins where names share a code: 255 gives "Left Mouse
    // Button", but 254 gives "Mouse Button 2", which sorts before "Right Mouse Button".
    for (const auto& [name, value] : KeyNames()) {
        if (value == code) {
            text = name;
            return true;
        }
    }
    // A code without a name is shown as the character with that value, in upper case. ParseKeyName
    // need not accept such text.
    text.assign(1, AsciiToUpper(static_cast<char>(code)));
    return true;
}

// The position found is the action id. The whole name must match apart from letter case, and id is
// left alone when nothing does.
bool KeyMap::FindActionByName(const std::string& name, int& id)
{
    for (int i = 0; i < kActionCount; ++i) {
        if (AsciiEqualsNoCase(name, kActionNames[i])) {
            id = i;
            return true;
        }
    }
    return false;
}

bool KeyMap::GetActionName(int id, std::string& text)
{
    if (id < 0 || id >= kActionCount) {
        text.clear();
        return false;
    }
    text = kActionNames[id];
    return true;
}

// Stores the binding in the table that fits its action: action 24 goes to m_stateTable, action 25
// to m_eventTable. The code is not folded here, so callers must pass a folded one; a binding
// stored under 54 would not be found, since lookups turn 54 into 42. An action out of range is
// ignored and leaves an existing binding in place.
void KeyMap::AddBinding(int action, uint8_t code, int32_t modifiers)
{
    if (action < 0 || action >= kActionCount)
        return;
    // Clears both tables first, because the old binding of this key may be of the other kind.
    // Without this, one key and modifier set could hold a held action and an event at once.
    RemoveBinding(code, modifiers);
    (action < kHeldActionCount ? m_stateTable : m_eventTable)[KeyBinding{code, modifiers}] = action;
}

// Removes only the exact pair of code and modifiers: removing A leaves "Shift+A" bound. A pair
// that is not bound is no error.
void KeyMap::RemoveBinding(uint8_t code, int32_t modifiers)
{
    m_eventTable.erase(KeyBinding{code, modifiers});
    m_stateTable.erase(KeyBinding{code, modifiers});
}

// Key states and the script-loaded flag stay as they are.
void KeyMap::ClearBindings()
{
    m_eventTable.clear();
    m_stateTable.clear();
}

// Takes over the bindings alone; pressed keys, frame modifiers and the script-loaded flag remain
// this map's own.
void KeyMap::CopyBindingsFrom(const KeyMap& other)
{
    if (&other == this)
        return;
    m_eventTable = other.m_eventTable;
    m_stateTable = other.m_stateTable;
}

// Appends to the list without clearing it, events before held actions. The name table can be
// indexed directly because AddBinding admits only ids within it.
void KeyMap::ListBindings(std::vector<std::pair<std::string, std::string>>& list) const
{
    for (const Table* table : {&m_eventTable, &m_stateTable}) {
        for (const auto& [binding, action] : *table) {
            std::string key;
            binding.ToString(key);
            list.emplace_back(key, kActionNames[action]);
        }
    }
}

// Replaces the list with the text of each key bound to the action and returns false if there is
// none. Within a table the order is modifiers * 1024 + code, so keys without modifiers come before
// those with Shift.
bool KeyMap::GetKeysForAction(int action, std::vector<std::string>& list) const
{
    list.clear();
    for (const Table* table : {&m_stateTable, &m_eventTable}) {
        for (const auto& [binding, bound] : *table) {
            if (bound != action)
                continue;
            std::string text;
            if (binding.modifiers & ModShift)
                text += "Shift+";
            if (binding.modifiers & ModCtrl)
                text += "Ctrl+";
            if (binding.modifiers & ModAlt)
                text += "Alt+";
            std::string name;
            KeyCodeToName(binding.code, name);
            list.push_back(text + name);
        }
    }
    return !list.empty();
}

// Exact search for one pair of code and modifiers; the callers decide which pairs to try. action
// is written only on a hit, so it survives any number of failed tries.
bool KeyMap::Lookup(const Table& table, uint8_t code, int32_t modifiers, int& action)
{
    auto it = table.find(KeyBinding{code, modifiers});
    if (it == table.end())
        return false;
    action = it->second;
    return true;
}

// Looks up an event with the modifiers set for this frame, trying them one at a time in the order
// Shift, Ctrl, Alt. Without exactOnly the plain binding is the fallback, so an event on R still
// answers while Shift is held. With no modifiers held, the plain binding is itself the exact one.
bool KeyMap::FindEventAction(uint8_t code, int& action, bool exactOnly) const
{
    code = FoldModifier(code);
    // A modifier key sets its own bit in the frame, so it is looked up plain; otherwise a press of
    // Ctrl would be searched for as Ctrl with Ctrl.
    if (m_frameModifiers != 0 && code != 42 && code != 56 && code != 29) {
        for (int32_t bit : {ModShift, ModCtrl, ModAlt})
            if ((m_frameModifiers & bit) && Lookup(m_eventTable, code, bit, action))
                return true;
        if (exactOnly)
            return false;
    }
    return Lookup(m_eventTable, code, 0, action);
}

// Searches events and then held actions. Passing -1 for modifiers means those of the current
// frame, or none when the key is itself a modifier. Without exactOnly the plain fallback is tried
// in the event table before the held table is reached, so a plain event beats a held action bound
// with the exact modifier.
bool KeyMap::FindAction(uint8_t code, int& action, int32_t modifiers, bool exactOnly) const
{
    code = FoldModifier(code);
    if (modifiers == -1)
        modifiers = IsModifierCode(code) ? 0 : m_frameModifiers;
    for (const Table* table : {&m_eventTable, &m_stateTable}) {
        if (modifiers == 0) {
            if (Lookup(*table, code, 0, action))
                return true;
            continue;
        }
        for (int32_t bit : {ModShift, ModCtrl, ModAlt})
            if ((modifiers & bit) && Lookup(*table, code, bit, action))
                return true;
        if (!exactOnly && Lookup(*table, code, 0, action))
            return true;
    }
    return false;
}

void KeyMap::OnKeyPressed(uint8_t code)
{
    const uint8_t folded = FoldModifier(code);
    m_keyDown[folded] = 1;
    // Pressed again after a release in the same frame, the key is held: the release no longer ends it at the
    // frame's end. On a slow machine one long frame often takes in both.
    m_released.erase(std::remove(m_released.begin(), m_released.end(), folded), m_released.end());
}

// The release is only noted, and EndFrame applies it. A key tapped and let go within one frame is
// therefore still down when UpdateActionStates runs.
void KeyMap::OnKeyReleased(uint8_t code)
{
    m_released.push_back(FoldModifier(code));
}

// Works out the held actions from the keys that are down. Call it once a frame, after the
// modifiers and key events and before EndFrame; a second call would overwrite the previous states
// that WasActionDown reports.
void KeyMap::UpdateActionStates()
{
    m_previousActions = m_currentActions;
    m_currentActions.fill(0);
    for (const auto& entry : m_stateTable) {
        const KeyBinding& binding = entry.first;
        const int action = entry.second;
        // Several keys may drive one action and one of them is enough, so an action already on is
        // not tested again. The action is a valid index because m_stateTable holds only ids below
        // kHeldActionCount.
        if (m_currentActions[action] || !m_keyDown[binding.code])
            continue;
        // A modifier key used as an action key counts whatever modifiers are held, since pressing
        // it sets a modifier itself.
        if (IsModifierCode(binding.code)) {
            m_currentActions[action] = m_keyDown[binding.code];
            continue;
        }
        // The binding drives its action only when the held modifiers resolve the key to this binding.
        const KeyBinding* resolved = nullptr;
        auto tryResolve = [&](int32_t modifiers) {
            for (const Table* table : {&m_stateTable, &m_eventTable}) {
                auto it = table->find(KeyBinding{binding.code, modifiers});
                if (it != table->end()) {
                    resolved = &it->first;
                    return true;
                }
            }
            return false;
        };
        bool found = false;
        // Suppose W is bound to "Forward" and Shift+W to an event. With Shift held the key
        // resolves to Shift+W, which is not the W binding, so "Forward" goes off. If Shift+W is
        // unbound, the plain try finds W and "Forward" stays on.
        for (int32_t bit : {ModShift, ModCtrl, ModAlt})
            if (!found && (m_frameModifiers & bit))
                found = tryResolve(bit);
        if (!found)
            found = tryResolve(0);
        // resolved is set whenever found is true, so the order of this test keeps the null pointer
        // from being read.
        m_currentActions[action] = (!found || *resolved == binding) ? 1 : 0;
    }
}

// Applies the releases noted during the frame. The modifiers go back to 0, so they have to be set
// again before the next frame's lookups.
void KeyMap::EndFrame()
{
    for (uint8_t code : m_released)
        m_keyDown[code] = 0;
    m_released.clear();
    m_frameModifiers = 0;
}

// Ids from 25 up are events without a held state; they give false and must not index the array.
bool KeyMap::IsActionDown(int id) const
{
    return id >= 0 && id < kHeldActionCount && m_currentActions[id] != 0;
}

// Reports the state before the latest UpdateActionStates. An action that is down now and was not
// down before has just been pressed.
bool KeyMap::WasActionDown(int id) const
{
    return id >= 0 && id < kHeldActionCount && m_previousActions[id] != 0;
}

// Lets go of all keys and actions but keeps the bindings. A key still physically held counts as up
// until OnKeyPressed is called for it again.
void KeyMap::ResetState()
{
    m_currentActions.fill(0);
    m_previousActions.fill(0);
    m_keyDown.fill(0);
}
