// The client object's body built in the engine: which mesh sequences an object loads (living, destroyed,
// wrecked, none) and how they are placed, the failures it survives, the effect packages, the empire's
// skins, the hanging of a child's meshes by bones, and the physics instance of a half-opaque object.
#include "testkit/CapturingLogSink.h"

#include "support/ClientBodyFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing::ElementsAre;

class ClientGameObjectMeshesTest : public testing::Test, public testkit::ClientBodyFixture {
protected:
    // The engine calls of the journal that start with the call's name.
    std::vector<std::string> Calls(const std::string& call)
    {
        // The space after the name makes the match exact, so a longer call name beginning with the
        // same letters is not taken, and neither is a call logged without arguments. Cutting 7
        // characters removes "engine ", so "engine DetachSequence seq:pod" comes back as
        // "DetachSequence seq:pod".
        std::vector<std::string> found;
        for (const std::string& line : Journal())
            if (line.rfind("engine " + call + " ", 0) == 0)
                found.push_back(line.substr(7));
        return found;
    }
};

TEST_F(ClientGameObjectMeshesTest, TheMeshNamesFollowTheDefinitionAndTheObjectsState)
{
    struct Case {
        const char* name;
        const char* type;
        std::vector<std::pair<std::string, std::string>> keys;
        bool destroyed;
        std::vector<std::string> loads; // the names asked of the engine, in order
    };
    // With no mesh key the definition's own name is the model, while "none" suppresses loading
    // altogether. The destroyed rows show that a vehicle takes its model from destroyedphysics,
    // whereas the generic type uses destroyedmeshsequence or its name with "_d" added.
    const Case cases[] = {
        {"plain", "generic", {}, false, {"plain"}},
        {"listed", "generic", {{"meshsequence", "hull turret gun"}}, false, {"hull", "turret", "gun"}},
        {"ghost", "generic", {{"meshsequence", "none"}}, false, {}},
        {"ruin", "generic", {{"destroyedmeshsequence", "ruin_rubble"}}, true, {"ruin_rubble"}},
        // An unset or "null" destroyed model falls back to the class's destroyed name.
        {"shed", "generic", {}, true, {"shed_d"}},
        {"granary", "generic", {{"destroyedmeshsequence", "null"}}, true, {"granary_d"}},
        {"buggy", "vehicle", {{"destroyedphysics", "buggy_wreck"}}, true, {"buggy_wreck"}},
        // A wreck without a wreck template has no model to ask for.
        {"trike", "vehicle", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        definitions.Define(c.name).Set("type", c.type);
        // These keys land on the definition opened just above, so no other Define may come in
        // between.
        for (const auto& [key, value] : c.keys)
            definitions.Set(key, value);
        testkit::BodiedClientObject& client = Make(c.name);
        // The flag must be up before Initialize, since the choice between the living and the
        // destroyed model is made during loading.
        if (c.destroyed)
            client.GetGameObject()->mFlags |= GameObject::kFlagDestroyed;
        Journal().clear();
        testkit::CapturingLogSink log;
        ASSERT_TRUE(client.Initialize());
        std::vector<std::string> loads;
        for (const std::string& call : Calls("CreateMeshSequence"))
            loads.push_back(call.substr(19));
        EXPECT_EQ(loads, c.loads);
        // One past the last loaded index must give null. For an object without meshes that is
        // index 0, and the guard below then avoids asking for index -1.
        EXPECT_EQ(client.GetMeshSequence(static_cast<int>(c.loads.size())), nullptr);
        if (!c.loads.empty()) {
            EXPECT_NE(client.GetMeshSequence(static_cast<int>(c.loads.size()) - 1), nullptr);
        }
        // Having no model to load, as with "ghost" and "trike", counts as success and must not be
        // logged as an error.
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(ClientGameObjectMeshesTest, EachNewMeshIsPlacedScaledAndTakesTheChildrenAlong)
{
    definitions.Define("gate").Set("type", "generic");
    definitions.Define("flag").Set("type", "generic");
    testkit::BodiedClientObject& gate = Make("gate");
    testkit::BodiedClientObject& flag = Make("flag");
    Adopt(gate, flag);
    // The child's sequence has to exist before the parent loads, otherwise the parent would have
    // nothing to attach. The parent has no mesh yet at this point.
    ASSERT_TRUE(flag.Initialize());
    flag.SetAttachmentNames(InternedName("pole"), InternedName("cloth"), 0);
    GameObject& generic = *gate.GetGameObject();
    generic.mPosition = {1.0f, 2.0f, 3.0f};
    generic.mOrientation = {0, 0, 100};
    generic.mScale = {2.0f, 2.0f, 2.0f};
    // The offset is added to the object's own yaw when the mesh is placed: 100 + 50 gives the 150
    // expected in SetPosRot.
    gate.SetYawOffset(50);
    Journal().clear();

    ASSERT_TRUE(gate.Initialize());
    EXPECT_THAT(Journal(),
                ElementsAre("engine CreateMeshSequence gate", "engine SetPosRot seq:gate 0 1,2,3 0,0,150",
                            "engine SetScale seq:gate 2,2,2",
                            "engine AttachSequence seq:flag seq:gate pole cloth"));

    // Loading again gives the old meshes back first, the children let go of them.
    Journal().clear();
    EXPECT_TRUE(gate.InitializeMeshSequence());
    // The child is detached while the parent's sequence still exists, so it never hangs from a
    // released one.
    EXPECT_EQ(Journal().at(0), "engine DetachSequence seq:flag");
    EXPECT_EQ(Journal().at(1), "engine ReleaseMeshSequence seq:gate");
    EXPECT_EQ(Journal().at(2), "engine CreateMeshSequence gate");
}

TEST_F(ClientGameObjectMeshesTest, AMeshThatFailsIsLoggedAndTheObjectLivesOn)
{
    definitions.Define("tower").Set("type", "generic").Set("meshsequence", "base top");
    host.engine.missingMeshes = {"base"};
    testkit::BodiedClientObject& client = Make("tower");
    testkit::CapturingLogSink log;
    ASSERT_TRUE(client.Initialize()) << "a body that fails to load is no reason to drop the object";
    // Two names are asked for but only "base" fails, so exactly one line is logged.
    ASSERT_EQ(log.Lines().size(), 1u);
    const testkit::LoggedLine& line = log.Lines()[0];
    EXPECT_EQ(line.level, LOG_ERROR);
    EXPECT_EQ(line.category, "ClientGameObject");
    EXPECT_EQ(line.source, "InitializeMeshSequence");
    EXPECT_EQ(line.text, "Could not initialize mesh sequence base for object " +
                             std::to_string(client.GetGuid()) + " of type tower");
    // A failed name leaves no empty slot: "top" is second in the list yet ends up at index 0.
    EXPECT_EQ(host.engine.NameOf(client.GetMeshSequence(0)), "seq:top") << "the next name still loads";
    // The loader itself reports the failure, while Initialize above returned true for the same
    // missing mesh.
    EXPECT_FALSE(client.InitializeMeshSequence());
}

TEST_F(ClientGameObjectMeshesTest, AnEngineMeshStateLendsItsSequenceAndKeepsIt)
{
    testkit::BodiedClientObject& client = Make("thing");
    client.SetEngineMeshState(Handle("door"));
    ASSERT_TRUE(client.Initialize());
    EXPECT_TRUE(Calls("CreateMeshSequence").empty());
    EXPECT_EQ(host.engine.NameOf(client.GetMeshSequence(0)), "seq:door");
    Journal().clear();
    // A reload gives back sequences the object created itself, so this is where a borrowed one
    // would wrongly be released.
    client.InitializeMeshSequence();
    EXPECT_TRUE(Calls("ReleaseMeshSequence").empty()) << "the world owns the state's sequence";
}

TEST_F(ClientGameObjectMeshesTest, EffectPackagesFollowTheMeshesOrOnlyTheFirst)
{
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single);
        const std::string name = single ? "single" : "multiple";
        // Both passes share one fixture, so each has its own definition and mesh names.
        definitions.Define(name).Set("type", "generic").Set("meshsequence", single ? "a b c" : "d e f");
        if (single)
            definitions.Set("multmeshsequences_singleeffects", "true");
        testkit::BodiedClientObject& client = Make(name);
        ASSERT_TRUE(client.Initialize());
        Journal().clear();
        client.CreateEffectPackages();
        if (single)
            EXPECT_THAT(Calls("CreateEffectPackage"), ElementsAre("CreateEffectPackage seq:a a"));
        else
            EXPECT_THAT(Calls("CreateEffectPackage"),
                        ElementsAre("CreateEffectPackage seq:d d", "CreateEffectPackage seq:e e",
                                    "CreateEffectPackage seq:f f"));
        EXPECT_EQ(host.engine.NameOf(client.GetEffectPackage(0)), single ? "pkg:a" : "pkg:d");
        Journal().clear();
        client.ReleaseEffectPackages();
        // Release must match creation: one package in single mode, three otherwise, and the slots
        // read null afterwards.
        EXPECT_EQ(Calls("ReleaseEffectPackage").size(), single ? 1u : 3u);
        EXPECT_EQ(client.GetEffectPackage(0), nullptr);
    }
}

TEST_F(ClientGameObjectMeshesTest, SkinsSwapTheEmpiresPairsUntilTheFirstGap)
{
    // Keys are read by rising number. "trskin2" holds one word, so it makes no pair and is skipped
    // without ending the walk; "trskin4" is absent, which ends it before "trskin5" is reached.
    definitions.Define("jeep")
        .Set("type", "generic")
        .Set("trskin1", "a b")
        .Set("trskin2", "lonely")
        .Set("trskin3", "d e")
        .Set("trskin5", "never seen")
        .Set("genskin1", "x y");
    struct Case {
        int32_t empire;
        std::vector<std::string> swaps;
    };
    // Empire 0 reads the "trskin" keys. Empire 1 finds none of its own and gets no swaps rather
    // than the generic ones, while 7 and -1 both use "genskin".
    const Case cases[] = {
        {0, {"SwapMaterial seq:jeep a b", "SwapMaterial seq:jeep d e"}},
        {1, {}},
        {7, {"SwapMaterial seq:jeep x y"}},
        {-1, {"SwapMaterial seq:jeep x y"}},
    };
    testkit::BodiedClientObject& client = Make("jeep");
    ASSERT_TRUE(client.Initialize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empire);
        client.GetGameObject()->mEmpire = c.empire;
        Journal().clear();
        client.ApplySkins();
        // This holds for empire 1 as well, so a change to an empire without skins still clears the
        // previous one's.
        EXPECT_EQ(Journal().front(), "engine RemoveMaterial seq:jeep all") << "the old swaps go first";
        EXPECT_EQ(Calls("SwapMaterial"), c.swaps);
    }
}

