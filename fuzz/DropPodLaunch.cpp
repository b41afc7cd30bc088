// Arbitrary bytes as the server's drop-pod launch, handed by the game's handler to a drop pod with the player
// at its controls, which then falls for 60 physics steps and 60 frames: nothing crashes, and every position,
// orientation, force and impulse the pod gives its physics, and every position and velocity its sounds give
// the sound library, is finite.
#include "../tests/vlclient/objects/support/FakeClientAvatarHost.h"
#include "../tests/vlclient/objects/support/FakeClientObjectHost.h"
#include "ScratchFolder.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "messages/DropPodMessages.h"
#include "utils/BitStream.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "utils/ResourceDatabase.h"
#include "utils/SinCosTables.h"
#include "vlclient/game/DropPodFall.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

bool Finite(const Vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The pod's sounds, each 2000 bytes of the 3D track.
const char* const kPodSounds[] = {"droppod_reentry.wav", "droppod_retro_loop.wav", "droppod_retro_tailoff.wav",
                                  "droppod_complete.wav"};

// Whether a logged call places or moves a sound at a value that is not a number or infinite ("%g" prints
// them as "nan" and "inf").
bool PlacesNonFinite(const std::string& call)
{
    if (call.rfind("Set3DPosition(", 0) != 0 && call.rfind("Set3DVelocity(", 0) != 0)
        return false;
    return call.find("nan") != std::string::npos || call.find("inf") != std::string::npos;
}

struct Harness {
    Harness()
    {
        SetLogSink(&sink);
        BuildSinCosTables();
        host.engine.recording = false;
        physics.groundHeight = 0.0f;
        Define(definitions, "droppod",
               {{"type", "flightvehicle"}, {"usesphysics", "true"}, {"physics", "droppod_phys"}, {"mass", "1000"},
                {"mountpoint1_name", "driver"}, {"mountpoint1_isdriver", "true"}});
        Define(definitions, "soldier", {{"type", "avatar"}});
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(definitions.get(), global.get());
        manager->Initialize();
        OpenAudio();
        setUpHandles = host.engine.HandleCount();
    }
    // After an input: what the fakes kept of its objects goes with them, so that the next input finds the
    // harness as the first did (and the heap no bigger).
    void EndInput()
    {
        host.journal.clear();
        host.physics.instances.clear();
        host.physics.released.clear();
        host.engine.ForgetHandlesFrom(setUpHandles);
        library.ClearCalls();
    }
    // The sound service over the recording library, its 3D track written to the scratch folder.
    void OpenAudio()
    {
        if (scratch.Path().empty())
            __builtin_trap();
        std::string index;
        size_t offset = 0;
        for (const char* name : kPodSounds) {
            index += std::string(name) + " " + std::to_string(offset) + " 2000 22050 16\n";
            offset += 2000;
        }
        std::ofstream(scratch.File("fx.wav"), std::ios::binary) << std::string(offset, '\x10');
        std::ofstream(scratch.File("fx.idx"), std::ios::binary) << index;
        const std::string start = platform::CurrentDirectory();
        platform::ChangeDirectory(scratch.Path());
        audio = std::make_unique<Audio>(library, audioHost);
        const bool opened = audio->Open3DProvider(InternedName("Fake 3D"), "fx");
        platform::ChangeDirectory(start);
        if (!opened)
            __builtin_trap();
        host.audio = audio.get();
    }
    // Traps on a sound placed at a non-finite point since the last look.
    void CheckSounds()
    {
        for (const std::string& call : library.Calls())
            if (PlacesNonFinite(call))
                __builtin_trap();
        library.ClearCalls();
    }
    static std::unique_ptr<ResourceDatabase> Database()
    {
        return std::make_unique<ResourceDatabase>(
            InternedName("game_objects"),
            *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u));
    }
    static void Define(std::unique_ptr<ResourceDatabase>& database, const char* name,
                       const std::vector<std::pair<std::string, std::string>>& properties)
    {
        database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
        for (const auto& [key, value] : properties)
            database->CommandCallback(ResourceDatabase::kAddProperty, {"add_property", name, key, value});
    }

    DiscardingLogSink sink;
    ScratchFolder scratch;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    testkit::FakeClientObjectHost host;
    testkit::FakeClientAvatarHost avatarHost;
    testkit::FakePhysicsFactory& physics = host.physics;
    std::unique_ptr<ResourceDatabase> definitions = Database();
    std::unique_ptr<ResourceDatabase> global = Database();
    std::unique_ptr<ClientGameObjectManager> manager;
    size_t setUpHandles = 0;
};

// Every input's pod and soldier, made anew: the ones before are deleted by then.
constexpr uint16_t kPodGuid = 1;
constexpr uint16_t kSoldierGuid = 2;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness; // kept for the whole run
    DropPodFreeFallingMessage message;
    try {
        if (!message.UnpackFrom(data, size))
            return 0;
    } catch (const BitStream::EBufferUnderflow&) {
        return 0;
    }
    ClientGameObjectManager& manager = *harness->manager;
    GameObject* pod = manager.CreateGameObject(InternedName("droppod"), kPodGuid, 0);
    GameObject* soldier = manager.CreateGameObject(InternedName("soldier"), kSoldierGuid, 0);
    auto* client = pod != nullptr ? dynamic_cast<ClientFlightVehicle*>(pod->mClientObject) : nullptr;
    if (client == nullptr || soldier == nullptr)
        __builtin_trap();
    harness->host.playerObject = soldier;
    pod->AddChild(soldier, 0);
    client->SetControlled(true);
    auto* body = static_cast<testkit::FakePhysics*>(client->GetPhysics());
    if (body != nullptr) {
        body->enabled = true;
        body->answersPose = true;
        body->SetTotalMass(1000.0f);
    }
    StartDropPodFall(pod, message);
    Vector3d eye;
    EulerAngles16 angles;
    for (int step = 0; step < 60; ++step) {
        if (body != nullptr) {
            body->bodyCalls.clear();
            // The kit moves the body by the velocity the pod asked for, as far as it is finite.
            client->OnBehaviourUpdate(1.0f / 60.0f);
            harness->CheckSounds();
            for (const auto& call : body->bodyCalls)
                if (!Finite(call.value))
                    __builtin_trap();
            if (!Finite(body->position))
                __builtin_trap();
        }
        client->Update(1.0f / 60.0f);
        harness->CheckSounds();
        client->GetPassengerEyePoint(soldier, eye, angles);
        if (!Finite(pod->mPosition) || !Finite(eye))
            __builtin_trap();
    }
    manager.RemoveObject(soldier, true);
    manager.RemoveObject(pod, true);
    manager.Update(0.1f);
    harness->host.playerObject = nullptr;
    harness->EndInput();
    return 0;
}
