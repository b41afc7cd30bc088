// The chat window on the HUD's shipped markup with its outside answered by the test: a capturing world
// client, a player soldier, and the squad, outfit, friends, uplink, voice, clock and target the commands
// reach.
#pragma once

#include "../hud/HUDHarness.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "messages/ChatMessages.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "utils/InternedName.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/HUDChat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace chattest {

using hudtest::Narrow;

// One "@key=text" per line, added to the harness's string table in SetUp. The texts are short and
// distinct so that an expected line shows which key was used. Spaces before a line break, as in
// the GM header and footer, belong to the text.
const char* const kChatStrings = "@chat_prefix_tell=[Tell]\n"
                                 "@chat_prefix_tellecho=[To]\n"
                                 "@chat_prefix_squad=[Squad]\n"
                                 "@chat_prefix_command=[Command]\n"
                                 "@chat_prefix_zone_3=[Z3]\n"
                                 "@chat_prefix_alliance=[Alliance]\n"
                                 "@chat_prefix_broadcast=[Broadcast]\n"
                                 "@chat_prefix_gm=[GM]\n"
                                 "@chat_prefix_popup_gm_header=GM \n"
                                 "@chat_prefix_popup_gm_footer=: \n"
                                 "@ChatUnknownCommand=Unknown: %s\n"
                                 "@ChatAckFirstTimeEventClear=First-time events cleared.\n"
                                 "@ChatTell=/tell\n"
                                 "@ChatSquad=/squad\n"
                                 "@ChatBroadcast=/loud\n"
                                 "@ChatBroadcastShortcut=/SHOUT\n"
                                 "@NoticeKey=%s joined\n"
                                 "@BadNoticeKey=%d joined %s\n"
                                 "@GreetKey=Hello there\n"
                                 "@ChatErrInventoryLayoutCouldNotOpenFile=Cannot save in %s\n"
                                 "@InventoryLayoutSaved=Saved\n"
                                 "@MacroErrMacroLabelTooLong=Label too long\n"
                                 "@MacroErrInventoryObjectInHand=Hands full\n";

// The window with its outside answered by the test: a capturing world client, the offline flag, the
// console and the offline commands noted.
class ProbeChat : public HUDChat {
public:
    // Owned by the window, so what was sent can be read only while the HUD lives.
    testkit::CapturingVlComm comm;
    bool offline = false;
    std::vector<std::string> console;
    std::vector<int32_t> offlineRun;
    Avatar* avatar = nullptr;
    // What the commands reached, one line each ("uplink 2", "voice 134 /voice_host x", "emote 4", ...).
    std::vector<std::string> reached;
    // None of these pointers is owned, and null stands for "not there". The fixture fills in only
    // player; a test sets the others when it needs them.
    GameObject* player = nullptr;
    GameObject* target = nullptr;
    FriendsList* friends = nullptr;
    float timeOfDay = 0.0f;
    uint32_t clock[3] = {12, 0, 0};
    // Indexed by empire 0 to 2, then experience at 0 and hit points at 1. GetIncentives does not
    // check the empire.
    float incentives[3][2] = {};
    std::vector<GameObject*> silos;

protected:
    VlComm* GetComm() override { return &comm; }
    bool IsOffline() override { return offline; }
    Avatar* GetPlayerAvatar() override { return avatar; }
    void RunConsoleLine(const std::string& line) override { console.push_back(line); }
    void RunOfflineCommand(int32_t type) override { offlineRun.push_back(type); }
    GameObject* GetPlayerObject() override { return player; }
    // Squad and outfit managers are always absent in this window, so tests here see commands run
    // without them.
    SquadManager* GetSquadManager() override { return nullptr; }
    OutfitManager* GetOutfitManager() override { return nullptr; }
    FriendsList* GetFriendsList() override { return friends; }
    void RequestUplink(int32_t kind) override { reached.push_back("uplink " + std::to_string(kind)); }
    void RunVoiceCommand(int32_t id, const std::vector<std::string>& words) override
    {
        // The words are joined by single spaces, so a word that itself contains a space looks the
        // same as two words.
        std::string line = "voice " + std::to_string(id);
        for (const std::string& word : words)
            line += " " + word;
        reached.push_back(line);
    }
    void PlayOwnEmote(int32_t emote) override { reached.push_back("emote " + std::to_string(emote)); }
    void ShowHelpTopic(const char* topic) override { reached.push_back(std::string("help ") + topic); }
    void ToggleStatistics() override { reached.push_back("statistics"); }
    float GetTimeOfDay() override { return timeOfDay; }
    void GetClockTime(uint32_t& h, uint32_t& m, uint32_t& s) override
    {
        h = clock[0];
        m = clock[1];
        s = clock[2];
    }
    GameObject* GetTargetObject() override { return target; }
    void GetIncentives(int32_t empire, float& experience, float& hitPoints) override
    {
        experience = incentives[empire][0];
        hitPoints = incentives[empire][1];
    }
    // The type is ignored: any request gets silos, and the assignment replaces what the caller's
    // vector held.
    void GetObjectsOfType(int32_t, std::vector<GameObject*>& objects) override { objects = silos; }
};

