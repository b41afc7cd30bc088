// The character list and instant-action pages from the shipped markup, driven through the UI manager: a
// world server on loopback reads what they send, and the game knows avatars by guid.
#pragma once

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/CharacterMessages.h"
#include "messages/LoginMessages.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/LoopbackWorldServer.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "udp/UdpManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/comm/VlComm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fakes {

using Bytes = std::vector<uint8_t>;

inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// An avatar of an empire's class name ("trmdef", "ncfdef", "vsmdef") and a name.
struct TestAvatar {
    TestAvatar(const char* className, const char16_t* name, uint16_t guid)
    {
        properties.name = InternedName(className);
        avatar = std::make_unique<Avatar>(&properties, guid);
        avatar->SetName(name);
    }
    AvatarProperties properties;
    std::unique_ptr<Avatar> avatar;
};

class CharacterPagesFixture : public testkit::FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        clock.ticks = 1000;
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(engine.directory.Path()));
    }
    void TearDown() override
    {
        ui.reset();
        platform::ChangeDirectory(m_start);
        ClientOptions::Global().CommandLineCharacterName.clear();
        FrontEndHarness::TearDown();
    }

    WorldCharacterManagementUIPage& Page() const { return *frontEndParts.characterPage; }
    // A character the game knows by its guid.
    Avatar* Known(const char* className, const char16_t* name, uint16_t guid)
    {
        m_avatars.push_back(std::make_unique<TestAvatar>(className, name, guid));
        frontEndParts.game->objectsByGuid[guid] = m_avatars.back()->avatar.get();
        return m_avatars.back()->avatar.get();
    }
    // The records as the world connection's dispatcher hands them over, then the end of the list.
    void Records(const std::vector<std::array<int32_t, 3>>& records)
    {
        for (const auto& r : records)
            ui->ShowCharacterManagement(r[0], r[1], r[2]);
        ui->ShowCharacterManagement(0, 0, 0);
    }
    UIButton* Button(const std::string& path) const
    {
        return static_cast<UIButton*>(ui->FindObject("WorldCharacterManagement." + path, UITypeButton));
    }
    UIButton* Slot(int n) const
    {
        return Button("CharacterSelect.Character" + std::to_string(n + 1) + ".Button");
    }
    std::string SlotProperty(int n, const char* name) const
    {
        std::string value;
        Slot(n)->GetPropertyNarrow(name, value);
        return value;
    }
    // A single click a second after the last one (the UI clock, which a frame moves on, takes a second press
    // soon after for a double click).
    bool ClickSlot(int n)
    {
        Frame(1000);
        return Click(SlotPath(n));
    }
    std::string SlotPath(int n) const
    {
        return "WorldCharacterManagement.CharacterSelect.Character" + std::to_string(n + 1) + ".Button";
    }
    std::string Text(const std::string& path) const
    {
        auto* text = static_cast<UIText*>(ui->FindObject("WorldCharacterManagement." + path, UITypeText));
        return text != nullptr ? Narrow(text->GetLocalText()) : "<none>";
    }
    UIImage* Image(const std::string& path) const
    {
        return static_cast<UIImage*>(
            ui->FindObject("WorldCharacterManagement.CharacterView." + path, UITypeImage));
    }
    std::string ActivePage() const
    {
        std::string name;
        ui->GetActivePageName(name);
        return name;
    }
    // The confirmation's OK; its own script (which the harness's script engine does not run) hides it.
    void ConfirmDelete()
    {
        ASSERT_TRUE(Click("Dialogs.FrontendOKCancelDialog.OK"));
        ui->HideDialog(static_cast<UIPage*>(ui->FindObject("Dialogs.FrontendOKCancelDialog", UITypePage)));
    }
    std::string TopDialogText() const
    {
        UIText* text = nullptr;
        if (ui->GetTopDialog(nullptr, &text) == nullptr || text == nullptr)
            return "";
        return Narrow(text->GetText());
    }
    static std::string Localized(const char* key)
    {
        return Narrow(VorlaneStringMap::Instance()->Lookup(key));
    }

    // Connects the world client to a loopback world server named "alpha"; what it sends is read there.
    void ConnectWorld()
    {
        VlComm* comm = ui->GetVlComm();
        ASSERT_EQ(comm, frontEndParts.worldClient);
        if (comm->GetConnection() == nullptr) {
            ASSERT_TRUE(comm->Init(false));
        }
        net.Add([comm] { comm->Update(0); },
                [comm] {
                    NetConnection* c = comm->GetConnection();
                    return c && c->Manager() ? c->Manager()->SocketHandle() : -1;
                });
        net.Add([this] { world.Pump(); }, [this] { return world.Socket(); });
        ConnectToWorldMessage there("alpha", world.Port(), "127.0.0.1");
        const Bytes order = testkit::LoopbackServer::Frame({&there});
        comm->OnConnectToWorld(order.data(), static_cast<int>(order.size()));
        ASSERT_TRUE(net.RunUntil([&] { return comm->IsConnected() && !world.Received().empty(); }));
        m_seen = world.Received().size();
    }
    // The character requests the world server received since the last call.
    std::vector<Bytes> Requests()
    {
        net.RunUntil([] { return false; }, 60);
        std::vector<Bytes> out(world.Received().begin() + static_cast<long>(m_seen), world.Received().end());
        m_seen = world.Received().size();
        return out;
    }
    static Bytes Request(uint32_t id, uint32_t action)
    {
        CharacterRequestMessage message(id, action);
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    }

    testkit::LoopbackNet net;
    testkit::LoopbackWorldServer world;

private:
    std::string m_start;
    size_t m_seen = 0;
    std::vector<std::unique_ptr<TestAvatar>> m_avatars;
};

} // namespace fakes
