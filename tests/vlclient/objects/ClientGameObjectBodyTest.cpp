// The base client object's body as the generic object drives it: construction without the engine, moves and
// turns reaching the sphere pack, physics and meshes, the sphere pack by kind, the physics link, the
// destruction order, and the hierarchy, texts and offline damage read through the generic objects.
#include "physics/Physics.h"
#include "vlclient/objects/Behavior.h"

#include "support/ClientBodyFixture.h"
#include "support/ClientObjectsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing::ElementsAre;

// A behaviour that notes its steps and its deletion.
class NotingBehavior final : public Behavior {
public:
    // Holds a reference to the journal, so its lines fall in order among the engine and physics
    // lines; the journal must outlive the behaviour. The local flag is the fixed answer to
    // IsLocallyControlled.
    NotingBehavior(std::vector<std::string>& journal, bool local) : m_journal(journal), m_local(local) {}
    ~NotingBehavior() override { m_journal.push_back("behaviour deleted"); }
    bool Update(float seconds) override
    {
        // std::to_string writes six decimals, so a step of 0.5 is noted as "behaviour 0.500000".
        m_journal.push_back("behaviour " + std::to_string(seconds));
        return false;
    }
    void ProcessStatePacket(GameMessage& /*message*/) override {}
    void Suspend() override {}
    void Resume() override {}
    bool IsLocallyControlled() override { return m_local; }

private:
    std::vector<std::string>& m_journal;
    bool m_local;
};

// The engine and physics doubles write each call they receive into one shared journal. Most tests
// build an object, clear the journal and then compare the lines of a single operation exactly, so
// both the set of calls and their order are part of what is checked. Adding, dropping or
// reordering a call in the client object shows up here as a mismatch.
class ClientGameObjectBodyTest : public testing::Test, public testkit::ClientBodyFixture {};

TEST_F(ClientGameObjectBodyTest, ConstructionTouchesNoEngineAndStartsDrawn)
{
    testkit::BodiedClientObject& client = Make("thing");
    // Compared as a whole rather than masked, so any other flag set during construction fails too.
    EXPECT_EQ(client.GetClientFlags(), ClientGameObject::kFlagDraw);
    EXPECT_EQ(client.GetProperties(), records.back().get());
    EXPECT_FLOAT_EQ(client.GetJoltCountdown(), -1.0f);
    EXPECT_EQ(client.GetSpherePack(), nullptr);
    EXPECT_EQ(client.GetMeshSequence(0), nullptr) << "no mesh list before Initialize";
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ClientGameObjectBodyTest, MovesAndTurnsReachEveryPartOfTheBody)
{
    // The class needs usesphysics for Initialize to make an instance, and the offset of 2 raises
    // the hint effect above the object: z 3 becomes 5 in the expected line.
    definitions.Define("mover").Set("type", "generic").Set("usesphysics", "true").Set("xp_help_zoffset", "2");
    testkit::BodiedClientObject& client = Make("mover");
    ASSERT_TRUE(client.Initialize());
    client.GiveMeshes({Handle("seq1"), Handle("seq2")});
    client.SetSpherePack(Handle("sp"));
    // The yaw offset turns only the meshes. An orientation of 30 about z reaches them as 130,
    // while the generic object and the physics instance are not given the offset.
    client.SetYawOffset(100);
    client.HintEffect() = EffectHandle{Handle("hint"), 0};
    client.CircleEffect() = EffectHandle{Handle("circle"), 0};
    Journal().clear();

    GameObject& generic = *client.GetGameObject();
    generic.SetPosition({1.0f, 2.0f, 3.0f});
    // The sphere pack moves first, then physics, then each mesh in list order, then the effects.
    // The circle effect is ended rather than moved.
    EXPECT_THAT(Journal(),
                ElementsAre("engine SetSpherePackPos sp 1,2,3", "physics SetPosition",
                            "engine SetPos seq1 0 1,2,3", "engine SetPos seq2 0 1,2,3",
                            "engine SetEffectPosition hint 1,2,5", "engine TerminateEffect circle"));
    EXPECT_EQ(client.CircleEffect(), nullptr) << "a move ends the circle effect once";

    Journal().clear();
    generic.SetOrientation({10, 20, 30});
    // A turn leaves the sphere pack and the hint effect alone, since neither gets a line here.
    EXPECT_THAT(Journal(), ElementsAre("physics SetOrientation", "engine SetRot seq1 0 10 20 130",
                                       "engine SetRot seq2 0 10 20 130"));

    // The physics step's own moves are not fed back into the instance.
    Journal().clear();
    // Used when physics itself is the source of the move. The meshes and the generic position
    // still follow, and the instance still exists, so the missing physics line is not just due to
    // a missing instance.
    client.SetPositionNoPhysics({4.0f, 5.0f, 6.0f});
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "physics SetPosition"), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "engine SetPos seq1 0 4,5,6"), 1);
    EXPECT_FLOAT_EQ(generic.mPosition.z, 6.0f);
    EXPECT_NE(client.GetPhysics(), nullptr);
}

