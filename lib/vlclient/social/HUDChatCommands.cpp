// The chat window's own commands: a macro taken into the hand, the file received inventory layouts are kept
// in, and the player's first-time events.
#include "vlclient/social/HUDChat.h"

#include "game_objects/model/Avatar.h"
#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"
#include "utils/LogSink.h"
#include "utils/TextConversion.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <fstream>
#include <iterator>

namespace {

// Both limits count UTF-16 units. NarrowUnits turns each unit into one byte, so the stored macro
// strings keep to the same limits.
constexpr size_t kMacroLabelLimit = 3;
constexpr size_t kMacroTextLimit = 256;
// The quick-slot kind whose text is submitted as a chat line.
constexpr int32_t kMacroShortcutKind = 1;

// Keeps only the low byte of each unit and so the length: U+00E9 becomes the byte 0xE9, but U+0141
// becomes 0x41, an "A".
std::string NarrowUnits(const UIString& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(static_cast<char>(c & 0xFF));
    return narrow;
}

UIString JoinFrom(const std::vector<UIString>& words, size_t first)
{
    UIString joined;
    for (size_t i = first; i < words.size(); ++i) {
        if (i > first)
            joined += u' ';
        joined += words[i];
    }
    return joined;
}

// A plain file name in the working directory: no directory part, no climbing, no control characters.
bool IsPlainFileName(const std::string& name, size_t limit)
{
    // The limit counts bytes. Two dots in a row are refused even inside a name, so "a..b" fails
    // where "a.b" passes.
    if (name.empty() || name.size() > limit || name == "." || name == ".." ||
        name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

// Gives null when the UI, the game or the player object is absent, and also when the player object
// is not an Avatar, so callers test the result.
Avatar* HUDChat::GetPlayerAvatar()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? dynamic_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
}

void HUDChat::DoCreateMacro(const std::vector<UIString>& words)
{
    HUD* hud = GetHUD();
    HUDDragAndDropManager* drag = hud != nullptr ? hud->GetDragAndDrop() : nullptr;
    if (drag == nullptr)
        return;
    // The macro is handed over through this same drag manager, so an object already in hand stops
    // the command before anything is built.
    if (drag->IsDragging()) {
        PrintLocalized("@MacroErrInventoryObjectInHand");
        return;
    }
    UIString label = words.size() >= 2 ? words[1] : UIString();
    // Too long a label or text is reported and cut, not refused: "abcd" prints the error and the
    // macro is still made with "abc".
    if (label.size() > kMacroLabelLimit) {
        PrintLocalized("@MacroErrMacroLabelTooLong");
        label.resize(kMacroLabelLimit);
    }
    UIString text = JoinFrom(words, 2);
    if (text.size() > kMacroTextLimit) {
        PrintLocalized("@MacroErrMacroTooLong");
        text.resize(kMacroTextLimit);
    }
    Avatar::Shortcut macro;
    macro.kind = kMacroShortcutKind;
    macro.text1 = NarrowUnits(text);
    macro.text2 = NarrowUnits(label);
    macro.text3 = "shortcut_macro";
    drag->HoldMacro(macro);
}

// Only settles where the layout will go and returns the message type to send. The text comes back
// later as a message of type 79, which AddMessage passes to SaveInventoryLayout.
int32_t HUDChat::DoInventoryLayout(const std::vector<UIString>& words)
{
    if (words.size() > 2) {
        PrintLocalized("@ChatErrInventoryLayout");
        return 0;
    }
    if (words.size() == 2) {
        // Narrowed before the check, so that the check sees the bytes the file is opened with:
        // U+012F becomes 0x2F, a slash, and is refused.
        const std::string name = NarrowUnits(words[1]);
        if (!IsPlainFileName(name, kLayoutNameLimit)) {
            PrintLocalized("@ChatErrInventoryLayoutCouldNotOpenFile", {TextArgument(words[1])});
            return 0;
        }
        mLayoutFileName = name;
    } else {
        // An empty name is the sign for SaveInventoryLayout to print the layout in the chat window
        // instead of writing it.
        mLayoutFileName.clear();
    }
    return 79;
}

void HUDChat::SaveInventoryLayout(const std::string& text)
{
    if (mLayoutFileName.empty()) {
        UIString wide;
        wide.reserve(text.size());
        for (char c : text)
            wide.push_back(static_cast<unsigned char>(c));
        PrintText(wide);
        return;
    }
    // The file is read and written again whole, so that a failed write leaves the old layouts as they were.
    std::string contents;
    bool readable = true;
    // A file that does not exist yet leaves the contents empty, so the first layout saved creates
    // it and later ones are appended.
    if (platform::IsRegularFile(mLayoutFileName)) {
        std::ifstream in(mLayoutFileName, std::ios::binary);
        contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        readable = !in.bad();
    }
    const bool fits = contents.size() + text.size() <= kLayoutLimit;
    if (!fits)
        LogWrite(LOG_INFO, "HUDChat", "SaveInventoryLayout",
                 "The inventory layout file %s would pass %zu bytes", mLayoutFileName.c_str(), kLayoutLimit);
    contents += text;
    // The write comes last in the condition: when the size limit would be passed it is not tried,
    // and the file on disk stays untouched.
    if (!readable || !fits ||
        !platform::WriteFileReplacing(mLayoutFileName, contents.data(), contents.size())) {
        UIString shownName;
        for (char c : mLayoutFileName)
            shownName.push_back(static_cast<unsigned char>(c));
        PrintLocalized("@ChatErrInventoryLayoutCouldNotOpenFile", {TextArgument(shownName)});
        return;
    }
    PrintLocalized("@InventoryLayoutSaved");
}

// Applies add and clear to the local avatar at once, connected or not. The acknowledgement is
// printed here only while offline.
int32_t HUDChat::DoFirstTimeEvent(const std::vector<UIString>& words, UIString& text)
{
    if (words.size() < 2) {
        PrintLocalized("@ChatErrFirstTimeEvent");
        text.clear();
        return 0;
    }
    UIString verb = words[1];
    for (char16_t& c : verb)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    VlComm* comm = GetComm();
    const bool connected = comm != nullptr && comm->IsConnected();
    Avatar* avatar = GetPlayerAvatar();
    if (verb == u"add" && words.size() == 3) {
        if (avatar != nullptr)
            avatar->MarkXpEventSeen(InternedName(NarrowUnits(words[2]).c_str()));
        if (!connected)
            PrintLocalized("@ChatAckFirstTimeEventAdded");
    } else if (verb == u"clear") {
        if (avatar != nullptr)
            avatar->ClearXpEvents();
        if (!connected)
            PrintLocalized("@ChatAckFirstTimeEventClear");
    } else if (verb == u"list" && words.size() == 2 && avatar != nullptr && !connected) {
        PrintText(u"First time event list:");
        for (const InternedName& name : avatar->GetXpEvents()) {
            UIString line;
            NarrowToWide(name.Text(), line);
            PrintText(line);
        }
        PrintText(UIString(26, u'*'));
    }
    // Joined from the words as typed, not from the lowered verb: "ADD Foo" matches add above but
    // leaves as "ADD Foo".
    text = JoinFrom(words, 1);
    return 78;
}