TEST_F(ClientGameObjectMeshesTest, AChildHangsByBonesOnlyWhenBothBonesAreNamed)
{
    definitions.Define("carrier").Set("type", "generic");
    definitions.Define("pod")
        .Set("type", "generic")
        .Set("parent_bone_attachment", "mount")
        .Set("child_bone_attachment", "root");
    definitions.Define("tag").Set("type", "generic").Set("parent_bone_attachment", "mount");
    testkit::BodiedClientObject& carrier = Make("carrier");
    testkit::BodiedClientObject& pod = Make("pod");
    testkit::BodiedClientObject& tag = Make("tag");
    // All three are loaded before any adoption, so the attach calls counted below come from
    // OnChildAttached alone.
    for (auto* object : {&carrier, &pod, &tag})
        ASSERT_TRUE(object->Initialize());
    Adopt(carrier, pod);
    Adopt(carrier, tag);
    Journal().clear();
    carrier.OnChildAttached(&pod, 0);
    carrier.OnChildAttached(&tag, 1);
    // "tag" names just the parent's bone, so its notification produces no attach call.
    EXPECT_THAT(Calls("AttachSequence"), ElementsAre("AttachSequence seq:pod seq:carrier mount root"));

    Journal().clear();
    carrier.OnChildDetached(&pod, 0);
    EXPECT_THAT(Calls("DetachSequence"), ElementsAre("DetachSequence seq:pod"));
    // A child already deleted by the manager is left alone.
    Journal().clear();
    tag.GetGameObject()->mFlags |= GameObject::kFlagDeleted;
    carrier.OnChildDetached(&tag, 1);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ClientGameObjectMeshesTest, AttachmentNamesGrowWithNullAndReattachPairwise)
{
    definitions.Define("rack").Set("type", "generic");
    definitions.Define("guns").Set("type", "generic").Set("meshsequence", "left right");
    testkit::BodiedClientObject& rack = Make("rack");
    testkit::BodiedClientObject& guns = Make("guns");
    ASSERT_TRUE(guns.Initialize());
    // Naming index 1 first stretches the list to two entries and leaves index 0 null. Later "left"
    // therefore attaches with null names and "right" with hardpoint2 and base.
    guns.SetAttachmentNames(InternedName("hardpoint2"), InternedName("base"), 1);
    EXPECT_TRUE(Calls("AttachSequence").empty()) << "no container yet";
    Adopt(rack, guns);
    // The names were stored while there was no parent; loading the parent's mesh is what finally
    // applies them, one entry per child sequence.
    ASSERT_TRUE(rack.Initialize());
    EXPECT_THAT(Calls("AttachSequence"), ElementsAre("AttachSequence seq:left seq:rack null null",
                                                     "AttachSequence seq:right seq:rack hardpoint2 base"));
}

TEST_F(ClientGameObjectMeshesTest, AHalfOpaqueObjectsNewPhysicsInstanceIsSwitchedOff)
{
    definitions.Define("shade").Set("type", "generic").Set("usesphysics", "1").Set("physics", "shade_body");
    testkit::BodiedClientObject& client = Make("shade");
    ASSERT_TRUE(client.Initialize());
    // The first instance, made while the object is fully opaque, stays active.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "physics Deactivate"), 0);
    client.SetHalfOpacity(true);
    // Dropping the instance forces CreatePhysics to build a new one, which has to pick up the half
    // opacity set earlier. The journal is cleared in between, so the Deactivate seen below belongs
    // to the new instance and follows its creation.
    client.ReleasePhysics();
    Journal().clear();
    client.CreatePhysics();
    EXPECT_THAT(Journal(), ElementsAre("physics CreatePhysics shade_body mesh", "physics Deactivate"));
}

} // namespace