TEST_F(ClientGameObjectBodyTest, TheSpherePackTakesRaysAndPortalsByKind)
{
    struct Case {
        const char* type;
        bool engineMeshState;
        const char* raytrace;
        const char* portal;
    };
    // Rays and portals are decided separately: an engine mesh state turns off only the rays of a
    // generic object, while the last three kinds take neither.
    const Case cases[] = {
        {"generic", false, "1", "1"},
        {"generic", true, "0", "1"}, // a placed object's own mesh state
                                     // takes the rays
        {"projectile", false, "0", "0"},
        {"building", false, "0", "0"},
        {"spawn_point", false, "0", "0"},
    };
    for (const Case& c : cases)
        definitions.Define(std::string("kind_") + c.type).Set("type", c.type);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        testkit::BodiedClientObject& client = Make(std::string("kind_") + c.type);
        ASSERT_NE(client.GetGameObject(), nullptr);
        // The mesh state and the mesh list must be in place before SetSpherePack, which reads both
        // at that moment to choose the ray setting and to link the first mesh.
        client.SetEngineMeshState(c.engineMeshState ? Handle("state") : nullptr);
        client.GiveMeshes({Handle("seq1")});
        Journal().clear();
        client.SetSpherePack(Handle("sp"));
        EXPECT_THAT(Journal(), ElementsAre(std::string("engine SetSpherePackRaytrace sp ") + c.raytrace,
                                           std::string("engine SetSpherePackPortalState sp ") + c.portal,
                                           "engine SetSpherePackMeshSequence sp seq1"));
        Journal().clear();
        // Passing null only forgets the handle. A call to the engine here would touch a sphere
        // pack that belongs to the manager.
        client.SetSpherePack(nullptr);
        EXPECT_EQ(client.GetSpherePack(), nullptr);
        EXPECT_TRUE(Journal().empty()) << "the manager releases the sphere pack";
    }
}

