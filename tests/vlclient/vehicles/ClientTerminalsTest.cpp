// The client terminals made by the client object manager from their definitions, in buildings whose power,
// hack and resource states change as the server sets them: the ambient and resupply glows on the recording
// engine, the silo's alert loop and the medical terminal's sounds on the recording sound library, and the
// capture terminal's notices on a recording terminal host.
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/Terminal.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientCaptureTerminal.h"
#include "vlclient/vehicles/ClientCertificationTerminal.h"
#include "vlclient/vehicles/ClientImplantTerminalInterface.h"
#include "vlclient/vehicles/ClientMainTerminal.h"
#include "vlclient/vehicles/ClientMedicalTerminal.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"
#include "vlclient/vehicles/ClientSpawnTerminal.h"
#include "vlclient/vehicles/ClientVehiclePurchaseTerminal.h"

#include "support/TerminalFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

using Calls = std::vector<std::string>;

// The fixture defines one class for each terminal kind, adds an optional sound service, and reads
// results from two recorders: the engine and notice lines in the journal, and the calls on the
// sound library. Tests place a mesh state, change a building or terminal, then compare what was
// recorded.
class ClientTerminalsTest : public testing::Test, public testkit::TerminalFixture {
protected:
    void SetUp() override
    {
        definitions.Define("bunker").Set("type", "building");
        definitions.Define("console").Set("type", "locker");
        // Of the two plain terminal classes, only the silo has an alert sound, so the console can
        // serve as the silent counterpart.
        definitions.Define("silo").Set("type", "resource_silo").Set("sound_active", "alert.wav 0.5 30");
        definitions.Define("capture").Set("type", "capture_terminal").Set("capture_time_seconds", "15");
        // The same type as capture but with no capture time. It can be hacked without notices,
        // which the glow test relies on to keep its journal free of them.
        definitions.Define("quick_capture").Set("type", "capture_terminal");
        definitions.Define("medbay")
            .Set("type", "medical_terminal")
            .Set("sound_activate", "med_on.wav 0.7 20")
            .Set("sound_active", "med_loop.wav 0.4 30")
            .Set("sound_deactivate", "med_off.wav");
        definitions.Define("order").Set("type", "order_terminal");
        definitions.Define("vehicles").Set("type", "vehicle_terminal");
        definitions.Define("main").Set("type", "main_terminal");
        definitions.Define("implants").Set("type", "implant_terminal_interface");
        definitions.Define("certs").Set("type", "cert_terminal");
        definitions.Define("spawner").Set("type", "spawn_terminal");
        // The definitions must be in place before Start, as the manager makes its objects from
        // them.
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        // The manager goes first, while the sound service its terminals use still exists, and the
        // service goes before the library and host it was built on. Those are members declared
        // ahead of it, so they outlive it in any case.
        manager.reset();
        audio.reset();
        // The directory is restored only if StartAudio changed it. It has to happen here, before
        // the members are destroyed, because the temporary folder should not be the current
        // directory when it is removed.
        DatabaseManager::Destroy();
        if (!m_start.empty())
            platform::ChangeDirectory(m_start);
    }

