// The HUD's player tracking on the object model's own objects: what it observes as the player changes,
// mounts and dismounts, the refreshes and texts its object events give, award and grief texts, and objects
// deleted while tracked.
#include "HUDHarness.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Vehicle.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDSoldierStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using hudtest::Journal;
using hudtest::Narrow;
using Lines = std::vector<std::string>;

class RecordingSoldierStatus : public HUDSoldierStatus {
public:
    explicit RecordingSoldierStatus(Journal& journal) : mJournal(journal) {}
    void SetValue(int32_t index, int32_t value) override
    {
        mJournal.push_back("value " + std::to_string(index) + " " + std::to_string(value));
    }
    void SetMaximum(int32_t index, int32_t maximum) override
    {
        mJournal.push_back("max " + std::to_string(index) + " " + std::to_string(maximum));
    }

private:
    Journal& mJournal;
};

class RecordingActiveItems : public HUDActiveItems {
public:
    explicit RecordingActiveItems(Journal& journal) : mJournal(journal) {}
    void UpdateAltimeter() override { Note("altimeter"); }
    void UpdateSpeedometer() override { Note("speedometer"); }
    void Refresh() override { Note("refresh"); }
    void UpdateVehicleIcons(GameObject* removed) override
    {
        Note(removed ? "vehicle icons less" : "vehicle icons");
    }
    void SetResourceLevel(float fraction) override { Note("resource " + std::to_string(fraction)); }
    void UpdateCapacitor() override { Note("capacitor"); }
    void SetCloaking(bool on) override { Note(on ? "cloaking" : "not cloaking"); }
    void SetCloakProgress(float fraction) override { Note("cloak " + std::to_string(fraction)); }
    void SelectHeldSlot() override { Note("held slot"); }
    void UpdateAmmoCounts() override { Note("ammo"); }
    void UpdateReserveAmmo() override { Note("reserve"); }
    void UpdateHeldAmmoIcon() override { Note("ammo icon"); }
    void UpdateHeldFireModes() override { Note("fire modes"); }

private:
    void Note(const std::string& line) { mJournal.push_back("items " + line); }
    Journal& mJournal;
};

class RecordingRankPopup : public HUDRankPopup {
public:
    explicit RecordingRankPopup(Journal& journal) : mJournal(journal) {}
    void Show(const UIString& text, int32_t empire, float seconds) override
    {
        mJournal.push_back("popup " + Narrow(text) + " " + std::to_string(empire) + " " +
                           std::to_string(static_cast<int>(seconds)));
    }

private:
    Journal& mJournal;
};

class RecordingGriefIndicator : public HUDGriefIndicator {
public:
    explicit RecordingGriefIndicator(Journal& journal) : mJournal(journal) {}
    void AddGrief(float points) override
    {
        mJournal.push_back("grief +" + std::to_string(static_cast<int>(points)));
    }
    void SetLockTime(int32_t seconds) override { mJournal.push_back("lock " + std::to_string(seconds)); }
    void SetEmpire(int32_t empire) override { mJournal.push_back("grief empire " + std::to_string(empire)); }

private:
    Journal& mJournal;
};

// The refreshes that a new player or mount runs, in their order.
const Lines kStatusRefreshes = {
    "items vehicle icons", "value 1 0",       "value 0 100",   "value 2 100",     "items refresh",
    "items speedometer",   "items altimeter", "max 1 0",       "max 0 100",       "max 2 100",
    "items held slot",     "items ammo",      "items reserve", "items ammo icon", "items fire modes",
};
const Lines kHeldRefreshes = {"items held slot", "items ammo", "items reserve", "items ammo icon",
                              "items fire modes"};

// The object services over the test's manager; its objects keep no key maps.
class ManagerServices final : public GameObjectManagerServices {
public:
    using GameObjectManagerServices::GameObjectManagerServices;
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }
};

