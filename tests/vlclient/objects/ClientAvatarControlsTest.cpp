// The player's avatar under the key maps and the HUD: the held keys through the shipped default key maps and
// a real key-map manager, the actions pressed once, and the requests they send, decoded from the bytes the
// world connection writes, with the HUD's texts written down.
#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "messages/MessageTypes.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "testkit/vlclient/StubHUD.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/PackFile.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/shell/Audio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::ElementsAre;

// Set-1 scan codes of the keys the default maps bind.
constexpr int32_t kKeyW = 17;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeySpace = 57;

// The constructor only defines classes and connects the HUD and connection doubles; Player()
// starts the manager and builds the key maps. A test can therefore add its own classes first, and
// must do so before it calls Player(). Requests are then read back from comm, notices from hud or
// the journal.
class ClientAvatarControlsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientAvatarControlsTest()
    {
        definitions.Define("trmdef").Set("type", "avatar");
        definitions.Define("trmlite").Set("armortype", "lite_armor");
        definitions.Define("trhev_antipersonnel").Set("armortype", "heavy").Set("can_anchor", "true");
        DefineBuggy();
        definitions.Define("flyer")
            .Set("type", "flightvehicle")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true");
        host.offlineTraining = false;
        host.hud = &hud;
        host.comm = &comm;
        // The key maps are loaded by relative path, so the process works inside the temporary
        // directory for the length of a test.
        platform::ChangeDirectory(dir.Path());
    }
    ~ClientAvatarControlsTest() override
    {
        // The key maps go while the services and the manager they use still exist. Destroying the
        // database manager keeps a pack opened by one test from reaching the next, and the
        // directory is left before the dir member is destroyed after this body.
        keyMaps.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
    }

    // The player's avatar, controlled, with its key-map list and the shipped default key maps loaded.
    ClientAvatar& Player()
    {
        Start();
        GameObject* generic = Create("trmdef");
        auto* avatar = dynamic_cast<ClientAvatar*>(generic->mClientObject);
        avatar->SetClientFlags(ClientGameObject::kFlagPlayer, true);
        avatar->UpdateKeymapList(false);
        host.controlled = avatar;
        host.playerObject = generic;
        namespace fs = std::filesystem;
        services = std::make_unique<GameObjectManagerServices>(*manager);
        keyMaps = std::make_unique<KeyMapManager>(KeyMapManagerServices{services.get(), nullptr});
        // Each default map is copied under its own relative name, where LoadAllKeymaps() finds it
        // from the current directory. Overwriting lets two ids share a path without the copy
        // failing.
        for (int32_t id = 0; id < KeyMapCount; ++id) {
            const std::string name = keyMaps->GetDefaultKeymapPath(id);
            fs::copy_file(testkit::DataDir() + "/" + name, dir.File(name),
                          fs::copy_options::overwrite_existing);
        }
        keyMaps->LoadAllKeymaps();
        // The change of controlled object is announced last, when the maps are loaded and the
        // avatar has its key-map list.
        keyMaps->NotifyObjectChanged(ControlledObjectChangedEvent(generic, nullptr));
        return *avatar;
    }
    // One frame of the key maps with the keys held, then the avatar's controls. A key let go stays down
    // until its frame ends, so a release takes a second frame.
    void Frame(ClientAvatar& avatar, const std::vector<int32_t>& held)
    {
        // The previous frame is closed here and not at the end of the call, so a test can still
        // read the state its last frame left.
        keyMaps->EndFrame();
        keyMaps->BeginFrame(0);
        // Whatever was down is let go before the new set is pressed, so a key held over two calls
        // goes up and down again within one frame and still counts as held.
        for (int32_t code = 1; code < 256; ++code)
            if (keyMaps->IsKeyDown(code))
                keyMaps->OnKeyUp(code);
        for (int32_t code : held)
            keyMaps->OnKeyDown(code);
        // Actions are worked out from the keys first, because ProcessControls() reads the actions
        // and would otherwise see those of the frame before.
        keyMaps->UpdateActionStates();
        avatar.ProcessControls(*keyMaps);
    }
    // Seats the avatar in slot 0 of a new vehicle of the class.
    ClientVehicle& Seat(ClientAvatar& avatar, const char* className = "buggy")
    {
        ClientVehicle* vehicle = MakeVehicle(className);
        // EXPECT is used because the fatal ASSERT macros only compile in functions that return
        // void.
        EXPECT_NE(vehicle, nullptr);
        EXPECT_TRUE(vehicle->GetGameObject()->AddChild(avatar.GetGameObject(), 0));
        return *vehicle;
    }
    static Avatar& AvatarOf(ClientAvatar& avatar) { return *avatar.GetAvatar(); }
    std::vector<int> SentTypes() const { return comm.Types(); }

    testkit::TempDir dir;
    // This initializer runs before the constructor's body changes directory, so it holds the
    // directory to go back to.
    std::string start = platform::CurrentDirectory();
    testkit::RecordingStubHUD hud;
    testkit::CapturingVlComm comm;
    // Declared before keyMaps, which holds a pointer to it, so that it is also destroyed after it.
    std::unique_ptr<GameObjectManagerServices> services;
    std::unique_ptr<KeyMapManager> keyMaps;
};

