// The player's reload: offline the avatar fills the magazine from the boxes in its backpack itself, emptied
// boxes deleted and a larger one keeping the rest; online it asks the world server once and holds further
// reloads until the fire mode's reload time has passed; the body's reload hides and shows the magazine at the
// fire mode's clip times and holds the weapon until it is ready.
#include "support/ClientAvatarFixture.h"

#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "messages/MessageTypes.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/StubHUD.h"
#include "utils/EventScheduler.h"
#include "vlclient/objects/ClientAvatar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testkit::OpenClientAvatar;

// Records the events it observes.
class EventRecorder final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override { ids.push_back(event.id); }
    std::vector<int32_t> ids;
};

// The scheduler the avatars' reload events wait in: a base ahead of the avatars' fixture, so that it outlives
// the avatars, which cancel their events as they go.
struct ReloadScheduler {
    EventScheduler scheduler{0};
};

class ClientAvatarReloadTest : public testing::Test,
                               protected ReloadScheduler,
                               public testkit::ClientAvatarFixture {
protected:
    ClientAvatarReloadTest()
    {
        definitions.Define("rifle")
            .Set("type", "weapon")
            .Set("firemode0_ammo_types", "rifle_ammo")
            .Set("firemode0_ammo_max", "30")
            .Set("firemode0_reloadtime", "2");
        definitions.Define("rifle_ammo").Set("type", "ammunition");
        avatarHost.scheduler = &scheduler;
        host.hud = &hud;
        host.comm = &comm;
    }

    // The player's avatar, a male soldier of the TR in light armour with its backpack, holding a rifle whose
    // magazine holds `loaded` rounds.
    OpenClientAvatar& Armed(int32_t loaded)
    {
        OpenClientAvatar& avatar = Make();
        avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
        host.controlled = &avatar;
        host.playerObject = avatar.GetGameObject();
        Avatar& generic = AvatarOf(avatar);
        generic.SetEmpire(GameObject::kEmpireTR);
        generic.SetSex(Avatar::kSexMale);
        generic.SetArmorType(Avatar::kArmorLite, Avatar::kArmorSubtypeNone);
        rifle = static_cast<Weapon*>(Create("rifle"));
        GameObject* magazine = Create("rifle_ammo");
        magazine->SetQuantity(loaded);
        rifle->AddChild(magazine, 0);
        EXPECT_TRUE(generic.AddChild(rifle, 0));
        GameObject::SetController(rifle, &generic);
        generic.SetHeldObject(rifle);
        avatar.ReleaseEvents(); // the draw is over
        EXPECT_EQ(rifle->GetAmmoCount(), loaded);
        const InventoryGrid* grid = generic.GetInventoryGrid();
        EXPECT_TRUE(grid != nullptr && grid->GetWidth() > 0) << "the backpack";
        return avatar;
    }
    // A box of rifle rounds in the backpack's slot.
    GameObject* Box(OpenClientAvatar& avatar, int32_t quantity, uint32_t slot)
    {
        GameObject* box = Create("rifle_ammo");
        box->SetQuantity(quantity);
        EXPECT_TRUE(AvatarOf(avatar).AddChild(box, slot)) << slot;
        return box;
    }

    testkit::RecordingStubHUD hud;
    testkit::CapturingVlComm comm;
    Weapon* rifle = nullptr;
};

TEST_F(ClientAvatarReloadTest, OfflineTheBoxesFillTheMagazineTheEmptiedOneDeletedTheLargerKeepingTheRest)
{
    host.offlineTraining = true;
    OpenClientAvatar& avatar = Armed(10);
    // The smallest box goes first: its 10 rounds all go into the 20-round gap, then 10 of the 15.
    GameObject* larger = Box(avatar, 15, Avatar::kFirstBackpackSlot);
    GameObject* smaller = Box(avatar, 10, Avatar::kFirstBackpackSlot + 2);
    EventRecorder events;
    ASSERT_TRUE(manager->StartObservingObject(&events, avatar.GetGameObject(), kEventReloadCommand));

    avatar.Reload();

    EXPECT_EQ(rifle->GetAmmoCount(), 30);
    EXPECT_EQ(smaller->GetQuantity(), 0);
    EXPECT_EQ(larger->GetQuantity(), 5);
    EXPECT_THAT(journal, testing::Contains("delete " + std::to_string(smaller->GetGuid())));
    EXPECT_THAT(journal, testing::Not(testing::Contains("delete " + std::to_string(larger->GetGuid()))));
    EXPECT_THAT(events.ids, ElementsAre(kEventReloadCommand));
    EXPECT_TRUE(comm.Types().empty()) << "an offline reload asks nobody";
    EXPECT_FALSE(avatar.IsReloadPending());
}