class HUDPlayerTrackingTest : public hudtest::HUDHarness {
protected:
    void SetUp() override
    {
        table += "@Award_IncreasedBattleExperience=+%d battle experience\n"
                 "@Award_IncreasedBattleExperienceAdjustmentPercentage=Bonus %d%%\n"
                 "@Award_IncreasedBattleRank=Battle rank %d\n"
                 "@Award_DecreasedBattleRank=Down to battle rank %d\n"
                 "@Award_IncreasedCommandExperience=+%d command experience\n"
                 "@Award_IncreasedCommandRank=Command rank %d\n"
                 "@Award_DecreasedCommandRank=Down to command rank %d\n"
                 "@Award_IncreasedCertificationPoints=+%d certification points\n"
                 "@GriefWarning1=First warning\n"
                 "@GriefWarning2=Second warning\n"
                 "@GriefDecrease=Grief down to level %d\n";
        moreClasses = [this](HUDClasses& classes) {
            classes.soldierStatus = [this](HUD&) {
                return std::make_unique<RecordingSoldierStatus>(journal);
            };
            classes.activeItems = [this](HUD&) { return std::make_unique<RecordingActiveItems>(journal); };
            classes.rankPopup = [this](HUD&) { return std::make_unique<RecordingRankPopup>(journal); };
            classes.griefIndicator = [this](HUD&) {
                return std::make_unique<RecordingGriefIndicator>(journal);
            };
        };
        HUDHarness::SetUp();

        definitions.Define("soldier").Set("type", "avatar");
        // A class whose grief the HUD does not report.
        definitions.Define("mute_soldier").Set("type", "avatar").Set("ambient_sound_indoor_test", "false");
        definitions.Define("thing").Set("type", "generic");
        definitions.Define("pistol").Set("type", "weapon");
        definitions.Define("clip").Set("type", "ammunition");
        definitions.Define("jeep_gun").Set("type", "weapon");
        // Seat 0 drives and holds weapon point 1 (slot 2); seat 1 has no weapon.
        definitions.Define("jeep")
            .Set("type", "vehicle")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint1_weaponmountpointindexes", "1")
            .Set("mountpoint2_name", "rider")
            .Set("weaponpoint1_name", "front_gun");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        services = std::make_unique<ManagerServices>(*manager);
        hud->SetObjectServices(services.get());
    }
    void TearDown() override
    {
        ui.reset();
        services.reset();
        manager.reset();
        HUDHarness::TearDown();
    }

    Avatar* MakeAvatar(const char* className = "soldier", uint16_t guid = 20)
    {
        return static_cast<Avatar*>(manager->Create(className, guid));
    }
    // The world switches the player's controlled object.
    void Control(GameObject* object)
    {
        manager->NotifyEventObservers(ControlledObjectChangedEvent(object, nullptr));
        journal.clear();
    }
    // The events the HUD observes on the object.
    std::set<int32_t> Observed(GameObject* object) const
    {
        std::set<int32_t> ids;
        for (const auto& [id, list] : object->mObservers.Lists())
            for (const ObserverRegistration& registration : list)
                if (registration.observer == hud && registration.count > 0)
                    ids.insert(id);
        return ids;
    }
    Lines Take()
    {
        Lines lines = journal;
        journal.clear();
        return lines;
    }

    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::unique_ptr<ManagerServices> services;
};

TEST_F(HUDPlayerTrackingTest, ANewPlayerIsObservedAndRefreshedAndTheOldOneLetGo)
{
    Avatar* avatar = MakeAvatar();
    GameObject* pistol = manager->Create("pistol", 30);
    ASSERT_TRUE(avatar->AddChild(pistol, 0));
    avatar->SetHeldObject(pistol);
    journal.clear();
    manager->NotifyEventObservers(ControlledObjectChangedEvent(avatar, nullptr));

    Lines expected = kStatusRefreshes;
    expected.push_back("items refresh"); // on foot: no mounted terminal to open
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(hud->GetPlayerTracked(), avatar);
    EXPECT_EQ(hud->GetHeldObject(), pistol);
    EXPECT_EQ(Observed(avatar),
              (std::set<int32_t>{8,  11, 13, 16, 19, 21, 22, 24, 27, 28, 46, 47, 48,  49,
                                 50, 51, 52, 60, 63, 64, 65, 74, 81, 84, 92, 99, 101, 107}));
    EXPECT_EQ(Observed(pistol), (std::set<int32_t>{22, 129, 130}));

    // A plain object as the player: no avatar part, and nothing left on the avatar or its weapon.
    GameObject* thing = manager->Create("thing", 40);
    Control(thing);
    EXPECT_EQ(Observed(thing), (std::set<int32_t>{13, 16, 19, 21, 22, 24}));
    EXPECT_TRUE(Observed(avatar).empty());
    EXPECT_TRUE(Observed(pistol).empty());
    EXPECT_EQ(hud->GetHeldObject(), nullptr);

    Control(nullptr);
    EXPECT_TRUE(Observed(thing).empty());
    EXPECT_EQ(hud->GetPlayerTracked(), nullptr);
}