TEST_F(ClientAvatarControlsTest, TheDirectionKeysSetTheMoveKeysAndTheMovingFlagTheGameReports)
{
    ClientAvatar& avatar = Player();
    const uint32_t standing = avatar.GetMovementState();
    EXPECT_EQ(standing & Avatar::kAvatarMoving, 0u);
    Frame(avatar, {kKeyW});
    EXPECT_NE(avatar.GetMovementState() & Avatar::kAvatarMoving, 0u);
    EXPECT_NE(avatar.GetMovementState(), standing) << "a change the game reports at once";
    avatar.UpdateMovementHeading(0.05f);
    EXPECT_GT(avatar.GetMovementSpeed(), 0.0f);
    // W is released in the same frame that A goes down, so the avatar passes from one direction to
    // the other without a frame of standing still.
    Frame(avatar, {kKeyA});
    avatar.UpdateMovementHeading(0.05f);
    EXPECT_NE(avatar.GetMovementState() & Avatar::kAvatarMoving, 0u);
    Frame(avatar, {});
    Frame(avatar, {});
    avatar.UpdateMovementHeading(0.05f);
    EXPECT_EQ(avatar.GetMovementState() & Avatar::kAvatarMoving, 0u);
    // The comparison is exact: with no direction key the speed falls to zero in a single step,
    // with no coasting.
    EXPECT_EQ(avatar.GetMovementSpeed(), 0.0f);
}

TEST_F(ClientAvatarControlsTest, AnchoredHeavyArmourRefusesTheKeysWithOneNoticeUntilTheyAreReleased)
{
    ClientAvatar& avatar = Player();
    // The subtype selects the class defined with can_anchor; the anchored state and its flag bit
    // are then both set by hand, as no anchoring sequence is played here.
    AvatarOf(avatar).SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    AvatarOf(avatar).SetAnchored(true);
    AvatarOf(avatar).mAvatarFlags |= Avatar::kAvatarAnchored;
    const auto notices = [this] { return Count("debug @ArmorAnchoredCantMove"); };
    Frame(avatar, {kKeyW});
    Frame(avatar, {kKeyW, kKeyA});
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(avatar.GetMovementState() & Avatar::kAvatarMoving, 0u);
    Frame(avatar, {});
    Frame(avatar, {});
    // Two empty frames were needed to end the release. Adding A while W was held gave no second
    // notice, but this press after a full release does, taking the count from 1 to 2.
    Frame(avatar, {kKeyA});
    EXPECT_EQ(notices(), 2) << "again after every key was up";
}

TEST_F(ClientAvatarControlsTest, ASeatedAvatarsKeysAndOtherActionsGoToTheVehicle)
{
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Seat(avatar);
    ASSERT_EQ(avatar.GetParent(), &vehicle);
    Frame(avatar, {kKeyW});
    EXPECT_EQ(avatar.GetMovementState() & Avatar::kAvatarMoving, 0u) << "the vehicle takes the keys";
    // Reload would be the avatar's own action on foot; from the seat it must not produce a request
    // of the avatar's.
    avatar.OnActionPressed(ClientAvatar::kKeyReload);
    EXPECT_TRUE(SentTypes().empty());
}

