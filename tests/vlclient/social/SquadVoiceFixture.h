// The squad manager with its voice share on the HUD's shipped markup (chat lines, the voice invitation
// window), the real voice client over a scripted control, a world client that keeps what is sent and
// dispatches what the server sends, and a squad list data source of the test's.
#pragma once

#include "../hud/HUDHarness.h"
#include "FakeVoiceControl.h"

#include "messages/SquadMessages.h"
#include "testkit/TempDir.h"
#include "testkit/net/LoopbackServer.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/VoiceClient.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace voicetest {

// The voice texts as the tests read them: each key shows its name, with its values where it takes any.
inline const char* const kVoiceTexts = "@VoiceError=VoiceError %1 %2\n"
                                       "@VoiceRemoteConnected=VoiceRemoteConnected %1\n"
                                       "@VoiceRemoteDisconnected=VoiceRemoteDisconnected %1\n"
                                       "@VoiceInvitation=Join the squad voice?\n";

// What the manager reaches outside itself, as the fixture gives it.
struct SquadVoiceWorld {
    int32_t player = 0;
    HUD* hud = nullptr;
    VlComm* comm = nullptr;
    UIDataSource* list = nullptr;
    VoiceClient* voice = nullptr;
    VorlaneStringMap* strings = nullptr;
    std::vector<std::string> hooks;
};

class SquadVoiceHost final : public SquadManagerHost {
public:
    explicit SquadVoiceHost(SquadVoiceWorld& world) : m_world(world) {}
    int32_t GetPlayerCharacterId() override { return m_world.player; }
    void SetLookingForSquad(bool looking) override
    {
        m_world.hooks.push_back("looking " + std::to_string(looking));
    }
    void TriggerXpEvent(const char* name) override { m_world.hooks.push_back(std::string("xp ") + name); }
    void RefreshOutfitButton() override { m_world.hooks.push_back("outfit button"); }
    HUD* GetHud() override { return m_world.hud; }
    VlComm* GetComm() override { return m_world.comm; }
    UIDataSource* FindSquadList() override { return m_world.list; }
    VoiceClient* GetVoiceClient() override { return m_world.voice; }
    UIString Localize(std::string_view key) override { return m_world.strings->LookupString(key); }

private:
    SquadVoiceWorld& m_world;
};

// The invitation window's Accept joins through the test's manager.
class TestVoiceInvitation final : public HUDVoiceInvitation {
public:
    SquadManager* squads = nullptr;

protected:
    SquadManager* GetSquadManager() override { return squads; }
};

class SquadVoiceFixture : public hudtest::HUDHarness {
protected:
    // The squad of the tests: Ann (the player, 7) leads, Bob (8) and Carl (9) follow.
    static constexpr int32_t kAnn = 7;
    static constexpr int32_t kBob = 8;
    static constexpr int32_t kCarl = 9;
    static constexpr uint16_t kSquadId = 40;

    void SetUp() override
    {
        table += kVoiceTexts;
        moreClasses = [this](HUDClasses& classes) {
            classes.voiceInvitation = [this](HUD&) {
                auto made = std::make_unique<TestVoiceInvitation>();
                invitation = made.get();
                return made;
            };
        };
        HUDHarness::SetUp();
        server = dir.Write("voice/vlcs", "#!/bin/sh\nexec sleep 30\n");
        std::filesystem::permissions(server, std::filesystem::perms::owner_all);
        voice = std::make_unique<VoiceClient>(FakeVoiceSetup(script, server));
        ASSERT_TRUE(voice->Initialize(nullptr));
        world.player = kAnn;
        world.hud = hud;
        world.comm = &comm;
        world.list = &rows;
        world.voice = voice.get();
        world.strings = stringMap.get();
        squads = std::make_unique<SquadManager>(std::make_unique<SquadVoiceHost>(world));
        squads->BindSquadList();
        invitation->squads = squads.get();
        WorldMessageTargets targets;
        targets.squads = squads.get();
        comm.SetTargets(targets);
        script.calls.clear();
    }
    void TearDown() override
    {
        squads.reset();
        voice.reset();
        HUDHarness::TearDown();
    }

    // A member event from the world server, through the world client's dispatcher.
    void Receive(GameMessage& message)
    {
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        comm.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    void Add(int32_t characterId, const char16_t* name, int32_t slot)
    {
        SquadMemberEventMessage add(SquadMemberEventMessage::kAdd, kSquadId, characterId, name, slot, 0, 0,
                                    0);
        Receive(add);
    }
    // The squad of three, with nothing printed or sent yet.
    void FormSquad()
    {
        Add(kAnn, u"Ann", 0);
        Add(kBob, u"Bob", 1);
        Add(kCarl, u"Carl", 2);
        ASSERT_TRUE(squads->IsInSquad());
        Forget();
    }
    // The squad's voice host as the server names it: the member in the slot at the address.
    void NameHost(int32_t slot, const std::string& address = "10.0.0.9", int32_t port = 37001)
    {
        squads->HandleVoiceHostInfo(slot, address, port);
        Forget();
    }
    // Connected to the host's voice server with the users listed, the control's events delivered.
    void JoinVoice(std::vector<std::pair<int, std::u16string>> users)
    {
        script.users = std::move(users);
        script.events.push_back({202, script.ownId, 0, u"Ann"});
        squads->ConnectVoice();
        voice->PumpEvents();
        Forget();
    }
    void Forget()
    {
        journal.clear();
        comm.sent.clear();
        script.calls.clear();
    }

    // The chat lines since the last call.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const std::string& entry : journal)
            if (entry.rfind("chat ", 0) == 0)
                lines.push_back(entry.substr(5));
        journal.clear();
        return lines;
    }
    // Each row's "VoiceStatus" in slot order (an empty text is no property).
    std::vector<std::string> VoiceStatus() const
    {
        std::vector<std::string> status;
        for (UIData* row : rows.GetItems()) {
            UIString text;
            row->GetProperty("VoiceStatus", text);
            status.push_back(hudtest::Narrow(text));
        }
        return status;
    }
    bool InvitationShown() { return hud->IsVoiceInvitationVisible(); }
    ClientSquadMember& Member(int32_t characterId)
    {
        ClientSquadMember* member = squads->FindMember(characterId);
        EXPECT_NE(member, nullptr);
        return *member;
    }

    testkit::TempDir dir;
    std::string server;
    FakeVoiceScript script;
    std::unique_ptr<VoiceClient> voice;
    testkit::CapturingVlComm comm;
    UIDataSource rows;
    SquadVoiceWorld world;
    TestVoiceInvitation* invitation = nullptr;
    std::unique_ptr<SquadManager> squads;
};

} // namespace voicetest