TEST_F(HUDPlayerTrackingTest, TheAvatarsChangesRefreshTheirDisplays)
{
    Avatar* avatar = MakeAvatar();
    Control(avatar);

    const struct {
        const char* what;
        std::function<void()> change;
        Lines expected;
    } cases[] = {
        {"health", [&] { avatar->SetHealth(42.6f); }, {"value 0 43"}},
        {"maximum health", [&] { avatar->SetMaxHealth(150.0f); }, {"max 0 150"}},
        {"stamina", [&] { avatar->SetStamina(20.4f); }, {"value 2 20"}},
        {"maximum stamina", [&] { avatar->SetMaxStamina(80.0f); }, {"max 2 80"}},
        {"capacitor", [&] { avatar->SetCapacitor(5.0f); }, {"items capacitor"}},
        {"squad search", [&] { avatar->SetSquadSearchActive(1); }, {"avatar value 1"}},
        {"state progress",
         [&] { avatar->RaiseEvent(StateProgressEvent(avatar, kEventStateProgress, 7, 40)); },
         {"items cloak 0.400000"}},
        {"other state",
         [&] { avatar->RaiseEvent(StateProgressEvent(avatar, kEventStateProgress, 8, 40)); },
         {}},
        {"cloak ends",
         [&] { avatar->RaiseEvent(StateChangeEvent(avatar, kEventStateChanged, 7, false)); },
         {"items not cloaking"}},
        {"reload", [&] { avatar->RaiseEvent(kEventReloadCommand); }, {"items ammo", "items reserve"}},
        {"ammo type",
         [&] { avatar->RaiseEvent(kEventAmmoTypeChangeCommand); },
         {"items ammo icon", "items ammo", "items reserve"}},
        {"ammunition picked up",
         [&] { avatar->AddChild(manager->Create("clip", 31), 6); },
         {"items reserve"}},
        {"death", [&] { avatar->SetHealth(0.0f); }, {"value 0 0", "items refresh"}},
    };
    for (const auto& c : cases) {
        journal.clear();
        c.change();
        Lines lines = journal;
        // Other observers of the same changes are not this test's concern.
        std::erase_if(lines, [](const std::string& line) { return line.rfind("chat", 0) == 0; });
        EXPECT_EQ(lines, c.expected) << c.what;
    }
}