TEST_F(ClientAvatarControlsTest, UseItemTwiceUnansweredIsSilentThenReloadIsBusy)
{
    ClientAvatar& avatar = Player();
    Seat(avatar);
    // No answer is ever fed in, so the first dismount stays pending throughout. The second press
    // is dropped without a message or a notice, while Reload() meets the same pending request and
    // says so on the HUD.
    avatar.OnActionPressed(ClientAvatar::kKeyUseItem);
    avatar.OnActionPressed(ClientAvatar::kKeyUseItem);
    EXPECT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTVEHICLE));
    EXPECT_TRUE(hud.shown.empty());
    avatar.Reload();
    EXPECT_THAT(hud.shown, ElementsAre("(@Busy)"));
}

TEST_F(ClientAvatarControlsTest, FlyingStatesRefuseTheDismountAndOthersUploadFirst)
{
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Seat(avatar, "flyer");
    // One seated avatar serves all sixteen states, since a request only sends a message and does
    // not unseat anyone. States 0, 8 to 10 and 15 allow the dismount; 1 to 7 and 11 to 14 refuse
    // it.
    for (int32_t state = 0; state <= 15; ++state) {
        SCOPED_TRACE(state);
        static_cast<FlightVehicle*>(vehicle.GetGameObject())->SetFlightState(state);
        // A dismount sent for an earlier state is still unanswered and would block the next one,
        // so it is released. The records are emptied too, because ElementsAre compares the whole
        // list.
        avatar.ReleaseEvents();
        comm.sent.clear();
        hud.Clear();
        journal.clear();
        const bool flying = (state >= 1 && state <= 7) || (state >= 11 && state <= 14);
        EXPECT_EQ(avatar.RequestDismount(), !flying);
        if (flying) {
            EXPECT_THAT(hud.shown, ElementsAre("(@FlyingCannnotDismount)"));
            EXPECT_TRUE(SentTypes().empty());
        } else {
            EXPECT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTVEHICLE));
            EXPECT_TRUE(Saw("upload now"));
        }
    }
}

TEST_F(ClientAvatarControlsTest, TheHolsterActionsUseTheirHolsters)
{
    // The right-hand holsters are the even slots 0 and 2, the left-hand ones 1 and 3, and the
    // knife is 4. An action without a holster gives -1, which must be checked before it is used as
    // a slot.
    EXPECT_EQ(ClientAvatar::HolsterOfAction(ClientAvatar::kKeyUseLeftHipHolster), 1);
    EXPECT_EQ(ClientAvatar::HolsterOfAction(ClientAvatar::kKeyUseRightHipHolster), 0);
    EXPECT_EQ(ClientAvatar::HolsterOfAction(ClientAvatar::kKeyUseLeftBackHolster), 3);
    EXPECT_EQ(ClientAvatar::HolsterOfAction(ClientAvatar::kKeyUseRightBackHolster), 2);
    EXPECT_EQ(ClientAvatar::HolsterOfAction(ClientAvatar::kKeyUseKnifeHolster), 4);
    EXPECT_EQ(ClientAvatar::HolsterOfAction(ClientAvatar::kKeyReload), -1);
}

TEST_F(ClientAvatarControlsTest, ZoomWithoutImplantOrHeldItemAlternatesTwoAndOne)
{
    ClientAvatar& avatar = Player();
    // The zoom starts at 1, so the first press goes to 2 and the second returns to 1.
    avatar.OnActionPressed(ClientAvatar::kKeyZoom);
    EXPECT_FLOAT_EQ(avatar.GetZoomTarget(), 2.0f);
    avatar.OnActionPressed(ClientAvatar::kKeyZoom);
    EXPECT_FLOAT_EQ(avatar.GetZoomTarget(), 1.0f);
}

