// The player action waits and the action locks on live game objects, run from script lines through the
// console, with the lock list as the offline use key reads it, and the refill of the player's empty weapon.
#include "MissionScriptFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/StubHUD.h"
#include "utils/DatabaseManager.h"
#include "vlclient/scripting/ActionWaitEvents.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptPermissions.h"
#include "vlclient/shell/Audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the player's client object. It answers whatever held object the test sets, so the
// refill test can put a gun in the player's hands; null means empty hands.
class HoldingPlayer final : public testkit::StillClientObject {
public:
    using StillClientObject::StillClientObject;
    GameObject* GetHeldObject() override { return held; }
    GameObject* held = nullptr;
};

// Each test feeds script lines through Lesson, changes the player, host or engine state by hand,
// and asks Waits or FramesToEnd whether the walk has moved past those lines. Two trailing events
// act as the stop mark, so a finished line can be told from one that still holds.
class ActionWaitsTest : public testkit::MissionScriptFixture {
protected:
    ActionWaitsTest()
    {
        // The definitions come before the soldier and the items built from them. The gun's maximum
        // of 30 is the count the refill test expects back.
        definitions.Define("trhev").Set("armortype", "heavy").Set("inventory_x_dim", "9").Set("inventory_y_dim", "5");
        definitions.Define("rifle").Set("type", "inventoryobject").Set("fitsinhipholster", "true");
        definitions.Define("gun_ammo").Set("type", "ammunition");
        definitions.Define("gun")
            .Set("type", "weapon")
            .Set("fitsinhipholster", "true")
            .Set("firemode0_ammo_types", "gun_ammo")
            .Set("firemode0_ammo_max", "30");
        definitions.Define("buggy").Set("type", "vehicle");
        player = build.Soldier({.guid = MissionScript::kOfflineAvatarId});
        host.player = player;
        client = std::make_unique<HoldingPlayer>(player);
        // The host gets a plain pointer while the fixture keeps ownership through the unique_ptr.
        host.playerClient = client.get();
    }
    // This body runs before the fixture's members are destroyed, so the script engine goes while
    // the client object still exists.
    ~ActionWaitsTest() override { MissionScript::Destroy(); }
    // The lines, then a wait that never ends: the script never ends, so its end never resets the objects.
    void Lesson(const std::string& lines)
    {
        // The $unpack line adds two events after those of the given lines. Tests that call Lesson
        // again get a new root event, so child events and both hold pointers must be fetched
        // afresh.
        StartScript("$begin lesson\n" + lines + "$unpack never_unpacked\n$end\n");
        const std::vector<ScriptEvent*>& events = engine->rootEvent->GetChildren();
        // Counts back from the end because the given lines may build any number of events, even
        // none. The index relies on $unpack having built its two.
        holdTime = events[events.size() - 2];
        hold = events.back();
    }
    // Whether the lesson's lines still hold the walk after the frames.
    bool Waits(int frames = 3)
    {
        RunFrames(frames, 0.05f);
        // Reaching either trailing event means the given lines are done. The answer does not tell
        // which of several lines is holding.
        return engine->currentEvent != holdTime && engine->currentEvent != hold;
    }
    // Frames until the script ends (at most the count).
    int FramesToEnd(int count = 20)
    {
        int frames = 0;
        // The position is checked before each update, so a line that finishes in its first frame
        // gives 1. A line that never finishes gives the full count, 20 by default, and fails a
        // comparison with 1.
        for (; frames < count && engine->currentEvent != holdTime && engine->currentEvent != hold; ++frames)
            engine->Update(0.05f);
        return frames;
    }

    Avatar* player = nullptr;
    ScriptEvent* holdTime = nullptr;
    ScriptEvent* hold = nullptr;
    std::unique_ptr<HoldingPlayer> client;
};