    // The sound service over the recording library, its samples in the temporary folder.
    void StartAudio()
    {
        // The starting directory is saved before the change, and a non-empty value also tells
        // TearDown that there is something to restore.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        dir.Write("fx.wav", std::string(8000, '\x10'));
        // The four entries divide the 8000 bytes written above into pieces of 2000, starting at 0,
        // 2000, 4000 and 6000. A longer sample needs a larger fx.wav too.
        dir.Write("fx.idx", "alert.wav 0 2000 22050 16\nmed_on.wav 2000 2000 22050 16\n"
                            "med_loop.wav 4000 2000 22050 16\nmed_off.wav 6000 2000 22050 16\n");
        audio = std::make_unique<Audio>(library, audioHost);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        // The host gets a plain pointer; the fixture keeps ownership, and the pointer is good
        // until TearDown resets the service.
        host.audio = audio.get();
    }
    // The terminal's placed mesh state, as the map loader gives it.
    EngineHandle* Place(ClientGameObject& terminal, const char* state)
    {
        // A terminal needs this state before its surface effects can appear, so tests place it
        // before the change they want to see. The handle is returned for tests that pass it on to
        // activation calls.
        terminal.SetEngineMeshState(Handle(state));
        return Handle(state);
    }
    // The journal's engine lines since the last call.
    Calls Engine()
    {
        Calls lines;
        // Keeps only surface effect and notice lines that begin with one of these prefixes;
        // "engine Fade" covers both FadeInKey and FadeOutKey. Anything else the engine records is
        // skipped without notice, so a test for another call needs its prefix added here.
        for (size_t i = m_read; i < journal.size(); ++i)
            if (journal[i].rfind("engine Fade", 0) == 0 || journal[i].rfind("engine AddMesh", 0) == 0 ||
                journal[i].rfind("engine RemoveMesh", 0) == 0 || journal[i].rfind("hud ", 0) == 0)
                lines.push_back(journal[i]);
        // Moves past the skipped lines as well, so calling this and ignoring the result drops
        // everything recorded so far. A test must not clear the journal in between: new lines
        // would be passed over until it grew beyond the old position.
        m_read = journal.size();
        return lines;
    }
    // Counts starts over the whole test, not samples now playing, so a restart shows as one more.
    size_t Starts() const { return library.CallsStartingWith("Start3DSample").size(); }
    // The sample the last start played ("Start3DSample(<handle>)").
    platform::Sample3dHandle LastStarted() const
    {
        // Needs at least one start, since back on an empty list is undefined. Tests check Starts
        // first.
        const std::string call = library.CallsStartingWith("Start3DSample").back();
        // From "Start3DSample(12)" the text after the bracket is "12)", and stoul stops at the
        // closing bracket and gives 12.
        return static_cast<platform::Sample3dHandle>(std::stoul(call.substr(call.find('(') + 1)));
    }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;

private:
    std::string m_start;
    // Index of the first journal line not yet returned by Engine.
    size_t m_read = 0;
};

TEST_F(ClientTerminalsTest, TheManagerMakesEachTerminalKindByItsType)
{
    const struct {
        const char* className;
        const std::type_info& clientClass;
    } cases[] = {
        {"console", typeid(ClientTerminal)},
        {"silo", typeid(ClientTerminal)},
        {"capture", typeid(ClientCaptureTerminal)},
        {"order", typeid(ClientOrderTerminal)},
        {"vehicles", typeid(ClientVehiclePurchaseTerminal)},
        {"medbay", typeid(ClientMedicalTerminal)},
        {"main", typeid(ClientMainTerminal)},
        {"implants", typeid(ClientImplantTerminalInterface)},
        {"certs", typeid(ClientCertificationTerminal)},
        {"spawner", typeid(ClientSpawnTerminal)},
    };
    for (const auto& c : cases) {
        GameObject* generic = Create(c.className);
        ASSERT_NE(generic, nullptr) << c.className;
        ASSERT_NE(generic->mClientObject, nullptr) << c.className;
        // typeid on the object gives its exact class, so a more derived terminal would not pass
        // for a plain ClientTerminal. It needs a real object, which is why the null checks before
        // it are fatal.
        EXPECT_EQ(typeid(*generic->mClientObject), c.clientClass) << c.className;
        // No kind asks for updates when just made, not even the silo; that starts with a sound to
        // keep going.
        EXPECT_FALSE(generic->mClientObject->WantsUpdate()) << c.className;
    }
}

