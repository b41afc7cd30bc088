// Weapons and carried items as the client object manager makes them from a small definition set, held by a
// plain holder object, with the recording engine and the real sound service over a recording sound library
// whose track index holds every sound the weapons play, and the definitions' bones from a table. What the
// sound service started is read back by track name.
#pragma once

#include "game_objects/model/GameObject.h"
#include "game_objects/model/Weapon.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "utils/PackFile.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/Sample3d.h"

#include "FakeClientObjectHost.h"
#include "support/DefinitionsFixture.h"
#include "support/FakeDefinitionEngine.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class ClientWeaponFixture {
public:
    // One start of a 3D sample as the sound library saw it.
    struct Played {
        std::string name;
        int32_t loopCount = 1;
        float minimumDistance = 0.0f;
        float volume = 0.0f;
    };

    // The sounds of the track index; each track is 100 bytes at its own offset.
    static constexpr const char* kSounds[] = {
        "fire.wav",   "altfire.wav",   "spinup.wav",        "spindown.wav", "dry.wav",
        "reload.wav", "altreload.wav", "mode.wav",          "mode0.wav",    "loop.wav",
        "equip.wav",  "holster.wav",   "weapon_jammed.wav", "filler.wav",
    };

    ClientWeaponFixture()
    {
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(dir.Path());
        std::string index;
        int offset = 0;
        for (const char* name : kSounds) {
            index += std::string(name) + " " + std::to_string(offset) + " 100 22050 16\n";
            m_trackAt[offset] = name;
            offset += 100;
        }
        dir.Write("fx.wav", std::string(static_cast<size_t>(offset), '\x10'));
        dir.Write("fx.idx", index);
        // The 2D zoom sounds come from a pack, told apart by their sizes.
        auto pack = GetPackFactory()->NewBuilder("zoom", 2);
        for (const auto& [name, size] :
             {std::pair{"weapon_zoom_forward.wav", 300}, {"weapon_zoom_backward.wav", 400}}) {
            dir.Write(name, "RIFF" + std::string(static_cast<size_t>(size - 4), '\x10'));
            pack->AddFile(InternedName(name), dir.File(name));
        }
        pack->Write();
        DatabaseManager::Instance()->OpenPack("zoom", dir.Path().c_str());
        audio = std::make_unique<Audio>(library, audioHost);
        audio->Open3DProvider(InternedName("Fake 3D"), "fx");
        host.audio = audio.get();
        host.offlineTraining = true;
        definitions.Define("crate").Set("type", "generic");
    }
    ~ClientWeaponFixture()
    {
        manager.reset();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // The application timer moved on.
    void Advance(int64_t milliseconds)
    {
        clock.ticks += milliseconds;
        Timer::Instance()->Update();
    }
    // The manager as the program makes it, over the definitions defined so far.
    void Start()
    {
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        manager->Initialize();
    }
    GameObject* Create(const char* className)
    {
        if (manager == nullptr)
            Start();
        return manager->CreateGameObject(InternedName(className), m_nextGuid++, 0);
    }
    // A weapon of the class in the hand of a holder drawn this frame (the player's own when asked).
    ClientWeapon& Held(const char* className, bool player = false)
    {
        holder = Create("crate");
        GameObject* generic = Create(className);
        holder->AddChild(generic, 0);
        holder->mClientObject->SetClientFlags(ClientGameObject::kFlagDrawn, true);
        holder->mClientObject->SetClientFlags(ClientGameObject::kFlagPlayer, player);
        // Shown in the hand, as an avatar shows its held slot (a plain holder hides its children).
        ClientWeapon& weapon = *ClientWeapon::Of(generic);
        weapon.SetClientFlags(ClientGameObject::kFlagDraw, true);
        return weapon;
    }
    static Weapon& GenericOf(ClientWeapon& weapon) { return *weapon.GetWeapon(); }

    // The engine calls that begin with the text, without "engine ".
    std::vector<std::string> EngineCalls(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal)
            if (line.rfind("engine " + prefix, 0) == 0)
                lines.push_back(line.substr(7));
        return lines;
    }
    // Every 3D sample started so far, in order.
    std::vector<Played> Started() const
    {
        std::vector<Played> played;
        std::map<unsigned, Played> pending;
        for (const std::string& call : library.Calls()) {
            unsigned handle = 0;
            long offset = 0;
            int count = 0;
            float a = 0.0f;
            float b = 0.0f;
            if (std::sscanf(call.c_str(), "Set3DSampleInfo(%u, +%ld", &handle, &offset) == 2) {
                auto found = m_trackAt.find(static_cast<int>(offset));
                pending[handle] = Played{found != m_trackAt.end() ? found->second : "?"};
            } else if (std::sscanf(call.c_str(), "Set3DSampleDistances(%u, %f, %f", &handle, &a, &b) == 3) {
                pending[handle].minimumDistance = b;
            } else if (std::sscanf(call.c_str(), "Set3DSampleLoopCount(%u, %d", &handle, &count) == 2) {
                pending[handle].loopCount = count;
            } else if (std::sscanf(call.c_str(), "Set3DSampleVolume(%u, %f", &handle, &a) == 2) {
                pending[handle].volume = a;
            } else if (std::sscanf(call.c_str(), "Start3DSample(%u", &handle) == 1) {
                played.push_back(pending[handle]);
            }
        }
        return played;
    }
    std::vector<std::string> StartedNames() const
    {
        std::vector<std::string> names;
        for (const Played& played : Started())
            names.push_back(played.name);
        return names;
    }
    // Leaves the sound service one voice, busy with a sound of the priority.
    void OccupyTheOnlyVoice(int32_t priority)
    {
        audio->CurrentProvider()->voiceLimit = 1;
        audio->Play3D(InternedName("filler.wav"), 0, AudioVector{0.0f, 0.0f, 0.0f}, 50.0f, 1.0f, priority);
    }

    FakeTimerClock clock;
    FakeClientObjectHost host;
    FakeEngine3d& engine = host.engine;
    // The definitions' bone lookups (the fire modes' muzzles and recoil bones).
    FakeDefinitionEngine definitionEngine;
    std::vector<std::string>& journal = host.journal;
    TempDir dir;
    platform::RecordingSoundLibrary library;
    StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    DefinitionsFixture definitions;
    DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
    GameObject* holder = nullptr;

private:
    std::string m_start;
    std::map<int, std::string> m_trackAt;
    uint16_t m_nextGuid = 1;
};

} // namespace testkit
