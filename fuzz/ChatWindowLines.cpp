// Lines typed into the chat window of the running program, offline in the world: each line opens the window's
// input, is typed into its text box one character at a time through the UI manager and sent with Enter, as a
// player types it; the window's own path takes it to the channels, the command table (emotes, friends, the
// macro held for the shortcut bar, the game-master and test commands, the offline recall, respawn and quit,
// the voice commands), or the engine's console. The frames after send what the window queued, one message a
// frame.
//
// Input: lines separated by line feeds, at most eight; each byte is one character, or two bytes (low first)
// one character after a byte 0xFF. After the input the window's session ends, a held macro is let go, and
// every object the lines made goes.
#include "ProgramInWorld.h"

#include "testkit/ui/UIMessages.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/social/HUDChat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxLines = 8;
constexpr int kMaxQueueFrames = 16;
constexpr int kFramesAfter = 1;
constexpr const char* kInput = "hud.Chat.ControlPage.Input";

std::vector<std::u16string> SplitLines(const uint8_t* data, size_t size)
{
    std::vector<std::u16string> lines(1);
    for (size_t at = 0; at < size && lines.size() <= kMaxLines; ++at) {
        if (data[at] == '\n') {
            lines.emplace_back();
        } else if (data[at] == 0xFF && at + 2 < size) {
            lines.back().push_back(char16_t(data[at + 1] | data[at + 2] << 8));
            at += 2;
        } else {
            lines.back().push_back(data[at]);
        }
    }
    if (lines.size() > kMaxLines)
        lines.resize(kMaxLines);
    return lines;
}

HUD* Hud()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetHud() : nullptr;
}

HUDChat* Chat()
{
    HUD* hud = Hud();
    return hud != nullptr ? hud->GetChat() : nullptr;
}

// The line as the player types it: the input opened, the text box clicked, each character, then Enter.
void TypeLine(HUDChat& chat, const std::u16string& line)
{
    chat.BeginInput(false);
    UIWidget* box = VorlaneUI::Get() != nullptr
                        ? static_cast<UIWidget*>(VorlaneUI::Get()->FindObject(kInput, UITypeWidget))
                        : nullptr;
    if (box != nullptr) {
        const UIRect rect = box->GetWorldRect();
        for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp})
            UIManager::Instance().ProcessMessage(
                testkit::Message(type, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
    for (char16_t unit : line)
        UIManager::Instance().ProcessMessage(testkit::Message(UIMessageCharacter, 0, 0, uint16_t(unit)));
    testkit::PressAndRelease(UIMessage::Enter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProgramInWorld* program = [] { // kept for the whole run
        ProgramInWorld::Setup setup;
        setup.offline = true;
        return new ProgramInWorld(std::move(setup));
    }();
    const std::vector<std::u16string> lines = SplitLines(data, size);
    const bool inWorld = program->Play(
        [&lines](int frame) {
            HUDChat* chat = Chat();
            if (chat == nullptr)
                return false;
            if (frame == 0)
                for (const std::u16string& line : lines)
                    TypeLine(*chat, line);
            // What the lines queued leaves one message a frame.
            if (chat->GetQueuedCount() > 0 && frame < kMaxQueueFrames)
                return true;
            chat->EndSession();
            if (HUD* hud = Hud())
                if (HUDDragAndDropManager* drag = hud->GetDragAndDrop(); drag != nullptr && drag->IsDragging())
                    drag->CancelDrag();
            return false;
        },
        kFramesAfter);
    if (!inWorld)
        __builtin_trap(); // the lines left the program where the player cannot come back into the world
    return 0;
}