TEST_F(ClientTerminalsTest, TheGlowFollowsPowerAndSurvivesAHackToBeFadedInAgainAfterIt)
{
    auto* building = static_cast<Building*>(Create("bunker"));
    building->SetEmpire(0);
    // The capture terminal is there only to carry a hack. The console learns of it through the
    // building they share, so both must be its children.
    auto* capture = static_cast<CaptureTerminal*>(Create("quick_capture"));
    ASSERT_TRUE(building->AddChild(capture, 1));
    ClientTerminal* terminal = ClientOf<ClientTerminal>(Create("console"));
    Place(*terminal, "panel");
    // The mesh state is already placed, so joining a powered building is enough to start the glow.
    ASSERT_TRUE(building->AddChild(terminal->GetGameObject(), 0));
    EXPECT_EQ(Engine(), (Calls{"engine FadeInKey panel ambient 0.1 9"})) << "a new building";
    EXPECT_EQ(terminal->GetTerminalFlags(), ClientTerminal::kFlagAmbientGlow);

    // Power state 1 means no power here and 0 means power: the first puts the glow out, the second
    // brings it back.
    building->SetPowerState(1);
    EXPECT_EQ(Engine(), (Calls{"engine FadeOutKey panel ambient 0.5 9"}));
    building->SetPowerState(0);
    EXPECT_EQ(Engine(), (Calls{"engine FadeInKey panel ambient 0.1 9"}));

    // The hack adds a flag that remembers the glow was on, and the glow flag itself stays set.
    capture->SetHackState(1, 60000, false);
    EXPECT_EQ(Engine(), Calls{}) << "the glow stays on";
    EXPECT_EQ(terminal->GetTerminalFlags(),
              ClientTerminal::kFlagAmbientGlow | ClientTerminal::kFlagHackedDuringGlow);
    building->SetPowerState(1);
    EXPECT_EQ(Engine(), Calls{}) << "still marked while hacked";
    // Power returns before the hack ends, so the end of the hack finds a powered building and can
    // fade the glow in. The mark is then cleared, leaving the glow flag alone.
    building->SetPowerState(0);
    capture->SetHackState(-1, 0, false);
    EXPECT_EQ(Engine(), (Calls{"engine FadeInKey panel ambient 0.1 9"})) << "faded in again";
    EXPECT_EQ(terminal->GetTerminalFlags(), ClientTerminal::kFlagAmbientGlow);

    // The terminal's own inactive flag puts the glow out; a destroyed terminal has none either.
    terminal->GetGameObject()->SetAutoRepairInactive(true);
    EXPECT_EQ(Engine(), (Calls{"engine FadeOutKey panel ambient 0.5 9"}));
    terminal->GetGameObject()->SetAutoRepairInactive(false);
    EXPECT_EQ(Engine(), (Calls{"engine FadeInKey panel ambient 0.1 9"}));
}

TEST_F(ClientTerminalsTest, ATerminalOutsideABuildingIgnoresThePowerOfOthers)
{
    auto* building = static_cast<Building*>(Create("bunker"));
    ClientTerminal* terminal = ClientOf<ClientTerminal>(Create("console"));
    // The mesh state is placed although no effect is expected, so the silence comes from the
    // missing building and not from a missing surface.
    Place(*terminal, "panel");
    building->SetPowerState(1);
    building->SetPowerState(0);
    EXPECT_EQ(Engine(), Calls{});
    EXPECT_EQ(terminal->GetTerminalFlags(), 0u);
}

TEST_F(ClientTerminalsTest, ResupplyGlowsOnlyOnSilosAndOnlyOnItsEdges)
{
    ClientTerminal* silo = ClientOf<ClientTerminal>(Create("silo"));
    Place(*silo, "tank");
    ClientTerminal* console = ClientOf<ClientTerminal>(Create("console"));
    Place(*console, "panel");
    // Each state is set twice. Only the change from off to on and the change back may reach the
    // engine, so four calls on the silo give two lines and the same four on the console give none.
    for (ClientTerminal* terminal : {silo, console}) {
        terminal->SetTransferEffect(true);
        terminal->SetTransferEffect(true);
        terminal->SetTransferEffect(false);
        terminal->SetTransferEffect(false);
    }
    EXPECT_EQ(Engine(), (Calls{"engine FadeInKey tank resupply 1 9", "engine FadeOutKey tank resupply 1 9"}));
}