// A hand that notes the macros put in it.
class HoldingDrag : public HUDDragAndDropManager {
public:
    using HUDDragAndDropManager::HUDDragAndDropManager;
    // Answers from the flag alone, so a test can make the hand look busy without putting a macro
    // in it.
    bool IsDragging() const override { return dragging; }
    void HoldMacro(const Avatar::Shortcut& macro) override
    {
        // Macros are appended, not replaced, so a second one put in the hand is visible. The flag
        // stays true until a test clears it.
        held.push_back(macro);
        dragging = true;
    }
    bool dragging = false;
    std::vector<Avatar::Shortcut> held;
};

// SetUp registers factories that make the HUD build ProbeChat and HoldingDrag in place of its own
// classes. Tests then feed messages in through the hud and read the results from the window's
// text, probe's notes and the messages its comm captured.
class HUDChatTest : public hudtest::HUDHarness {
protected:
    void SetUp() override
    {
        table += kChatStrings;
        // Must be set before the base SetUp, which is where the factories run. The asserts after
        // it depend on probe having been filled in by then.
        moreClasses = [this](HUDClasses& classes) {
            classes.chat = [this](HUD&) {
                auto made = std::make_unique<ProbeChat>();
                // Ownership goes to the HUD with the return, so a plain pointer is kept first for
                // the tests.
                probe = made.get();
                return made;
            };
            classes.dragAndDrop = [this](HUD& owner) {
                auto made = std::make_unique<HoldingDrag>(owner);
                hand = made.get();
                return made;
            };
        };
        // This setting is static and outlives a window, so it is reset here to keep one test from
        // affecting the next.
        HUDChat::SetDamageFeedbackOff(false);
        HUDHarness::SetUp();
        // Null means the HUD never called the chat factory. A failed assert leaves SetUp early, so
        // soldier is then still empty.
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(probe->GetPage(), nullptr);
        soldierProperties.name = InternedName("ncmlite");
        // Takes the address of soldierProperties, whose name is filled in first.
        soldier = std::make_unique<Avatar>(&soldierProperties, 15010);
        // Only the player object is set. GetPlayerAvatar keeps answering null until a test sets
        // probe->avatar.
        probe->player = soldier.get();
    }
    void TearDown() override
    {
        // Done before the base TearDown, because probe belongs to the HUD and must not be touched
        // once that is gone. The window then closes without a player. The null check covers a
        // SetUp that failed early.
        if (probe != nullptr) {
            probe->player = nullptr;
            probe->avatar = nullptr;
        }
        HUDHarness::TearDown();
    }

    // The chat messages sent: type and text.
    std::vector<std::pair<int32_t, std::string>> Sent() const
    {
        std::vector<std::pair<int32_t, std::string>> lines;
        // Messages that do not unpack as ChatMessage are skipped, so the result can be shorter
        // than comm.sent and its indexes need not match.
        for (size_t i = 0; i < probe->comm.sent.size(); ++i)
            if (auto message = probe->comm.Unpacked<ChatMessage>(i))
                lines.emplace_back(message->GetChannel(), Narrow(message->GetWideText()));
        return lines;
    }
    void Receive(int32_t type, const std::u16string& name, const std::u16string& text)
    {
        // Goes straight to the HUD, not through comm, so these tests do not cover unpacking or
        // dispatch.
        ChatMessage message;
        message.SetChannel(type);
        message.SetName(name);
        message.SetWideText(text);
        hud->AddChatMessage(message);
    }
    void ReceiveNarrow(int32_t type, const std::u16string& name, const std::string& text)
    {
        ChatMessage message;
        message.SetChannel(type);
        message.SetName(name);
        // Fills the narrow text in place of the wide one, for messages whose text arrives that
        // way; the name stays wide.
        message.SetNarrowText(text);
        hud->AddChatMessage(message);
    }
    // Every category shown on every channel, as the window starts (a filter the server sent replaced).
    void ShowEveryCategory()
    {
        // Built with the window's present channel and language filter, so that applying it changes
        // nothing but the category flags.
        SetChatFilterMessage filter(probe->GetChannel(), probe->IsLanguageFilterOn());
        bool flags[5][5];
        for (auto& row : flags)
            for (bool& flag : row)
                flag = true;
        filter.SetChannelFilters(flags);
        hud->ApplyChatSettings(filter);
    }
    std::string ChatArea() const { return Shown("Chat.OutputChat"); }
    std::string StatusArea() const { return Shown("Chat.OutputStatus"); }
    UITextbox* Input() const { return Find<UITextbox>("Chat.ControlPage.Input"); }

    ProbeChat* probe = nullptr;
    // Declared before soldier, which points to it, so that it is destroyed after soldier.
    AvatarProperties soldierProperties;
    std::unique_ptr<Avatar> soldier;
    // Like probe, set by its factory and owned by the HUD, so valid only until TearDown.
    HoldingDrag* hand = nullptr;
};

} // namespace chattest
