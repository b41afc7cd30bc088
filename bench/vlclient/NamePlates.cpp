// The name plates per frame: 200 client objects of which 60 show a plate (friends and seen enemies, squad
// search and outfit lines, health bars, vehicles with occupants), beside laying out the same lines alone with
// the same font: the plates' own cost is their projection, skip tests and drawing.
#include "vlclient/hud/NamePlateRenderer.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyThunk.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "game_objects/support/TestObjectManager.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/MonoTextStyle.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UITextStyle.h"
#include "vlclient/objects/ClientGameObject.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// Knows one material and counts the quads it is handed.
class CountingThunk final : public MyThunk {
public:
    // Every name gets the same handle, so no material lookup comes back empty and quads are
    // counted whatever material they carry.
    EngineHandle* GetMaterial(InternedName) override { return &material; }
    void DrawScreenQuadRotated(EngineHandle*, const ScreenVertex& first, const ScreenVertex&,
                               const ScreenVertex&, const ScreenVertex&, bool) override
    {
        benchmark::DoNotOptimize(first.x);
        ++quads;
    }
    EngineHandle material{nullptr, EHT_MATERIAL};
    int64_t quads = 0;
};

// A client object whose answers are constants or plain fields that Scene fills in. The defaults
// describe an object that is seen, since visibility 3.0 is above threshold 1.0; Scene lowers
// visibility to 0.5 for the enemies that must stay hidden.
class PlateObject final : public ClientGameObject {
public:
    GameObject* object = nullptr;
    Vector3d position;
    std::u16string name;
    float visibility = 3.0f;
    float threshold = 1.0f;

    GameObject* GetGameObject() override { return object; }
    ClientGameObject* GetParent() override { return nullptr; }
    bool IsKindOf(int32_t) override { return false; }
    void GetPosition(Vector3d& out) override { out = position; }
    float GetHealth() override { return 100.0f; }
    void ShowTree() override {}
    void HideTree() override {}
    float GetZoomFactor() override { return 1.0f; }
    bool GetEyePoint(Vector3d& eye, EulerAngles16&) override
    {
        eye = position;
        return true;
    }
    void GetViewAngles(int32_t& yaw, int32_t& pitch) override { yaw = pitch = 0; }
    // True for all 200 objects, including those behind the camera and the unseen enemies, so this
    // answer is not what tells the 60 shown plates from the rest.
    bool HasNamePlate() override { return true; }
    float GetVisibility() override { return visibility; }
    float GetVisibilityThreshold() override { return threshold; }
    Vector3d GetNamePlateOffset() override { return {0.0f, 0.0f, 2.0f}; }
    float GetNamePlateRadius() override { return 3.0f; }
    std::u16string GetDisplayName() override { return name; }
};

class SceneRenderer final : public NamePlateRenderer {
public:
    SceneRenderer(UIPage* root, std::vector<ClientGameObject*>& objects)
        : NamePlateRenderer(nullptr), mRoot(root), mObjects(objects)
    {
    }

protected:
    UIPage* GetStyleRoot() override { return mRoot; }
    void CollectObjects(std::vector<ClientGameObject*>& objects) override
    {
        // Appends and leaves what the caller's list already holds.
        objects.insert(objects.end(), mObjects.begin(), mObjects.end());
    }
    bool IsTrainingMode() override { return false; }
    int32_t GetOptionMode() override { return kModeOutfits; }

private:
    UIPage* mRoot;
    // A reference, not a copy: the renderer is constructed while Scene's list is still empty, and
    // the list is filled later in Scene's constructor body.
    std::vector<ClientGameObject*>& mObjects;
};

struct Scene {
    static constexpr int kObjects = 200;

    Scene()
    {
        engine->SetScreenWidth(1024.0f);
        engine->SetScreenHeight(768.0f);
        engine->SetViewport(0, 0, 1023, 767);
        engine->SetProjection(1.0f, 1024.0f / 768.0f, 1.0f, 1000.0f);
        // The camera stands at the origin facing along +y with z up, so a positive y puts an
        // object ahead of it and a negative y behind.
        engine->SetCamera(0, 0, 0, 0, 100, 0, 0, 0, 1);
        thunk = std::make_unique<CountingThunk>();
        root->Attach(nullptr);
        auto* fonts = new UINamespace;
        fonts->SetName("Fonts");
        font = testkit::MakeMonoTextStyle();
        font->SetName("OverheadFont");
        fonts->AddChild(font);
        root->AddChild(fonts);

        definitions.Define("avatar").Set("type", "avatar");
        definitions.Define("buggy")
            .Set("type", "vehicle")
            .Set("maxhealth", "100")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "gunner");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        // The viewer takes guid 1 and empire 0. The loop below numbers its objects from 2, so no
        // guid is used twice, and the viewer is never put into the renderer's list.
        me.object = manager->CreateGameObject(InternedName("avatar"), 1, 0);
        me.object->SetEmpire(0);