TEST_F(ClientTerminalsTest, TheSiloAlertLoopsWhileResourcesAreCriticalAndTheListenerNear)
{
    StartAudio();
    ClientTerminal* silo = InBuilding("bunker", "silo");
    // The position is set before the alert begins, so the first sound update already finds the
    // silo within hearing.
    silo->GetGameObject()->mPosition = {10.0f, 0.0f, 0.0f};
    // The critical state only sets the flag and puts the silo in the update set. The sound itself
    // starts with the next UpdateLoopingSounds.
    building->SetResourceState(1);
    ASSERT_NE(silo->GetTerminalFlags() & ClientTerminal::kFlagAlertLoop, 0u);
    EXPECT_TRUE(silo->WantsUpdate());
    EXPECT_NE(silo->GetFlags() & ClientGameObject::kFlagInUpdateSet, 0u) << "in the update set";

    silo->UpdateLoopingSounds();
    ASSERT_EQ(Starts(), 1u);
    silo->UpdateLoopingSounds();
    EXPECT_EQ(Starts(), 1u) << "followed, not started again";
    // Finish3D plays the part of a sample that ran out by itself, which the terminal can only
    // notice on its next update.
    library.Finish3D(LastStarted());
    silo->UpdateLoopingSounds();
    EXPECT_EQ(Starts(), 2u) << "finished in range: started again on the next tick";
    silo->GetGameObject()->mPosition = {40.0f, 0.0f, 0.0f};
    silo->UpdateLoopingSounds();
    EXPECT_EQ(library.PlayingSampleCount(), 0) << "beyond its range";

    // The silo is brought back and its loop restarted so that a sample is really playing when the
    // resources recover. That shows the state change stops it at once, without another sound
    // update.
    silo->GetGameObject()->mPosition = {10.0f, 0.0f, 0.0f};
    silo->UpdateLoopingSounds();
    ASSERT_EQ(library.PlayingSampleCount(), 1);
    building->SetResourceState(0);
    EXPECT_EQ(library.PlayingSampleCount(), 0);
    EXPECT_EQ(silo->GetTerminalFlags() & ClientTerminal::kFlagAlertLoop, 0u);
    EXPECT_EQ(silo->GetFlags() & ClientGameObject::kFlagInUpdateSet, 0u) << "out of the update set";

    // A console is no silo, and a silo without an alert sound stays quiet.
    ClientTerminal* console = InBuilding("bunker", "console");
    building->SetResourceState(1);
    EXPECT_EQ(console->GetTerminalFlags() & ClientTerminal::kFlagAlertLoop, 0u);
}