TEST_F(ActionWaitsTest, LocksAddEachPairOnceRemoveItAndCompareNamesWithCase)
{
    // DAT 3 is added once, its repeat is ignored, GOT 7 follows, DAT 3 is removed and dat 4 is
    // added. Removing DAT 9, which was never locked, changes nothing. That leaves GOT at index 0
    // and dat at index 1.
    Lesson("$change_action_lock DAT 3 1\n$change_action_lock DAT 3 1\n$change_action_lock GOT 7 1\n"
           "$change_action_lock DAT 3 0\n$change_action_lock dat 4 1\n$change_action_lock DAT 9 0\n");
    EXPECT_FALSE(Waits(10));
    ASSERT_EQ(engine->actionLocks.size(), 2u);
    EXPECT_EQ(engine->actionLocks[0].name, "GOT");
    EXPECT_EQ(engine->actionLocks[1].name, "dat");
    MissionPermissions& permissions = MissionScriptPermissions::Instance();
    EXPECT_FALSE(permissions.IsPermitted("DAT", 3));
    EXPECT_FALSE(permissions.IsPermitted("DAT", 4)) << "a lower-case name unlocks nothing the game asks for";
    EXPECT_TRUE(permissions.IsPermitted("GOT", 7));
    // The list outlives the script.
    engine->Reset();
    EXPECT_TRUE(permissions.IsPermitted("GOT", 7));
}

TEST_F(ActionWaitsTest, WaitOnUseHoldsUntilTheGameClearsTheAwaitedUse)
{
    Lesson("$wait_on_use 0 0\n");
    EXPECT_EQ(FramesToEnd(), 1) << "nothing awaited: done in its first frame";

    Lesson("$wait_on_use 14 3\n");
    EXPECT_TRUE(Waits());
    MissionPermissions& permissions = MissionScriptPermissions::Instance();
    EXPECT_EQ(permissions.GetExpectedType(), 14);
    EXPECT_EQ(permissions.GetExpectedPrompt(), 3);
    // The test plays the game's part here: the wait watches the awaited use and ends once it is
    // cleared.
    permissions.ClearAwaitedUse();
    EXPECT_FALSE(Waits());
}

// The jump wait holds until the soldier is in a jump, and without a player.
TEST_F(ActionWaitsTest, TheJumpWaitHoldsUntilTheSoldierJumps)
{
    Lesson("$wait_on_jump\n");
    EXPECT_TRUE(Waits());
    EXPECT_TRUE(Waits());
    // Anchor puts the soldier in the state the wait looks for. Unanchor below takes him out of it
    // before the case without a player.
    player->Anchor();
    EXPECT_FALSE(Waits());
    player->Unanchor();
    host.player = nullptr;
    Lesson("$wait_on_jump\n");
    EXPECT_TRUE(Waits());
}

// The view waits: one until the view is behind the soldier, the next until it is his eyes again; each ends
// only on its own view, whichever the view was when it began.
TEST_F(ActionWaitsTest, TheViewWaitsHoldUntilTheirView)
{
    Lesson("$wait_on_third_person 1\n$wait_on_third_person 0\n");
    EXPECT_TRUE(Waits());
    EXPECT_TRUE(Waits());
    // This ends the first wait only. The second then takes over and wants the opposite view, so
    // the lesson as a whole still holds.
    host.thirdPerson = true;
    EXPECT_TRUE(Waits()) << "the second wait holds while the view stays behind the soldier";
    EXPECT_TRUE(Waits());
    host.thirdPerson = false;
    EXPECT_FALSE(Waits());
}

TEST_F(ActionWaitsTest, MoveFromLocationMeasuresFromWhereItBegan)
{
    // The player is placed before the lesson starts because the wait measures from where he stands
    // when it begins, not from the origin. A distance of 0 is met without moving.
    player->SetPosition({10, 10, 0});
    Lesson("$move_from_location 0\n");
    EXPECT_EQ(FramesToEnd(), 1);
    Lesson("$move_from_location 5\n");
    EXPECT_TRUE(Waits());
    player->SetPosition({13, 13, 0}); // 4.24 away
    EXPECT_TRUE(Waits());
    // The offset is 3 and 4, so the distance is exactly 5: reaching the limit is enough.
    player->SetPosition({13, 14, 0}); // 5 away
    EXPECT_FALSE(Waits());
    // Without a player it waits.
    host.player = nullptr;
    Lesson("$move_from_location 0\n");
    EXPECT_TRUE(Waits());
}

