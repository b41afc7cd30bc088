// The stage of a client object's pixel tests: the real engine over the GL device (Mesa offscreen) on a
// kSize x kSize screen, the definitions and object manager a game object comes from, one client object hung
// on it, and a frame between the scene brackets read back.
#pragma once

#include "game_engine/KeywordListFiles.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "testkit/UnlitVertexColourLists.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientGameObject.h"

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace testkit {

class GlObjectStage : public testing::Test {
protected:
    // The device and the engine with its resources. With a material name, the lists that draw it unlit in
    // its vertex colours are compiled first and serve the engine's file reads (meshes may then be authored
    // before Aim).
    void StartEngine(const char* unlitMaterial = nullptr)
    {
        BuildSinCosTables();
        device = MakeGlDevice();
        ASSERT_TRUE(device);
        if (unlitMaterial != nullptr) {
            lists = std::make_unique<KeywordListFiles>();
            CompileUnlitVertexColourLists(*lists, unlitMaterial);
        }
        engine = std::make_unique<TestEngine>(nullptr, &TestEngine::kSmallPools);
        (*engine)->InitResources();
    }

    // The engine drawing on the device over the whole screen, from the eye towards the point.
    void Aim(const Vector3d& eye, const Vector3d& at, const Vector3d& up)
    {
        Engine3d& e = **engine;
        e.SetScreenWidth(float(kSize));
        e.SetScreenHeight(float(kSize));
        e.SetDevice(device.get());
        e.SetViewport(0, 0, kSize - 1, kSize - 1);
        e.SetCamera(eye.x, eye.y, eye.z, at.x, at.y, at.z, up.x, up.y, up.z);
        e.SetProjection(1.2f, 1.0f, 0.1f, 100.0f);
    }

    // A game object of the defined class (the object manager made on first use) and its client record.
    void CreateObject(const char* className)
    {
        if (objects == nullptr)
            objects = std::make_unique<TestObjectManager>(definitions.Database(), true);
        generic = objects->CreateGameObject(InternedName(className), 1, 0);
        ASSERT_NE(generic, nullptr);
        record = definitions.Load<ClientGameObjectProperties>(className);
    }

    // The client object of the kind made for the game object, hung on it as its client and listener (the
    // caller initialises it).
    template <class Client> Client* Hang()
    {
        auto made = std::make_unique<Client>(generic, record.get());
        Client* typed = made.get();
        client = std::move(made);
        generic->mClientObject = client.get();
        generic->mClientListener = client.get();
        return typed;
    }

    // The client object taken off its game object and let go, the objects released, the engine off the
    // device. A test that holds more on the client lets go of it first.
    void TearDown() override
    {
        if (client != nullptr) {
            generic->mClientObject = nullptr;
            generic->mClientListener = nullptr;
            client.reset();
        }
        objects.reset();
        if (engine)
            (*engine)->SetDevice(nullptr);
    }

    // One frame over the clear colour with the depth cleared, drawn by the caller, read back into run.
    template <class Draw> void Frame(uint32_t clearColour, Draw&& draw)
    {
        ++RenderCounters::frame;
        Engine3d& e = **engine;
        e.BeginScene();
        e.ClearTargetColor(clearColour);
        e.ClearDepth();
        draw(e);
        e.EndScene();
        ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    }

    // Declared in the order they are made; torn down in reverse.
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<KeywordListFiles> lists;
    std::unique_ptr<TestEngine> engine;
    DefinitionsFixture definitions;
    std::unique_ptr<TestObjectManager> objects;
    GameObject* generic = nullptr;
    std::unique_ptr<ClientGameObjectProperties> record;
    std::unique_ptr<ClientGameObject> client;
    testkit::Run run; // qualified: the test's own Run hides the type
};

} // namespace testkit