TEST_F(ClientAvatarControlsTest, ZoomWithNothingHeldSoundsForwardAtTwoAndBackwardAtOne)
{
    // The two 2D sounds from a pack, told apart by their sizes.
    auto pack = GetPackFactory()->NewBuilder("zoom", 2);
    for (const auto& [name, size] : {std::pair{"weapon_zoom_forward.wav", 300}, {"weapon_zoom_backward.wav", 400}}) {
        // The four letters of the tag count towards the size, so the filler is size - 4 bytes and
        // the files come out at exactly 300 and 400 bytes.
        dir.Write(name, "RIFF" + std::string(static_cast<size_t>(size - 4), '\x10'));
        pack->AddFile(InternedName(name), dir.File(name));
    }
    pack->Write();
    DatabaseManager::Instance()->OpenPack("zoom", dir.Path().c_str());
    // Opening the 3D provider needs a sound bank, so a minimal one is supplied. Neither zoom sound
    // is in it, and both have to come from the pack.
    dir.Write("fx.wav", std::string(100, '\x10'));
    dir.Write("fx.idx", "unused.wav 0 100 22050 16\n");
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    Audio audio(library, audioHost);
    ASSERT_TRUE(audio.Open3DProvider(InternedName("Fake 3D"), "fx"));
    host.audio = &audio;

    ClientAvatar& avatar = Player();
    avatar.OnActionPressed(ClientAvatar::kKeyZoom);
    avatar.OnActionPressed(ClientAvatar::kKeyZoom);
    std::vector<std::string> loads;
    for (const std::string& call : library.CallsStartingWith("QuickLoadMem"))
        loads.push_back(call.substr(0, call.find(')') + 1));
    EXPECT_EQ(loads, (std::vector<std::string>{"QuickLoadMem(300)", "QuickLoadMem(400)"}));
    // The audio object is local and ends with this test, while the fixture's host lives on, so the
    // pointer is cleared first.
    host.audio = nullptr;
}

TEST_F(ClientAvatarControlsTest, TheBuildingDismountGoesToTheNearestBuildingWithin500)
{
    definitions.Define("tower").Set("type", "building");
    ClientAvatar& avatar = Player();
    avatar.DismountBuilding();
    EXPECT_TRUE(SentTypes().empty()) << "no building";
    // The avatar stays where it was created, so a tower at 501 lies just outside the reach. It
    // remains in place when the one at 300 is added, and a single request then goes out.
    GameObject* far = Create("tower");
    far->SetPosition({501.0f, 0.0f, 0.0f});
    avatar.DismountBuilding();
    EXPECT_TRUE(SentTypes().empty()) << "beyond 500";
    GameObject* near = Create("tower");
    near->SetPosition({300.0f, 0.0f, 0.0f});
    avatar.DismountBuilding();
    EXPECT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTBUILDING));
}

} // namespace

// A dismount asked for during entry is parked as a flag on the avatar. When the vehicle hands the
// wait back, the flag is exchanged for the sent one and the message goes out, so the two flags
// mark successive stages of one request.
TEST_F(ClientAvatarControlsTest, ADelayedDismountSeatSendsNothingWhileTheSoldierGetsInUntilTheVehicleHandsTheWaitBack)
{
    definitions.Define("ferry")
        .Set("type", "vehicle")
        .Set("mountpoint1_name", "driver")
        .Set("mountpoint1_isdriver", "true")
        .Set("mountpoint1_hasdelayeddismount", "true");
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Seat(avatar, "ferry");
    // The soldier is still getting in when the player asks to get out.
    vehicle.SetEnteringOccupant(&avatar);
    avatar.OnActionPressed(ClientAvatar::kKeyUseItem);
    EXPECT_TRUE(SentTypes().empty());
    // Asking to get out must not cut the entry short: the vehicle still has the same soldier
    // getting in.
    EXPECT_EQ(vehicle.GetEnteringOccupant(), &avatar);
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateDismountRequested));

    vehicle.OccupantTurnedBack();
    EXPECT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTVEHICLE));
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateDismountRequested));
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateDismountSent));
}

