// A small continent written by our own writers and loaded by the world controller over a whole engine on the
// GL device (Mesa offscreen): two grass tiles, crates placed where the caller asks, a sky box, every surface
// in its vertex colour; the client's world host and map loader place the meshes. Or the shipped training map
// from its generator. Used by the world's pixel tests and its frame benchmark.
#pragma once

#include "game_engine/KeywordListFiles.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "game_engine/render/RenderCore.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "testkit/DiskFileDatabase.h"
#include "testkit/GlTestDevice.h"
#include "testkit/SourceTree.h"
#include "testkit/TestEngine.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/SinCosTables.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/ClientWorldHost.h"
#include "vlclient/shell/Audio.h"
#include "vlengine/CameraView.h"
#include "vlengine/Engine3dWorldEngine.h"
#include "vlengine/MapContents.h"
#include "vlengine/MapQuery.h"
#include "vlengine/TexturePrefetch.h"
#include "vlengine/TrainingMapWriter.h"
#include "vlengine/VorlaneEngine.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

inline constexpr uint32_t kSkyBlue = 0xFF3060F0;
inline constexpr uint32_t kGrassGreen = 0xFF20C020;
inline constexpr uint32_t kCrateRed = 0xFFE02020;

// Builds mesh systems through the engine's own members, any number open at once, and saves them where the
// engine's file reads find them.
class EngineMeshWriter {
public:
    EngineMeshWriter(Engine3d& engine, KeywordListFiles& files) : m_engine(engine), m_files(files) {}

    void Quad(const char* system, const char* material, const Vector3d corners[4], uint32_t colour)
    {
        Open(system).Quad(material, corners, colour);
    }
    // An axis-aligned box, each face wound both ways (a sky box is seen from within).
    void Box(const char* system, const char* material, const Vector3d& low, const Vector3d& high,
             uint32_t colour)
    {
        Open(system).Box(material, low, high, colour);
    }
    // Saves and releases every open system; false when one could not be saved.
    bool SaveAll()
    {
        bool saved = true;
        for (auto& [name, builder] : m_open) {
            saved = builder->End() && saved;
            std::ifstream file(name + ".msh", std::ios::binary);
            saved = bool(file) && saved;
            m_files.dir.Write(name + ".msh", std::string(std::istreambuf_iterator<char>(file), {}));
        }
        m_open.clear();
        return saved;
    }

private:
    ColouredMeshBuilder& Open(const std::string& name)
    {
        std::unique_ptr<ColouredMeshBuilder>& builder = m_open[name];
        if (builder == nullptr) {
            builder = std::make_unique<ColouredMeshBuilder>(m_engine);
            builder->Begin(name);
        }
        return *builder;
    }

    Engine3d& m_engine;
    KeywordListFiles& m_files;
    std::map<std::string, std::unique_ptr<ColouredMeshBuilder>> m_open;
};

// The map "map05": tiles 0000 and 0100 (x 0..512, y 0..256, z 0), an 8 x 8 x 12 crate at each position asked
// for, the sea below the ground, and "skydome1", a 120-unit box around the eye whose material neither tests
// nor writes depth; the waypoint number icon "one" draws in its vertices' colour (white on the screen). Every
// material is unlit and unfogged.
class SmallWorldMap {
public:
    // The extra stage and material keyword texts, when given, are compiled after the map's own.
    explicit SmallWorldMap(const std::vector<Vector3d>& crates, const std::string& extraStages = {},
                           const std::string& extraMaterials = {})
    {
        BuildSinCosTables();
        device = MakeGlDevice();
        if (!device)
            return;
        MapContents contents("map05");
        contents.headerValue1 = -10.0f; // the sea level
        contents.sections = {0, 1};
        contents.names = {InternedName("crate")};
        for (const Vector3d& at : crates) {
            MapObjectRecord record;
            record.nameIndex = 0;
            record.position = at;
            record.scale = {1, 1, 1};
            contents.objects.push_back(record);
        }
        if (!contents.Write(files.directory.Path()))
            return;
        files.Refresh();
        lists.Compile("stages", "sc_begin",
                      "sc_begin vertex_colour\nsc_colorop selectarg1\nsc_colorarg1 diffuse\n"
                      "sc_alphaop selectarg1\nsc_alphaarg1 diffuse\nsc_end\n"
                      "sc_begin disable1\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                      "sc_begin disable2\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                      "sc_begin disable3\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                      "sc_begin disable4\nsc_colorop disable\nsc_alphaop disable\nsc_end\n" +
                          extraStages);
        lists.Compile("renderstate", "rsc_begin",
                      "rsc_begin unlit\nrsc_nolighting\nrsc_nofog\nrsc_end\n"
                      "rsc_begin sky\nrsc_nolighting\nrsc_nofog\nrsc_noz\nrsc_end\n");
        lists.Compile("materials", "mat_begin",
                      "mat_begin grass\nmat_none1\nmat_stage1 vertex_colour\nmat_state unlit\nmat_end\n"
                      "mat_begin crate\nmat_none1\nmat_stage1 vertex_colour\nmat_state unlit\nmat_end\n"
                      "mat_begin sky\nmat_none1\nmat_stage1 vertex_colour\nmat_state sky\nmat_end\n"
                      "mat_begin one\nmat_none1\nmat_stage1 vertex_colour\nmat_state sky\nmat_end\n" +
                          extraMaterials);
        MakeEngine();
        EngineMeshWriter meshes(**engine, lists);
        for (int tile = 0; tile < 2; ++tile) {
            const float x0 = 256.0f * float(tile);
            const Vector3d ground[4] = {{x0, 0, 0}, {x0 + 256, 0, 0}, {x0 + 256, 256, 0}, {x0, 256, 0}};
            meshes.Quad(tile == 0 ? "map050000" : "map050100", "grass", ground, kGrassGreen);
        }
        meshes.Box("crate", "crate", {-4, -4, 0}, {4, 4, 12}, kCrateRed);
        meshes.Box("skydome1", "sky", {-60, -60, -60}, {60, 60, 60}, kSkyBlue);
        if (!meshes.SaveAll())
            return;
        LoadWorld("map05");
    }