TEST_F(ClientAvatarReloadTest, OnlineOneRequestIsSentAndTheNextWaitsForTheReloadTime)
{
    OpenClientAvatar& avatar = Armed(10);
    Box(avatar, 15, Avatar::kFirstBackpackSlot);

    avatar.Reload();
    avatar.Reload();
    EXPECT_THAT(comm.Types(), ElementsAre(PPT_RELOAD));
    EXPECT_EQ(rifle->GetAmmoCount(), 10) << "the server fills the magazine";
    EXPECT_TRUE(avatar.IsReloadPending());

    scheduler.RunUntil(1999);
    EXPECT_TRUE(avatar.IsReloadPending());
    scheduler.RunUntil(2001);
    EXPECT_FALSE(avatar.IsReloadPending());
    avatar.Reload();
    EXPECT_THAT(comm.Types(), ElementsAre(PPT_RELOAD, PPT_RELOAD));
}

TEST_F(ClientAvatarReloadTest, NothingIsAskedWithAFullMagazineOrNoBoxOfItsAmmunition)
{
    struct Case {
        const char* name;
        int32_t loaded;
        bool box;
    };
    for (const Case& c : {Case{"full magazine", 30, true}, Case{"no box", 10, false}}) {
        SCOPED_TRACE(c.name);
        comm.sent.clear();
        OpenClientAvatar& avatar = Armed(c.loaded);
        if (c.box)
            Box(avatar, 15, Avatar::kFirstBackpackSlot);
        avatar.Reload();
        EXPECT_TRUE(comm.Types().empty());
        EXPECT_FALSE(avatar.IsReloadPending());
    }
}

// The player's soldier made by the game's own object manager, holding a carbine whose client weapon hides its
// magazine "mag" during a reload.
class ClientAvatarReloadTimingTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientAvatarReloadTimingTest()
    {
        definitions.Define("trmdef").Set("type", "avatar");
        definitions.Define("trmlite").Set("armortype", "lite_armor");
        definitions.Define("carbine")
            .Set("type", "weapon")
            .Set("firemode0_reloadtime", "2")
            .Set("clientfiremode0_reloadcliphidetime", "400")
            .Set("clientfiremode0_reloadclipshowtime", "900")
            .Set("clientfiremode0_cliptexturename0", "mag");
        Start();
        generic = static_cast<Avatar*>(Create("trmdef"));
        avatar = dynamic_cast<ClientAvatar*>(generic->mClientObject);
        avatar->SetClientFlags(ClientGameObject::kFlagPlayer, true);
        generic->SetArmorType(Avatar::kArmorLite, 0);
        GameObject* carbine = Create("carbine");
        EXPECT_TRUE(generic->AddChild(carbine, 0));
        generic->SetHeldObject(carbine);
        Run(3000); // the draw is over
        avatar->ReleaseEvents();
    }
    void Run(uint32_t ms)
    {
        now += ms;
        scheduler.RunUntil(now);
    }
    // How often the magazine was hidden and shown again since the journal was cleared.
    int Clip(const char* operation) const
    {
        return static_cast<int>(std::count_if(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.find(operation) != std::string::npos && line.size() > 4 &&
                   line.compare(line.size() - 4, 4, " mag") == 0;
        }));
    }

    Avatar* generic = nullptr;
    ClientAvatar* avatar = nullptr;
    uint32_t now = 0;
};

// Clip times in milliseconds scaled by the reload factor 1.5: hidden at 600 ms, shown at 1350 ms; the weapon
// is ready after its reload time over the factor (1333 ms), and a second reload while it is not yet ready
// moves the magazine again but not the ready time.
TEST_F(ClientAvatarReloadTimingTest,
       TheMagazineGoesAtItsScaledClipTimesAndTheWeaponIsReadyOnceAfterItsReloadTime)
{
    generic->mReloadSpeedFactor = 1.5f;
    journal.clear();
    generic->RaiseEvent(kEventReloadCommand);
    EXPECT_TRUE(avatar->HasStateFlag(AvatarFlags::kStateWeaponRaisePending));
    Run(590);
    EXPECT_EQ(Clip("HideMaterial"), 0);
    Run(20);
    EXPECT_EQ(Clip("HideMaterial"), 1);
    Run(390); // 1000 ms: reloaded again while the weapon is not ready
    generic->RaiseEvent(kEventReloadCommand);
    Run(323);
    EXPECT_TRUE(avatar->HasStateFlag(AvatarFlags::kStateWeaponRaisePending));
    Run(20); // past 1333 ms
    EXPECT_FALSE(avatar->HasStateFlag(AvatarFlags::kStateWeaponRaisePending)) << "not rescheduled";
    EXPECT_EQ(Clip("ShowMaterial"), 0);
    Run(17); // past 1350 ms
    EXPECT_EQ(Clip("ShowMaterial"), 1);
    Run(250); // past the second reload's hide at 1600 ms
    EXPECT_EQ(Clip("HideMaterial"), 2);
}

} // namespace