TEST_F(ClientAvatarControlsTest, TheJumpJetsBurnWhileTheCapacitorHoldsEnergyAndStopWhenItIsEmpty)
{
    definitions.Define("trmmed")
        .Set("armortype", "med_armor")
        .Set("capacitor_jump_lift", "20")
        .Set("capacitor_jump_min", "10");
    ClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    // The armour class name is made from empire, sex, armour and subtype, so the first two are set
    // before SetArmorType() for it to find trmmed.
    generic.SetEmpire(GameObject::kEmpireTR);
    generic.SetSex(Avatar::kSexMale);
    generic.SetArmorType(Avatar::kArmorMedium, Avatar::kArmorSubtypeNone);
    // Without jets the final check would pass for the wrong reason, so the test stops here if the
    // class was not found.
    ASSERT_TRUE(generic.HasJumpJets());
    const auto burning = [&] { return (generic.mAvatarFlags & Avatar::kAvatarJumpJets) != 0; };

    // An energy of 50 is well above the class's minimum of 10. It is later set to 0 by hand, so
    // the test does not depend on how fast the jets drain it.
    generic.mCapacitor = 50.0f;
    Frame(avatar, {kKeySpace});
    EXPECT_TRUE(burning());
    generic.mCapacitor = 0.0f;
    Frame(avatar, {kKeySpace});
    EXPECT_FALSE(burning()) << "an empty capacitor stops them with the key still held";
}

TEST_F(ClientAvatarControlsTest, TheJetsStartSoundPlaysAtMostOnceASecond)
{
    definitions.Define("trmmed")
        .Set("armortype", "med_armor")
        .Set("capacitor_jump_lift", "20")
        .Set("sound_activate", "jets_on.wav")
        .Set("sound_deactivate", "jets_off.wav");
    // The start sound takes bytes 0 to 1999 of the bank and the stop sound 2000 to 4999. Their
    // different lengths are what tells them apart in the recorded calls.
    dir.Write("fx.wav", std::string(6000, '\x10'));
    dir.Write("fx.idx", "jets_on.wav 0 2000 22050 16\njets_off.wav 2000 3000 22050 16\n");
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    Audio audio(library, audioHost);
    ASSERT_TRUE(audio.Open3DProvider(InternedName("Fake 3D"), "fx"));
    host.audio = &audio;
    ClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    generic.SetEmpire(GameObject::kEmpireTR);
    generic.SetSex(Avatar::kSexMale);
    generic.SetArmorType(Avatar::kArmorMedium, Avatar::kArmorSubtypeNone);
    generic.mCapacitor = 100.0f;
    // The sounds by their length, 2000 bytes the start sound and 3000 the stop sound: each start of a voice
    // plays what its voice was last given.
    const auto started = [&](uint32_t length) {
        std::map<unsigned, unsigned> given;
        int count = 0;
        for (const std::string& call : library.Calls()) {
            // The offset is read with %*d, which stores nothing and is not counted, so a full
            // match returns 2 for the handle and the length. A voice started before it was given a
            // sound has length 0 and matches neither.
            unsigned handle = 0, bytes = 0;
            if (std::sscanf(call.c_str(), "Set3DSampleInfo(%u, +%*d, %u", &handle, &bytes) == 2)
                given[handle] = bytes;
            else if (std::sscanf(call.c_str(), "Start3DSample(%u)", &handle) == 1 && given[handle] == length)
                ++count;
        }
        return count;
    };
    // Space held for a frame, then let go: the release ends at the frame after.
    const auto burst = [&] {
        Frame(avatar, {kKeySpace});
        Frame(avatar, {});
        Frame(avatar, {});
    };

    // The shared timer is set to an absolute time, so the one-second limit is tested to the
    // millisecond without waiting.
    const auto at = [](uint32_t ms) { Timer::Instance()->SetMilliseconds(ms); };

    at(5000);
    burst();
    EXPECT_EQ(started(2000), 1);
    EXPECT_EQ(started(3000), 1) << "the jets' stop sound";
    // At 5999 only 999 ms have passed since the start sound, so it is held back, while the stop
    // sound has no such limit and plays again.
    at(5999);
    burst();
    EXPECT_EQ(started(2000), 1) << "a second burst within the second is silent";
    EXPECT_EQ(started(3000), 2);
    // This is exactly 1000 ms after the sound at 5000. The silent burst at 5999 must not have
    // restarted the interval, or this one would be only 1 ms into it and silent too.
    at(6000);
    burst();
    EXPECT_EQ(started(2000), 2) << "a second after the last start sound";
    host.audio = nullptr;
}