TEST_F(ActionWaitsTest, FacingTakesOneEntryAFrameForTheInspectedObjectInRange)
{
    GameObject* crate = build.Make("crate", 500);
    crate->SetPosition({3, 4, 0});
    player->SetPosition({0, 0, 0});
    // The last number is the range and the ones before it are guids. 500 is given twice to show
    // that duplicates stay as separate entries, while 70000 and -1 are dropped.
    Lesson("$wait_until_facing 500 500 70000 -1 5\n");
    // The cast is unchecked and relies on the line having built its event; otherwise child 0 would
    // be the first of the trailing events.
    auto* facing = static_cast<WaitUntilFacingEvent*>(engine->rootEvent->GetChildren().at(0));
    EXPECT_EQ(facing->remainingGuids, (std::list<uint32_t>{500, 500}))
        << "guids no object can have are dropped";
    EXPECT_FLOAT_EQ(facing->maxDistanceSquared, 25.0f);
    EXPECT_EQ(facing->Describe(), "$wait_until_facing GUID: 500 GUID: 500 Distance Squared: 25");
    EXPECT_TRUE(Waits()) << "nothing inspected";
    host.inspected = crate;
    // The squared distance is 9 + 16.81 = 25.81, just over 25. Back at 3,4 it is exactly 25, which
    // counts as in range.
    crate->SetPosition({3, 4.1f, 0});
    EXPECT_TRUE(Waits()) << "out of range";
    crate->SetPosition({3, 4, 0});
    // Single updates are used because Waits runs three frames by default, which would use up both
    // entries before the first could be checked.
    engine->Update(0.05f);
    EXPECT_EQ(facing->remainingGuids.size(), 1u);
    engine->Update(0.05f);
    EXPECT_TRUE(facing->remainingGuids.empty());
    // Without a player it waits.
    host.player = nullptr;
    Lesson("$wait_until_facing 500 5\n");
    EXPECT_TRUE(Waits());
}

TEST_F(ActionWaitsTest, DestroyedDropsTheDeadAndTheVanishedAndWaitsForTheLiving)
{
    Avatar* dead = build.Soldier({.guid = 600});
    Avatar* alive = build.Soldier({.guid = 601});
    dead->SetHealth(0.0f);
    // 600 is already dead, 601 is alive and 602 was never made, so one line covers all three
    // cases.
    Lesson("$wait_until_destroyed 600 601 602\n");
    auto* wait = static_cast<WaitUntilDestroyedEvent*>(engine->rootEvent->GetChildren().at(0));
    // The description is read before any frame runs, since the wait removes guids from its list as
    // it goes.
    EXPECT_EQ(wait->Describe(), "$wait_until_destroyed GUID: 600 GUID: 601 GUID: 602");
    EXPECT_TRUE(Waits());
    EXPECT_EQ(wait->remainingGuids, std::list<uint32_t>{601});
    alive->SetHealth(0.0f);
    EXPECT_FALSE(Waits());
}

TEST_F(ActionWaitsTest, HackedMatchesInAnyCaseAndConsumesTheHack)
{
    Lesson("$wait_until_hacked Terminal\n$wait_until_hacked terminal\n");
    EXPECT_TRUE(Waits());
    engine->lastHackedName = InternedName("TERMINAL");
    // One frame lets the first wait match and empty the name. With the name gone, the second wait
    // cannot end on the same hack.
    engine->Update(0.05f);
    EXPECT_STREQ(engine->lastHackedName.Text(), "");
    EXPECT_TRUE(Waits()) << "the second wait needs a hack of its own";
    engine->lastHackedName = InternedName("terminal");
    EXPECT_FALSE(Waits());
}

TEST_F(ActionWaitsTest, LoseWaitsWhileTheItemIsCarriedOutsideTheKeptSlots)
{
    GameObject* rifle = build.Carry(player, "rifle", 0);
    Lesson("$lose rifle\n");
    EXPECT_TRUE(Waits());
    objects.DestroyGameObject(rifle, true);
    EXPECT_FALSE(Waits());

    // "ALL" in heavy armour looks past the holsters, into the backpack only.
    player->SetArmorType(Avatar::kArmorHeavy, 0);
    // This rifle stays in slot 0 to the end of the test, so the later waits on ALL depend only on
    // the one packed in slot 6.
    build.Carry(player, "rifle", 0);
    Lesson("$lose ALL\n");
    EXPECT_FALSE(Waits());
    GameObject* packed = build.Carry(player, "rifle", 6);
    Lesson("$lose ALL\n");
    EXPECT_TRUE(Waits());
    objects.DestroyGameObject(packed, true);
    EXPECT_FALSE(Waits());
    // Without a player there is nothing to lose.
    host.player = nullptr;
    // Unlike the jump, move and facing waits, which hold without a player, this one ends.
    Lesson("$lose ALL\n");
    EXPECT_FALSE(Waits());
}