    // The shipped training map instead: written by its generator with the start-up folder's own keyword
    // lists.
    struct TrainingMap {};
    explicit SmallWorldMap(TrainingMap)
    {
        BuildSinCosTables();
        device = MakeGlDevice();
        if (!device)
            return;
        const std::string startup = testkit::DataDir() + "/startup/";
        for (const auto& [list, keyword] : {std::pair<const char*, const char*>{"stages", "sc_begin"},
                                            {"renderstate", "rsc_begin"},
                                            {"materials", "mat_begin"}}) {
            std::ifstream in(startup + list + ".lst", std::ios::binary);
            lists.Compile(list, keyword, std::string(std::istreambuf_iterator<char>(in), {}));
        }
        MakeEngine();
        std::string error;
        if (!TrainingMapWriter::Write(**engine, files.directory.Path(), error)) {
            ADD_FAILURE() << error;
            return;
        }
        // The meshes and their collision are read through the chunk reader's folder, the rest through the
        // file database.
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(files.directory.Path()))
            if (entry.path().extension() == ".msh" || entry.path().extension() == ".crp")
                std::filesystem::copy_file(entry.path(), lists.dir.File(entry.path().filename().string()));
        files.Refresh();
        LoadWorld(TrainingMapWriter::kMapName);
    }

    ~SmallWorldMap()
    {
        world.reset();
        if (query)
            query->ReleaseMapTrees();
        if (engine)
            (*engine)->SetDevice(nullptr);
    }
    SmallWorldMap(const SmallWorldMap&) = delete;
    SmallWorldMap& operator=(const SmallWorldMap&) = delete;

    bool IsLoaded() const { return world && world->loadPhase == VorlaneEngine::kLoaded; }

    // Places the camera at the point looking along the heading (16384 per turn, 0 along +x).
    void Look(const Vector3d& from, int32_t heading)
    {
        camera->position = from;
        camera->angles[2] = heading;
        camera->UpdateLookAt();
    }
    // One frame of the world between the engine's scene brackets: the world's render, then its update. The
    // frame counter moves on as the program's frame loop moves it (leaves newly placed carry frame 0's mark).
    void Frame(float dt)
    {
        ++RenderCounters::frame;
        Engine3d& e = **engine;
        e.BeginScene();
        world->Render(*camera, dt);
        world->Update(dt, nullptr);
        e.EndScene();
    }

private:
    void MakeEngine()
    {
        // Every shoreline square the ocean phase asks for leaves a failed mesh system behind.
        static constexpr MyMem::PoolCapacities kPools = {256, 4096, 2048, 2048, 4096, 4096, 256, 256, 64};
        engine = std::make_unique<TestEngine>(nullptr, &kPools);
        (*engine)->InitResources();
    }
    // Points the engine at the device and loads the map through the world controller.
    void LoadWorld(const char* mapName)
    {
        Engine3d& e = **engine;
        e.SetScreenWidth(float(kSize));
        e.SetScreenHeight(float(kSize));
        e.SetDevice(device.get());
        e.SetViewport(0, 0, kSize - 1, kSize - 1);

        seam = std::make_unique<Engine3dWorldEngine>(e);
        host = std::make_unique<ClientWorldHost>(options, nullptr, seam.get());
        audio = std::make_unique<Audio>(sounds, audioHost);
        host->SetAudio(audio.get());
        query = std::make_unique<MapQuery>(seam.get());
        int32_t percent = 0;
        while (prefetch.Step(nullptr, nullptr, &percent) != nullptr) {
        }
        world = std::make_unique<VorlaneEngine>(seam.get(), host.get(), query.get());
        world->prefetch = &prefetch;
        if (world->LoadMap(InternedName(mapName)) == nullptr)
            return;
        for (int steps = 0; world->LoadMapStep(&percent) != nullptr && steps < 100000; ++steps) {
        }
        camera = std::make_unique<CameraView>(seam.get(), host.get());
    }

public:
    // Declared in the order they are made; torn down in reverse (the destructor first lets the world go).
    std::unique_ptr<platform::GlDevice> device;
    DiskFileDatabase files;
    KeywordListFiles lists;
    std::unique_ptr<TestEngine> engine;
    std::unique_ptr<Engine3dWorldEngine> seam;
    ClientOptions options; // every layer of the world drawn
    std::unique_ptr<ClientWorldHost> host;
    platform::RecordingSoundLibrary sounds;
    StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<MapQuery> query;
    TexturePrefetch prefetch;
    std::unique_ptr<VorlaneEngine> world;
    std::unique_ptr<CameraView> camera;
};

} // namespace testkit