        // 70 objects ahead of the camera: 60 plates, 5 of them vehicles, and 10 enemies not seen; 130 behind
        // it, 10 of them seated in the vehicles.
        uint16_t guid = 2;
        for (int i = 0; i < kObjects; ++i) {
            PlateObject& plate = plates.emplace_back();
            const bool vehicle = i < 5;
            plate.object = manager->CreateGameObject(InternedName(vehicle ? "buggy" : "avatar"), guid++, 0);
            // Seats hold game objects, so this back pointer is the way from an occupant to its
            // PlateObject and the name kept there.
            plate.object->mClientObject = &plate;
            plate.object->SetMaxHealth(100.0f);
            plate.object->SetHealth(60.0f);
            plate.SetClientFlags(0x10, true);
            // Columns repeat every 12 objects and depths every 7, so a place recurs only after 84
            // and the 70 objects ahead all stand apart. Object 13 has row -5 and depth 32, which
            // puts it at x = -10, y = 32.
            const float row = static_cast<float>(i % 12) - 6.0f;
            const float depth = 8.0f + static_cast<float>(i % 7) * 4.0f;
            plate.position = {row * 2.0f, i < 70 ? depth : -depth, 0.0f};
            // The position is held twice, in the plate and in its game object; moving one later
            // does not move the other.
            plate.object->mPosition = plate.position;
            // The two letters repeat together only after 260 objects, so all 200 names differ.
            // Object 27 is "Soldier Bxh".
            plate.name = u"Soldier " + std::u16string(1, char16_t(u'A' + i % 26)) + u"x" +
                         std::u16string(1, char16_t(u'a' + i % 20));
            // Every third object is an enemy of the viewer, which makes 20 of the first 60; the
            // block below then turns all of 60 to 69 into enemies.
            plate.object->SetEmpire(i % 3 == 0 ? 1 : 0);
            if (i >= 60 && i < 70) {
                plate.object->SetEmpire(1);
                plate.visibility = 0.5f;
            }
            // The kind test guards the downcast: the first five objects are vehicles and have none
            // of the Avatar fields set here.
            if (auto* avatar = plate.object->IsKindOf(1) ? static_cast<Avatar*>(plate.object) : nullptr) {
                // One avatar in four searches for a squad, and every second one of those already
                // has squad 3: object 5 searches with squad 0, object 9 with squad 3.
                avatar->mSquadSearchActive = i % 4 == 1;
                avatar->mSquadId = i % 8 == 1 ? 3 : 0;
                avatar->mOutfitId = i % 5;
                avatar->mOutfitName = u"Outfit of the plains";
            }
        }
        // Vehicle v takes objects 150 + 2v and 151 + 2v into seats 0 and 1, so vehicle 3 holds 156
        // and 157. They come from the group behind the camera, which leaves the 70 ahead as they
        // were placed.
        for (int v = 0; v < 5; ++v)
            for (uint32_t seat = 0; seat < 2; ++seat)
                plates[size_t(v)].object->AddChild(plates[size_t(150 + 2 * v + int(seat))].object, seat);
        for (PlateObject& plate : plates)
            objects.push_back(&plate);
        // Comes last, when the overhead font already hangs under the root that GetStyleRoot()
        // returns.
        renderer.Init();
    }
    ~Scene()
    {
        // The game objects point at the plates through mClientObject. Members are destroyed in
        // reverse order, which would end the plates before the manager, so the manager goes first
        // by hand.
        manager.reset();
        root->Detach(nullptr);
    }

    testkit::TestEngine engine;
    std::unique_ptr<CountingThunk> thunk;
    UIPage* root = new UIPage;
    UITextStyle* font = nullptr;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    PlateObject me;
    std::deque<PlateObject> plates; // client objects are not movable
    std::vector<ClientGameObject*> objects;
    // Must stay declared after root and objects, because its initialiser reads both.
    SceneRenderer renderer{root, objects};
};

void NamePlatesDraw(benchmark::State& state)
{
    Scene scene;
    scene.renderer.Draw(&scene.me, 0.016f, true);
    // The counter starts at zero and is never reset, so it equals one frame's quads only here,
    // after a single untimed draw and before the loop adds more.
    const int64_t quadsPerFrame = scene.thunk->quads;
    for (auto _ : state)
        scene.renderer.Draw(&scene.me, 0.016f, true);
    state.counters["quads/frame"] = double(quadsPerFrame);
}
BENCHMARK(NamePlatesDraw)->Unit(benchmark::kMicrosecond);

// The reference: the lines of one frame's plates laid out with the same font, nothing else.
void LayoutSameLines(benchmark::State& state)
{
    // The whole scene is built, untimed, only for its font and names.
    Scene scene;
    std::vector<std::u16string> lines;
    for (int i = 0; i < 60; ++i) {
        const PlateObject& plate = scene.plates[size_t(i)];
        lines.push_back(plate.name);
        // These are the objects given the viewer's empire, 40 of the 60. With 60 names and the 10
        // occupants below, the list comes to 110 lines.
        if (i % 3 != 0)
            lines.push_back(u"[Outfit of the plains]");
    }
    for (int v = 0; v < 10; ++v)
        lines.push_back(scene.plates[size_t(150 + v)].name);
    for (auto _ : state) {
        for (const std::u16string& line : lines) {
            // A new result for each line, so no layout adds to the one before, and its
            // construction and destruction are part of the measured time.
            UITextLines laid;
            int32_t widest = 0, height = 0;
            scene.font->LayoutText(line, 1000, widest, height, &laid, true);
            benchmark::DoNotOptimize(widest);
        }
    }
    state.counters["lines/frame"] = double(lines.size());
}
BENCHMARK(LayoutSameLines)->Unit(benchmark::kMicrosecond);

} // namespace