TEST_F(ActionWaitsTest, SaveFavoriteWaitsForANewEntryNotOneSavedOver)
{
    // Entry 1 exists before the wait begins, so saving it again below is an overwrite, while entry
    // 2 is new.
    engine->SaveFavorite(1, "one");
    Lesson("$save_favorite\n");
    EXPECT_TRUE(Waits());
    engine->SaveFavorite(1, "again");
    EXPECT_TRUE(Waits());
    engine->SaveFavorite(2, "two");
    EXPECT_FALSE(Waits());
}

TEST_F(ActionWaitsTest, DeployVehicleWaitsOutADeployAndNeedsBothArguments)
{
    Vehicle* buggy = build.MakeVehicle("buggy", 700);
    Lesson("$deploy_vehicle 700\n");
    // The two children are the pair that $unpack adds, so the incomplete line added no event of
    // its own.
    EXPECT_EQ(engine->rootEvent->GetChildren().size(), 2u) << "one argument builds nothing: only the hold";
    Lesson("$deploy_vehicle 700 1\n");
    EXPECT_EQ(FramesToEnd(), 1) << "standing undeployed";
    Lesson("$deploy_vehicle 799 0\n");
    EXPECT_EQ(FramesToEnd(), 1) << "no such vehicle";
    ASSERT_NE(buggy, nullptr);
}

TEST_F(ActionWaitsTest, AnEmptyWeaponWithoutReloadIsRefilledWhileTheDestroyWaitRuns)
{
    // The working directory belongs to the whole process, so it is remembered here and restored as
    // the last step.
    const std::string start = platform::CurrentDirectory();
    testkit::TempDir dir;
    platform::ChangeDirectory(dir.Path());
    dir.Write("Basic_Ammo.mp3", "ID3 ammo");
    // A file database over this folder, not one an earlier user left over another.
    DatabaseManager::Destroy();
    // Created only after the change of directory, so that it works over the temporary folder
    // holding the sound file.
    DatabaseManager::Instance();
    parser.SetFileSource(&files);
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    auto audio = std::make_unique<Audio>(library, audioHost);
    testkit::RecordingStubHUD hud;
    host.audio = audio.get();
    host.hud = &hud;

    auto* gun = static_cast<Weapon*>(build.Carry(player, "gun", 0));
    ASSERT_NE(gun, nullptr);
    gun->Initialize(false);
    client->held = gun;
    // This soldier is never hurt, so the destroy wait keeps running through every step below.
    build.Soldier({.guid = 800});
    Lesson("$wait_until_destroyed 800\n");
    EXPECT_TRUE(Waits());
    EXPECT_TRUE(hud.chat.empty()) << "a loaded weapon is left alone";

    // A reload in the backpack: still nothing.
    gun->SetAmmoCount(0, -1);
    GameObject* reload = build.Carry(player, "gun_ammo", 6);
    reload->SetQuantity(5);
    GameObject* found = nullptr;
    int32_t slot = -1;
    // Proves that the gun can find the reload in slot 6. The count staying at 0 below therefore
    // means the refill held back, not that the ammunition went unnoticed.
    ASSERT_TRUE(gun->FindInventoryAmmo(1, found, slot));
    EXPECT_EQ(found, reload);
    EXPECT_EQ(slot, 6);
    EXPECT_TRUE(Waits());
    EXPECT_EQ(gun->GetAmmoCount(-1), 0);

    objects.DestroyGameObject(reload, true);
    // One frame without a reload is enough for the refill: the count goes from 0 to the defined
    // maximum of 30, with one chat line and one sound.
    EXPECT_TRUE(Waits(1));
    EXPECT_EQ(gun->GetAmmoCount(-1), 30);
    EXPECT_EQ(hud.chat, std::vector<std::string>{"(@OfflineMission_Ammo)"});
    auto* sound = library.Quick(audio->GetSampleHandle(InternedName("Basic_Ammo.mp3")));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->loopCount, 1);
    EXPECT_FLOAT_EQ(sound->volume, 1.0f);

    // The engine is reset while the audio and HUD are still there. The host's pointers are cleared
    // next, because the host outlives both of these locals.
    engine->Reset();
    host.audio = nullptr;
    host.hud = nullptr;
    audio.reset();
    MissionScript::Destroy();
    DatabaseManager::Destroy();
    // Leaves the temporary folder before its TempDir goes out of scope, so the process is not
    // standing in it by then.
    platform::ChangeDirectory(start);
}

} // namespace