TEST_F(HUDPlayerTrackingTest, ExperienceAndRanksPrintAwards)
{
    Avatar* avatar = MakeAvatar();
    avatar->mEmpire = GameObject::kEmpireNC;
    Control(avatar);

    hud->experienceAdjustment = 0.255f;
    avatar->SetBattleExperience(1500);
    EXPECT_EQ(Take(), (Lines{"chat +1500 battle experience", "chat Bonus 26%", "chat Battle rank 2",
                             "popup Battle rank 2 1 10"}));

    // A loss prints no award; the adjustment alone is still said, and a lower rank is.
    hud->experienceAdjustment = 0.0f;
    avatar->SetBattleExperience(10);
    EXPECT_EQ(Take(), (Lines{"chat Down to battle rank 1", "popup Down to battle rank 1 1 10"}));

    avatar->SetCommandExperience(60000);
    EXPECT_EQ(Take(),
              (Lines{"chat +60000 command experience", "chat Command rank 1", "popup Command rank 1 1 10"}));

    avatar->SetCertificationPoints(avatar->GetCertificationPoints() + 3);
    EXPECT_EQ(Take(), (Lines{"chat +3 certification points"}));
    avatar->SetCertificationPoints(1);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(HUDPlayerTrackingTest, GriefLevelsWarnLockAndSuspend)
{
    Avatar* avatar = MakeAvatar();
    avatar->mEmpire = GameObject::kEmpireTR;
    Control(avatar);
    const auto griefTexts = [this] {
        Lines lines;
        for (const std::string& line : Take())
            if (line.rfind("chat", 0) == 0 || line.rfind("notice", 0) == 0 || line.rfind("grief", 0) == 0)
                lines.push_back(line);
        return lines;
    };

    // Thresholds 20, 500, 1000 and 2000: from level 0 to 2 at once only the second warning is printed.
    avatar->SetGriefPoints(600.0f);
    EXPECT_EQ(griefTexts(), (Lines{"grief +600", "grief empire 0", "chat Second warning"}));
    avatar->SetGriefPoints(1200.0f);
    EXPECT_EQ(griefTexts(), (Lines{"grief +600", "grief empire 0", "notice @GriefEquipmentLock"}));
    avatar->SetGriefPoints(2500.0f);
    EXPECT_EQ(griefTexts(), (Lines{"grief +1300", "grief empire 0", "notice @GriefSuspension quit"}));
    // A change within the highest level suspends again; a fall says the new level; no change says nothing.
    avatar->SetGriefPoints(2400.0f);
    EXPECT_EQ(griefTexts(), (Lines{"notice @GriefSuspension quit"}));
    avatar->SetGriefPoints(100.0f);
    EXPECT_EQ(griefTexts(), (Lines{"chat Grief down to level 1"}));
    avatar->SetGriefPoints(100.0f);
    EXPECT_EQ(griefTexts(), Lines{});

    Avatar* mute = MakeAvatar("mute_soldier", 21);
    Control(mute);
    mute->SetGriefPoints(600.0f);
    EXPECT_EQ(griefTexts(), Lines{});
}

TEST_F(HUDPlayerTrackingTest, TheEquipmentLockReachesTheGriefIndicator)
{
    Avatar* avatar = MakeAvatar();
    Control(avatar);
    avatar->SetEquipmentLockTime(90.4f);
    EXPECT_EQ(Take(), (Lines{"lock 90"}));
}

TEST_F(HUDPlayerTrackingTest, HeldObjectsAndMountsAreFollowed)
{
    Avatar* avatar = MakeAvatar();
    GameObject* pistol = manager->Create("pistol", 30);
    ASSERT_TRUE(avatar->AddChild(pistol, 0));
    Control(avatar);

    avatar->SetHeldObject(pistol);
    EXPECT_EQ(Take(), kHeldRefreshes);
    EXPECT_EQ(Observed(pistol), (std::set<int32_t>{22, 129, 130}));
    pistol->RaiseEvent(kEventWeaponAmmoChanged);
    EXPECT_EQ(Take(), (Lines{"items ammo"}));
    pistol->RaiseEvent(kEventWeaponFireModeChanged);
    EXPECT_EQ(Take(), kHeldRefreshes);

    // Into the driver's seat: the jeep is observed and its gun becomes the held object.
    auto* jeep = static_cast<Vehicle*>(manager->Create("jeep", 10));
    GameObject* gun = manager->Create("jeep_gun", 11);
    ASSERT_TRUE(jeep->AddChild(gun, 2));
    ASSERT_TRUE(jeep->AddChild(avatar, 0));
    EXPECT_EQ(hud->GetMount(), jeep);
    EXPECT_EQ(hud->GetHeldObject(), gun);
    EXPECT_EQ(Observed(jeep), (std::set<int32_t>{8, 11, 21, 24, 40}));
    EXPECT_TRUE(Observed(pistol).empty());
    EXPECT_EQ(Observed(gun), (std::set<int32_t>{22, 129, 130}));
    journal.clear();
    jeep->SetResourceLevelTenths(5);
    EXPECT_EQ(Take(), (Lines{"items resource 0.500000"}));

    // Out again: the jeep is let go and the avatar's own held object comes back.
    jeep->RemoveChild(avatar);
    EXPECT_EQ(hud->GetMount(), nullptr);
    EXPECT_EQ(hud->GetHeldObject(), pistol);
    EXPECT_TRUE(Observed(jeep).empty());
    EXPECT_TRUE(Observed(gun).empty());
}

TEST_F(HUDPlayerTrackingTest, DestroyedAndDeletedObjectsAreLetGo)
{
    Avatar* avatar = MakeAvatar();
    GameObject* pistol = manager->Create("pistol", 30);
    ASSERT_TRUE(avatar->AddChild(pistol, 0));
    avatar->SetHeldObject(pistol);
    Control(avatar);

    pistol->mFlags |= GameObject::kFlagDestroyed;
    EXPECT_EQ(hud->GetHeldObject(), nullptr);
    pistol->mFlags &= ~GameObject::kFlagDestroyed;

    manager->DestroyGameObject(pistol, false);
    manager->Update();
    EXPECT_EQ(hud->GetHeldObject(), nullptr);
    EXPECT_EQ(Take(), kHeldRefreshes);

    // The player's death closes the panes and clears the flashes; its deletion ends the tracking.
    hud->GetPage()->SetVisible(true);
    avatar->SetHealth(0.0f);
    manager->DestroyGameObject(avatar, false);
    manager->Update();
    EXPECT_EQ(hud->GetPlayerTracked(), nullptr);
    Control(nullptr);
}

} // namespace