TEST_F(ClientGameObjectBodyTest, ThePhysicsInstanceKeepsTheVelocityAcrossARebuild)
{
    definitions.Define("tank")
        .Set("type", "generic")
        .Set("usesphysics", "1")
        .Set("physics", "tank_body")
        .Set("destroyedphysics", "tank_wreck");
    testkit::BodiedClientObject& client = Make("tank");
    // Written straight into the field before Initialize, so there is no move to report and the
    // mesh and the physics instance both have to pick the pose up when they are made.
    client.GetGameObject()->mPosition = {7.0f, 8.0f, 9.0f};
    ASSERT_TRUE(client.Initialize());
    // The mesh comes first because the physics instance is created from it. The new instance is
    // then activated, given the generic object's pose and constrained on all three axes.
    EXPECT_THAT(Journal(),
                ElementsAre("engine CreateMeshSequence tank", "engine SetPosRot seq:tank 0 7,8,9 0,0,0",
                            "engine SetScale seq:tank 1,1,1", "physics CreatePhysics tank_body mesh",
                            "physics Activate", "physics EnableBodies", "physics SetPosition",
                            "physics SetOrientation", "physics ConstrainOrientation 1 1 1",
                            "physics ConstrainPosition 1 1 1"));
    // The physics double keeps released instances in its list, so this reference stays valid after
    // ReleasePhysics and the rebuilt instance is found at index 1.
    auto& first = *host.physics.instances.at(0);
    EXPECT_EQ(first.GetOwner(), &client);
    EXPECT_FLOAT_EQ(first.position.y, 8.0f);

    client.SetVelocity({1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(first.velocity.z, 3.0f);
    // Releasing has to copy the velocity out of the instance into the client object first;
    // otherwise the rebuild below would start at rest.
    client.ReleasePhysics();
    EXPECT_THAT(host.physics.released, ElementsAre(&first));
    Vector3d kept;
    client.GetVelocity(kept);
    EXPECT_FLOAT_EQ(kept.z, 3.0f) << "the released instance's velocity is kept";

    // At zero health the next CreatePhysics picks the destroyedphysics template instead of the
    // normal one. The existing body does not change by itself, which is why the test releases and
    // rebuilds it.
    client.GetGameObject()->SetHealth(0.0f);
    EXPECT_TRUE(client.HasWreckPhysicsTemplate());
    Journal().clear();
    client.CreatePhysics();
    EXPECT_EQ(Journal().front(), "physics CreatePhysics tank_wreck mesh");
    EXPECT_FLOAT_EQ(host.physics.instances.at(1)->velocity.z, 3.0f);
}

TEST_F(ClientGameObjectBodyTest, WreckTemplatesThatNameNothingAreNone)
{
    struct Case {
        const char* physics;
        const char* wreck; // null: the key is left out
        bool hasWreck;
    };
    // A wreck template counts only if it is named, is not the word "null" and differs from the
    // normal template. An equal name would rebuild the same body.
    const Case cases[] = {
        {"body", nullptr, false}, // the empty default names nothing
        {"body", "null", false},
        {"body", "body", false},
        {"body", "wreck", true},
    };
    for (const Case& c : cases) {
        // Gives each case its own class: wreck_none, wreck_null, wreck_body and wreck_wreck.
        // Reusing one name would mix the keys of different cases.
        const std::string name = std::string("wreck_") + (c.wreck != nullptr ? c.wreck : "none");
        definitions.Define(name).Set("type", "generic").Set("usesphysics", "1").Set("physics", c.physics);
        // Set without a class name adds to the class defined just before, so it has to follow
        // Define directly.
        if (c.wreck != nullptr)
            definitions.Set("destroyedphysics", c.wreck);
        testkit::BodiedClientObject& client = Make(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(client.HasWreckPhysicsTemplate(), c.hasWreck);
        // A dead object asks for its wreck template first, so the three cases without one have to
        // fall back to a name that is not empty.
        client.GetGameObject()->SetHealth(0.0f);
        EXPECT_STRNE(client.GetPhysicsTemplateName().Text(), "") << "never an empty template";
    }
}

TEST_F(ClientGameObjectBodyTest, WithoutPhysicsTheClassMakesNoInstance)
{
    testkit::BodiedClientObject& client = Make("thing");
    ASSERT_TRUE(client.Initialize());
    Journal().clear();
    client.CreatePhysics();
    // With no instance to take it, the velocity is held by the client object itself and read back
    // from there.
    client.SetVelocity({0.0f, 0.0f, 4.0f});
    Vector3d velocity;
    client.GetVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, 4.0f);
    EXPECT_TRUE(host.physics.instances.empty());
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ClientGameObjectBodyTest, DestructionReleasesTheBodyInOrder)
{
    definitions.Define("crate").Set("type", "generic").Set("usesphysics", "1").Set("physics", "box");
    // The two rounds differ only in who releases the meshes: without an engine mesh state the
    // object does it, with one it leaves them alone.
    for (bool engineMeshState : {false, true}) {
        SCOPED_TRACE(engineMeshState);
        // A fresh manager for each round. It lives only inside the loop body, so the host's
        // pointer to it is cleared at the end of the round.
        testkit::BareClientObjectManager objects;
        host.manager = &objects;
        testkit::BodiedClientObject& parent = Make("crate");
        testkit::BodiedClientObject& child = Make("thing");
        // The child has a mesh of its own, so the parent's destruction has to detach that sequence
        // before it releases its own meshes.
        Adopt(parent, child);
        ASSERT_TRUE(parent.Initialize());
        parent.SetEngineMeshState(engineMeshState ? Handle("state") : nullptr);
        parent.GiveMeshes({Handle("seq1")});
        parent.GiveEffectPackages({Handle("pkg1")});
        child.GiveMeshes({Handle("childseq")});
        // The client object owns the behaviour from here on and deletes it, which the journal
        // shows as the first step of the destruction.
        parent.SetBehavior(new NotingBehavior(Journal(), false));
        objects.RegisterUpdate(parent);
        Journal().clear();

        Drop(parent);
        // The behaviour goes before the physics instance, and the parent's mesh sequence goes
        // last, after the instance made from it, the effect packages and the child's sequence have
        // let go.
        std::vector<std::string> expected = {"behaviour deleted", "physics ReleasePhysics",
                                             "engine ReleaseEffectPackage pkg1",
                                             "engine DetachSequence childseq"};
        if (!engineMeshState)
            expected.push_back("engine ReleaseMeshSequence seq1");
        EXPECT_EQ(Journal(), expected);
        // An object left in the update set would be stepped after its deletion, so destruction has
        // to take it out.
        EXPECT_FALSE(objects.GetUpdateSet().Contains(&parent));
        // The lists grow over both rounds, one instance per crate, so equal sizes mean that
        // neither round leaked one.
        EXPECT_EQ(host.physics.released.size(), host.physics.instances.size());
        host.manager = nullptr;
    }
}

TEST_F(ClientGameObjectBodyTest, TheFrameStepsTheBehaviourAndHoldsThePhysicsToTheGenericPose)
{
    definitions.Define("buggy").Set("type", "generic").Set("usesphysics", "1").Set("physics", "buggy_body");
    testkit::BodiedClientObject& client = Make("buggy");
    ASSERT_TRUE(client.Initialize());
    client.GiveMeshes({Handle("seq1")});
    client.SetBehavior(new NotingBehavior(Journal(), true));
    client.GetGameObject()->StartAutoTargeting(9);
    Journal().clear();

    client.Update(0.5f);
    // The behaviour steps before the pose is written to physics, so the instance is set from the
    // generic object only after the behaviour has run. The six physics lines are the same ones
    // that end the creation of an instance.
    EXPECT_THAT(Journal(),
                ElementsAre("engine GetBonePos seq1 0", "behaviour 0.500000", "physics Activate",
                            "physics EnableBodies", "physics SetPosition", "physics SetOrientation",
                            "physics ConstrainOrientation 1 1 1", "physics ConstrainPosition 1 1 1"));
    EXPECT_NE(client.GetClientFlags() & ClientGameObject::kFlagAlwaysDraw, 0u);
}

TEST_F(ClientGameObjectBodyTest, BehavioursSwitchByWhoControlsThem)
{
    struct Case {
        bool local;
        bool toNetwork;
        bool answer;
        bool kept;
    };
    // The answer is true exactly when the behaviour was local, whichever way the switch goes. It
    // is kept when its control already matches the side asked for and deleted otherwise.
    const Case cases[] = {
        {true, true, true, false},   // a local behaviour goes for the network's
        {false, true, false, true},  // a network behaviour stays
        {true, false, true, true},   // a local behaviour stays
        {false, false, false, false} // a network behaviour goes for a local one
    };
    for (const Case& c : cases) {
        testkit::BodiedClientObject& client = Make("thing");
        // A raw pointer, because SetBehavior takes ownership. The switch may delete the behaviour,
        // so afterwards only GetBehavior is asked.
        auto* behavior = new NotingBehavior(Journal(), c.local);
        client.SetBehavior(behavior);
        EXPECT_EQ(behavior->GetOwner(), &client);
        const bool answer = c.toNetwork ? client.SwitchToNetworkBehavior() : client.SwitchToLocalBehavior();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(client.GetBehavior() != nullptr, c.kept);
    }
    EXPECT_FALSE(Make("thing").SwitchToNetworkBehavior()) << "no behaviour";
}

TEST_F(ClientGameObjectBodyTest, TheTreeShowsAndHidesThroughTheChildren)
{
    testkit::BodiedClientObject& parent = Make("thing");
    testkit::BodiedClientObject& child = Make("thing");
    testkit::BodiedClientObject& grandchild = Make("thing");
    Adopt(parent, child);
    Adopt(child, grandchild);

    parent.HideTree();
    EXPECT_EQ(grandchild.GetClientFlags() & ClientGameObject::kFlagDraw, 0u);
    // Set on the middle object, so that ShowTree has to stop there and not only skip the child:
    // the grandchild has no such flag of its own and must still stay hidden.
    child.SetClientFlags(ClientGameObject::kFlagNeverDraw, true);
    parent.ShowTree();
    EXPECT_NE(parent.GetClientFlags() & ClientGameObject::kFlagDraw, 0u);
    EXPECT_EQ(child.GetClientFlags() & ClientGameObject::kFlagDraw, 0u) << "never drawn";
    EXPECT_EQ(grandchild.GetClientFlags() & ClientGameObject::kFlagDraw, 0u) << "nor below it";

    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(grandchild.GetRootClientObject(), &parent);
    // The check climbs the whole chain of parents, so an object two levels up counts as a
    // container. It does not work in the other direction.
    EXPECT_TRUE(grandchild.IsInside(&parent));
    EXPECT_FALSE(parent.IsInside(&grandchild));
    EXPECT_FALSE(parent.IsInside(nullptr));

    // An occupant looks from its own head, as its container places it.
    child.GetGameObject()->mPosition = {1.0f, 1.0f, 1.0f};
    // The two positions differ so that adding them would show. The eye is at z 5 + 1.6 = 6.6 and x
    // stays 5, so the container's position of 1 is not added.
    grandchild.GetGameObject()->mPosition = {5.0f, 5.0f, 5.0f};
    Vector3d eye;
    EulerAngles16 angles;
    grandchild.GetEyePoint(eye, angles);
    EXPECT_FLOAT_EQ(eye.x, 5.0f);
    EXPECT_FLOAT_EQ(eye.z, 6.6f);
}

TEST_F(ClientGameObjectBodyTest, OfflineDamageNeedsNoServerAndTrainingOrTheDebugFlag)
{
    struct Case {
        bool connected;
        bool training;
        uint32_t debugFlags;
        float health;
    };
    // Damage needs no connection and at least one of training or debug bit 0x400000. One hit takes
    // 50, so 80 becomes 30. The last case sets both permissions, and the connection still blocks
    // the damage.
    const Case cases[] = {
        {false, true, 0, 30.0f},
        {false, false, 0x400000, 30.0f},
        {false, false, 0, 80.0f},
        {true, true, 0x400000, 80.0f},
    };
    for (const Case& c : cases) {
        testkit::BodiedClientObject& client = Make("thing");
        client.GetGameObject()->SetHealth(80.0f);
        host.connected = c.connected;
        host.offlineTraining = c.training;
        host.engine.debugFlags = c.debugFlags;
        client.ApplyOfflineDamage();
        EXPECT_FLOAT_EQ(client.GetGameObject()->mHealth, c.health);
    }
    testkit::BodiedClientObject& weak = Make("thing");
    // With 20 health a full hit of 50 would give -30, so the result has to be held at 0.
    weak.GetGameObject()->SetHealth(20.0f);
    host.connected = false;
    host.offlineTraining = true;
    weak.ApplyOfflineDamage();
    EXPECT_FLOAT_EQ(weak.GetGameObject()->mHealth, 0.0f) << "not below 0";
}

TEST_F(ClientGameObjectBodyTest, NamesAndDetectionAsTheHudReadsThem)
{
    testkit::BodiedClientObject& client = Make("thing");
    // Without a string table the key itself shows.
    EXPECT_EQ(client.GetName(), u"@thing");
    EXPECT_EQ(client.GetDisplayName(), u"@thing");
    // A dead object's display name uses the key with a "d" added, while its type name stays the
    // same.
    client.GetGameObject()->SetHealth(0.0f);
    EXPECT_EQ(client.GetDisplayName(), u"@thingd");
    EXPECT_STREQ(client.GetTypeName(), "thing");
    EXPECT_STREQ(ClientGameObject::GetEmpireColor(1), "#6572D6");
    // An empire number outside the known range gives white, and an empire without a display name
    // gives an empty text instead of failing.
    EXPECT_STREQ(ClientGameObject::GetEmpireColor(-1), "#FFFFFF");
    EXPECT_EQ(ClientGameObject::GetEmpireDisplayName(3), u"");

    client.SetDetectionLevel(2.5f);
    client.SetDetectionThreshold(0.25f);
    EXPECT_FLOAT_EQ(client.GetVisibility(), 2.5f);
    EXPECT_FLOAT_EQ(client.GetVisibilityThreshold(), 0.25f);
}

TEST_F(ClientGameObjectBodyTest, TheGroundComesFromTheTerrainGridOrThePhysicsQuery)
{
    definitions.Define("rover").Set("type", "generic").Set("usesphysics", "1").Set("physics", "rover_body");
    testkit::BodiedClientObject& still = Make("thing");
    testkit::BodiedClientObject& rover = Make("rover");
    ASSERT_TRUE(rover.Initialize());
    const Vector3d point{100.0f, 100.0f, 50.0f};
    // The height is 0 whenever there is nothing to ask or nothing is found, so a caller can't tell
    // a missing ground from one at height 0.
    EXPECT_FLOAT_EQ(still.GetGroundHeight(point, false), 0.0f) << "no physics instance";
    EXPECT_FLOAT_EQ(rover.GetGroundHeight(point, false), 0.0f) << "no ground zone";
    host.physics.groundHeight = 12.5f;
    Journal().clear();
    Vector3d normal;
    // The last argument is handed through to the physics query, as the 3 in the journal shows, and
    // the normal is filled from the same query.
    EXPECT_FLOAT_EQ(rover.GetGroundHeightAndNormal(point, normal, 3), 12.5f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    EXPECT_THAT(Journal(), ElementsAre("physics QueryGround 3"));
    EXPECT_FLOAT_EQ(rover.GetGroundHeight(point, true), 12.5f) << "without a terrain grid the query answers";
}

} // namespace