TEST_F(ClientTerminalsTest, CaptureNoticesFollowTheHackRules)
{
    const struct {
        const char* name;
        const char* terminalClass;
        int32_t buildingEmpire;
        bool buildingReceived;
        int32_t firstHack;
        Calls notices;
    } cases[] = {
        {"another empire hacks and leaves",
         "capture",
         0,
         true,
         1,
         {"hud hacked @bunker Ceryshen 1", "hud unhacked @bunker Ceryshen 0"}},
        {"the own empire's hack ends silently", "capture", 0, true, 0, {"hud hacked @bunker Ceryshen 0"}},
        {"no capture time", "quick_capture", 0, true, 1, {}},
        {"the building's state not received", "capture", 0, false, 1, {}},
        {"a neutral building's hack ends silently",
         "capture",
         -1,
         true,
         1,
         {"hud hacked @bunker Ceryshen 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* terminal = InBuilding<ClientCaptureTerminal>("bunker", c.terminalClass);
        building->SetEmpire(c.buildingEmpire);
        // The terminal's own empire is 0 in each case, even in the neutral building, so the
        // differing results follow from the building's empire and not from the terminal's.
        terminal->GetGameObject()->mEmpire = 0;
        // The building's map number matches the facility known to the host, whose name then
        // appears in the notices.
        building->mMapObjectId = 7;
        building->SetStateReceived(c.buildingReceived);
        terminalHost.facilityMapId = 7;
        terminalHost.facilityName = u"Ceryshen";
        // Drops the lines caused by creating and assigning the building, so that only the notices
        // of the hack are compared.
        Engine();
        auto* capture = static_cast<CaptureTerminal*>(terminal->GetGameObject());
        capture->SetHackState(c.firstHack, 30000, false);
        // A start notice carries the hacking empire and an end notice the building's. In the first
        // case empire 1 hacks a building of empire 0, which gives a 1 and then a 0.
        capture->SetHackState(-1, 0, false);
        // A repeated end must add nothing, so the terminal has to remember whether a hack was
        // running.
        capture->SetHackState(-1, 0, true); // an end with no hack before it
        EXPECT_EQ(Engine(), c.notices);
    }
}

TEST_F(ClientTerminalsTest, CaptureTerminalsShowTheirEmpireAndEndTheHackLook)
{
    auto* terminal = ClientOf<ClientCaptureTerminal>(Create("capture"));
    EngineHandle* state = Place(*terminal, "cap");
    // Starting with 2 and passing through -1 makes each step a real change, and the neutral value
    // has an effect of its own instead of clearing the last one.
    for (int32_t empire : {2, -1, 0})
        terminal->GetGameObject()->SetEmpire(empire);
    terminal->OnActivated(state);
    // Activation and deactivation together leave a single line, the removal of the surface effect.
    terminal->OnDeactivated(state);
    EXPECT_EQ(
        Engine(),
        (Calls{"engine FadeInKey cap empire_vs 0.001 9", "engine FadeInKey cap empire_none 0.001 9",
               "engine FadeInKey cap empire_tr 0.001 9", "engine RemoveMeshStateSurfaceEffect cap 9 null"}));
}

TEST_F(ClientTerminalsTest, TheMedicalTerminalLoopsWhileActive)
{
    StartAudio();
    auto* terminal = ClientOf<ClientMedicalTerminal>(Create("medbay"));
    Place(*terminal, "bed");
    auto* medical = static_cast<MedicalTerminal*>(terminal->GetGameObject());
    medical->mPosition = {5.0f, 0.0f, 0.0f};

    medical->SetActive(1);
    EXPECT_EQ(Engine(), (Calls{"engine FadeInKey bed active 0.5 9"}));
    // Switching on plays the one-shot at once, while the loop waits for the next sound update.
    // That is why the count is 1 here and 2 after the update.
    ASSERT_EQ(Starts(), 1u) << "the activation sound";
    EXPECT_EQ(library.Sample(LastStarted())->loopCount, 1);
    EXPECT_TRUE(terminal->IsPlaying());
    terminal->UpdateLoopingSounds();
    ASSERT_EQ(Starts(), 2u);
    EXPECT_EQ(library.Sample(LastStarted())->loopCount, 0) << "the loop runs without end";
    // Even an endless sample can stop, so each update has to check whether the loop still plays
    // and start it again if not.
    library.Finish3D(LastStarted());
    terminal->UpdateLoopingSounds();
    EXPECT_EQ(Starts(), 3u) << "an ended loop starts again";

    // With sound disabled, an update must start nothing even though the terminal is still active.
    host.soundDisabled = true;
    terminal->UpdateLoopingSounds();
    EXPECT_EQ(Starts(), 3u);
    host.soundDisabled = false;

    medical->SetActive(0);
    EXPECT_EQ(Engine(), (Calls{"engine FadeOutKey bed active 0.1 9"}));
    EXPECT_FALSE(terminal->IsPlaying());
    EXPECT_EQ(Starts(), 4u) << "the deactivation sound";
    // The activation sound was never finished by the test, so it still counts beside the
    // deactivation sound.
    EXPECT_EQ(library.PlayingSampleCount(), 2) << "the loop stopped; the two one-shots still play";
    // The terminal is inactive now, so a further update must not bring the loop back.
    terminal->UpdateLoopingSounds();
    EXPECT_EQ(Starts(), 4u);
}

TEST_F(ClientTerminalsTest, TheMainTerminalLightsUpAndSpawnTerminalsMakeTheirOwnMeshes)
{
    auto* main = ClientOf<ClientMainTerminal>(Create("main"));
    // The effect goes on the mesh state passed to the call; this terminal was never given one
    // through Place.
    main->OnActivated(Handle("screen"));
    EXPECT_EQ(Engine(), (Calls{"engine AddMeshStateSurfaceEffect screen active 9 null"}));

    auto* spawner = ClientOf<ClientSpawnTerminal>(Create("spawner"));
    // A spawn terminal reports a mesh sequence only while it has no placed state, and a placed
    // state turns that off. The console has no placed state either but reports none, so the
    // fallback belongs to the spawn terminal and not to terminals in general.
    EXPECT_TRUE(spawner->HasMeshSequence()) << "not placed by the map loader";
    Place(*spawner, "tube");
    EXPECT_FALSE(spawner->HasMeshSequence());
    EXPECT_FALSE(ClientOf<ClientTerminal>(Create("console"))->HasMeshSequence());
}

} // namespace
