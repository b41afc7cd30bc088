// Mesh sequences made by the factory from saved mesh systems: ids, deferred release and the order of
// destruction, the control pool and influences, blending through real controls, the bone setters, sequences
// without skeleton, and what a draw chooses and queues.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/anim/MeshSequenceBase.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageDefinition.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/EffectSwapEntry.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/mesh/LodCurve.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DeformDeferredList.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "AnimationFakes.h"
#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace meshtest;

constexpr float kQuarterTurn = 4096;

// Triangles of the mesh deformed by the bone.
void AddDeformed(MeshSystem& system, const char* mesh, uint8_t bone)
{
    DeformVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].x = float(i);
        v[i].y = float(i * i);
        v[i].firstBone = v[i].secondBone = bone;
        v[i].weight = 1.0f;
    }
    ASSERT_TRUE(system.AddTri(mesh, "Skin", VertexFormat::kDeform, &v[0], &v[1], &v[2]));
}

void AddRigid(MeshSystem& system, const char* mesh)
{
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    ASSERT_TRUE(system.AddTri(mesh, "Steel", VertexFormat::kUnlit, &a, &b, &c));
}

// Bone i of the chain sits 1 above its parent; the root half a unit up.
Skeleton* MakeSkeleton(MeshWorld& world, const char* name, std::vector<std::pair<const char*, int32_t>> bones,
                       std::vector<MeshEntry> entries)
{
    std::vector<SkeletonBone> records(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        records[i].name = InternedName(bones[i].first);
        records[i].parent = bones[i].second;
        records[i].key.rotation = {0, 0, 0, 1};
        records[i].key.position = {0, 0, i == 0 ? 0.5f : 1.0f};
    }
    auto* skeleton = world.memory.New<Skeleton>(name, records.data(), int32_t(records.size()));
    skeleton->entries = std::move(entries);
    return skeleton;
}

MeshEntry Entry(const char* mesh, int32_t bone)
{
    MeshEntry entry{InternedName(mesh), 0, bone, nullptr};
    entry.ParseLevel();
    return entry;
}

// What reaches the mesh queue: rigid sections with their matrices, and skinned batches.
class RecordingQueue final : public MeshRender {
public:
    RecordingQueue() : m_previous(Install(this)) {}
    ~RecordingQueue() override { Install(m_previous); }
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    void Queue(MeshSection* section, const Matrix* transform, Material*, CustomMaterial*) override
    {
        rigid.push_back(section);
        Matrix copy;
        copy.SetIdentity();
        if (transform)
            copy = *transform;
        matrices.push_back(copy);
    }
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override { ++skinned; }
    void FlushDeformBatches() override {}
    Matrix* NextMatrix() override { return &matrix; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }
    void Clear()
    {
        rigid.clear();
        matrices.clear();
        skinned = 0;
    }

    std::vector<MeshSection*> rigid;
    std::vector<Matrix> matrices;
    int skinned = 0;
    Matrix matrix;

private:
    MeshRender* m_previous;
};

// Every key of the animation is the same.
class ConstantAnimation : public animfakes::NamedTrackAnimation {
public:
    ConstantAnimation(std::vector<InternedName> names, Vector3d position, Quaternion rotation)
        : NamedTrackAnimation(1.0f, names), m_position(position), m_rotation(rotation)
    {
    }
    void SampleTrack(int32_t, float, bool, BoneKey& key) override
    {
        key.position = m_position;
        key.rotation = m_rotation;
        key.stretch = Matrix3::Identity();
    }

private:
    Vector3d m_position;
    Quaternion m_rotation;
};

// Into the influences at once with the weight, playing without end.
bool Start(MeshControl& control, float weight)
{
    control.SetFadeInTime(0.0f);
    control.SetTargetWeight(weight);
    return control.Activate();
}

class MeshSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousFactory = MeshSequenceFactory::Install(&factory);
        m_previousMaker = DynamicBatchMaker::Install(&maker);
    }
    void TearDown() override
    {
        // Translucent skinned draws wait in the renderer's deferred list for a scene end that never comes.
        DeformDeferredList::Flush();
        DynamicBatchMaker::Install(m_previousMaker);
        MeshSequenceFactory::Install(m_previousFactory);
    }

    // "trooper": a four-bone chain with a deformed body at levels 0 and 2 and a gun on bone 2.
    void SaveTrooper()
    {
        MeshSystem* built = world.Create("trooper");
        AddDeformed(*built, "Body", 1);
        AddDeformed(*built, "Body02", 2);
        AddRigid(*built, "Gun");
        built->AddSkeleton(MakeSkeleton(
            world, "Bip01", {{"bip01", -1}, {"bip01_spine", 0}, {"gunhand", 1}, {"bip01_head", 1}},
            {Entry("body", -1), Entry("body02", -1), Entry("gun", 2)}));
        ASSERT_TRUE(built->Save(false));
    }
    // A system of rigid meshes only, on levels 0 and 2.
    void SaveRifleman(const char* name, bool withLevelTwo)
    {
        MeshSystem* built = world.Create(name);
        AddRigid(*built, "Gun");
        AddRigid(*built, "Gun02");
        built->AddSkeleton(MakeSkeleton(world, "Bip01", {{"bip01", -1}, {"bip01_spine", 0}, {"gunhand", 1}},
                                        {Entry("gun", 2)}));
        if (withLevelTwo)
            built->AddSkeleton(MakeSkeleton(world, "bip01_lod02",
                                            {{"bip01", -1}, {"bip01_spine02", 0}, {"gunhand02", 1}},
                                            {Entry("gun02", 2)}));
        ASSERT_TRUE(built->Save(false));
    }

    MeshSequence* Create(const char* name, int32_t id = 0)
    {
        return factory.CreateMeshSequence(id, InternedName(name));
    }

    MeshWorld world;
    LodCurveFactory curves;
    RecordingQueue queue;
    DynamicMeshUnlitVertexMaker maker;
    MeshSequenceFactory factory;

private:
    MeshSequenceFactory* m_previousFactory = nullptr;
    DynamicBatchMaker* m_previousMaker = nullptr;
};

// Notes what a sequence being destroyed looks like when the effect packages and the shadow let go of it.
struct Witness {
    MeshSequence* dying = nullptr;
    MeshSequence* parent = nullptr;
    MeshSequence* child = nullptr;
    std::vector<std::string> notes;

    void Note(const char* when)
    {
        const bool listed = std::find(parent->GetChildren().begin(), parent->GetChildren().end(), dying) !=
                            parent->GetChildren().end();
        notes.push_back(std::string(when) + (listed ? " listed" : " unlisted") +
                        (child->GetParent() ? " parent" : " orphan") +
                        (dying->GetHandle()->object ? " handle" : " empty"));
    }
};

class WitnessPackages final : public EffectPackageFactory {
public:
    explicit WitnessPackages(Witness& witness) : m_witness(witness) {}
    void DetachSequence(EffectPackage* package, MeshSequence* sequence) override
    {
        if (sequence == m_witness.dying)
            m_witness.Note("packages");
        EffectPackageFactory::DetachSequence(package, sequence);
    }

private:
    Witness& m_witness;
};

class WitnessShadow final : public Shadow {
public:
    void Update(float, const Vector3d& position, const Quaternion&, const Vector3d&) override
    {
        updates.push_back(position);
    }
    std::vector<Vector3d> updates;
};

class WitnessShadows final : public ShadowFactory {
public:
    explicit WitnessShadows(Witness& witness) : m_witness(witness), m_previous(Install(this)) {}
    ~WitnessShadows() override { Install(m_previous); }
    bool Execute(int, int, const char* const*) override { return false; }
    void OnEndScene() override {}
    Shadow* CreateShadow(MeshSequence*) override { return &shadow; }
    void ReleaseShadow(Shadow*) override
    {
        if (m_witness.dying)
            m_witness.Note("shadow");
    }
    WitnessShadow shadow;

private:
    Witness& m_witness;
    ShadowFactory* m_previous;
};

TEST_F(MeshSequenceTest, IdsReleaseAndTheOrderOfDestruction)
{
    SaveTrooper();
    Witness witness;
    WitnessPackages packages(witness);
    WitnessShadows shadows(witness);

    MeshSequence* first = Create("trooper");
    MeshSequence* second = Create("trooper");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetUniqueId(), -1);
    EXPECT_EQ(second->GetUniqueId(), -2);
    EXPECT_EQ(first->GetBase(), second->GetBase()) << "one base per mesh system";
    EXPECT_EQ(Create("trooper", -1), nullptr) << "id in use";
    EXPECT_EQ(Create("no_such_trooper"), nullptr);
    EXPECT_EQ(factory.GetBase(InternedName("no_such_trooper")), nullptr);
    EXPECT_EQ(first->GetBoneCount(), 4);
    EXPECT_EQ(first->GetMemoryFootprint(), 668 + 344 * 4);
    EXPECT_TRUE(first->GetFlags() & MeshSequence::kCastsShadow);
    EXPECT_EQ(first->GetHandle()->object, first);

    // first <- middle <- last; middle is released.
    MeshSequence* middle = Create("trooper", 7);
    MeshSequence* last = Create("trooper");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetUniqueId(), -3);
    middle->LinkToParent(first, 2);
    last->LinkToParent(middle, 1);
    middle->AddEffectPackage(packages.CreateEmbeddedPackage(nullptr));
    EXPECT_EQ(factory.FindMeshSequence(7), middle);
    factory.ReleaseMeshSequence(middle);
    factory.ReleaseMeshSequence(middle);
    EXPECT_EQ(factory.FindMeshSequence(7), nullptr);
    EXPECT_EQ(factory.GetReleasedCount(), 1) << "released once";
    middle->SetPos(0, {1, 2, 3});
    middle->UpdateBones();
    EXPECT_EQ(middle->GetBoneMatrix(0)->m[3][0], 1.0f) << "usable until the flush";

    witness = {middle, first, last, {}};
    factory.FlushReleased();
    EXPECT_EQ(witness.notes,
              (std::vector<std::string>{"packages unlisted parent handle", "shadow unlisted orphan empty"}));
    EXPECT_TRUE(first->GetChildren().empty());
    EXPECT_EQ(last->GetParent(), nullptr);
    EXPECT_EQ(factory.GetReleasedCount(), 0);
    witness.dying = nullptr;
}

TEST_F(MeshSequenceTest, ThePoolAndTheInfluencesAreBounded)
{
    SaveTrooper();
    animfakes::FakeAnimationFactory animations;
    animfakes::FakeAnimation walk(1.0f, {InternedName("bip01_spine")});
    animations.Add("walk", walk);
    MeshSequence* sequence = Create("trooper");
    std::vector<MeshControl*> controls;
    for (int i = 0; i < MeshSequence::kControlPoolSize; ++i)
        controls.push_back(sequence->AllocControl(InternedName("walk"), nullptr, nullptr));
    EXPECT_EQ(std::count(controls.begin(), controls.end(), nullptr), 0);
    EXPECT_EQ(sequence->AllocControl(InternedName("walk"), nullptr, nullptr), nullptr) << "the 33rd";
    EXPECT_EQ(sequence->GetControlHighWater(), 32);
    for (int i = 0; i < MeshSequence::kMaxActiveControls; ++i)
        EXPECT_TRUE(Start(*controls[size_t(i)], 1.0f));
    EXPECT_FALSE(sequence->AddControl(controls[16])) << "the 17th";
    controls[3]->Release();
    EXPECT_EQ(sequence->GetActiveControlCount(), 15);
    EXPECT_EQ(sequence->AllocControl(InternedName("run"), nullptr, nullptr), nullptr) << "no such animation";
    EXPECT_EQ(sequence->AllocControl(InternedName("walk"), nullptr, nullptr), controls[3])
        << "back in the pool";
}

TEST_F(MeshSequenceTest, ControlsBlendInLayerOrder)
{
    SaveTrooper();
    animfakes::FakeAnimationFactory animations;
    const Quaternion quarter{0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    ConstantAnimation stand({InternedName("bip01_spine")}, {2, 0, 0}, {0, 0, 0, 1});
    ConstantAnimation aim({InternedName("bip01_spine")}, {6, 0, 0}, quarter);
    animations.Add("stand", stand);
    animations.Add("aim", aim);
    MeshSequence* sequence = Create("trooper");
    MeshControl* under = sequence->AllocControl(InternedName("stand"), nullptr, nullptr);
    MeshControl* over = sequence->AllocControl(InternedName("aim"), nullptr, nullptr);
    ASSERT_TRUE(under && over);
    over->SetLayer(2.0f);
    ASSERT_TRUE(Start(*over, 0.25f));
    ASSERT_TRUE(Start(*under, 1.0f));
    sequence->ProcessAnims(0.016f);

    // A quarter of the way and a quarter of the arc: 22.5 degrees about z.
    const MeshPose* pose = sequence->GetPose(1);
    EXPECT_FLOAT_EQ(pose->ownKey.position.x, 3.0f);
    EXPECT_NEAR(pose->ownKey.rotation.z, std::sin(0.19634954f), 1e-5f);
    EXPECT_NEAR(pose->ownKey.rotation.w, std::cos(0.19634954f), 1e-5f);
    EXPECT_FALSE(pose->flags & MeshPose::kAnimated) << "rebuilt after the step";
    const Matrix* spine = sequence->GetBoneMatrix(1);
    EXPECT_FLOAT_EQ(spine->m[3][0], 3.0f) << "the local matrix follows the own key";
    EXPECT_FALSE(sequence->IsDirty());

    over->SetWeight(0.0f, 0.0f);
    sequence->ProcessAnims(0.016f);
    EXPECT_FLOAT_EQ(sequence->GetPose(1)->ownKey.position.x, 2.0f) << "alone at weight 1 it replaces";
    EXPECT_FLOAT_EQ(sequence->GetBoneMatrix(1)->m[3][0], 2.0f);
}

TEST_F(MeshSequenceTest, SettersMarkTheSequenceOnlyWhenAValueChanges)
{
    SaveTrooper();
    MeshSequence* sequence = Create("trooper");
    MeshSequence* other = Create("trooper");
    sequence->UpdateBones();
    EXPECT_FALSE(sequence->IsDirty());
    EXPECT_FLOAT_EQ(sequence->GetBoneMatrix(3)->m[3][2], 2.0f) << "bone 0 stays identity until set";

    sequence->SetPos(0, {0, 0, 0});
    EXPECT_FALSE(sequence->IsDirty()) << "bone 0 at its own position";
    sequence->SetRot(0, 0, 0, 4096);
    EXPECT_TRUE(sequence->IsDirty());
    sequence->UpdateBones();
    sequence->SetRot(0, 0, 0, 4096);
    EXPECT_FALSE(sequence->IsDirty()) << "the same angles again";
    sequence->SetPos(2, {0, 0, 0});
    EXPECT_FALSE(sequence->IsDirty()) << "a pose at its value";
    for (int32_t bone : {-1, 4, 99}) {
        sequence->SetPos(bone, {5, 5, 5});
        sequence->SetRot(bone, 1, 2, 3);
        sequence->SetScale(bone, {2, 2, 2});
        EXPECT_FALSE(sequence->IsDirty()) << bone;
        EXPECT_EQ(sequence->GetBoneMatrix(bone), nullptr) << bone;
        Vector3d position;
        EXPECT_FALSE(sequence->GetSkeletonBonePos(bone, position)) << bone;
    }

    // Bone 0 turned a quarter about z carries the chain: bone 3 (two up) stays above the root.
    sequence->SetPos(0, {1, 0, 0});
    sequence->UpdateBones();
    const Matrix* head = sequence->GetBoneMatrix(3);
    EXPECT_NEAR(head->m[3][0], 1.0f, 1e-5f);
    EXPECT_NEAR(head->m[3][2], 2.5f, 1e-5f) << "bone 0's key offset by its position";
    EXPECT_NEAR(head->m[0][1], 1.0f, 1e-5f) << "x turned onto y";

    // The reference root is shared by every sequence of the mesh system.
    Vector3d root;
    ASSERT_TRUE(other->GetSkeletonBonePos(0, root));
    EXPECT_FLOAT_EQ(root.z, 0.5f);
    EXPECT_TRUE(sequence->ResetRootNodeTransform());
    ASSERT_TRUE(other->GetSkeletonBonePos(0, root));
    EXPECT_FLOAT_EQ(root.z, 0.0f);
    Quaternion turn;
    ASSERT_TRUE(other->GetSkeletonBoneQuat(0, turn));
    EXPECT_EQ(turn.w, 1.0f);
}

TEST_F(MeshSequenceTest, WithoutSkeletonTheRootMatrixPlacesTheSystem)
{
    MeshSystem* built = world.Create("crate");
    AddRigid(*built, "Box");
    ASSERT_TRUE(built->Save(false));
    MeshSequence* crate = Create("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetBoneCount(), 0);
    crate->SetScale(0, {2, 2, 2});
    crate->SetRot(0, 0, 0, 4096);
    crate->SetPos(0, {1, 2, 3});
    const Matrix* placed = crate->GetBoneMatrix(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->m[0][1], 2.0f, 1e-5f) << "x turned onto y, scaled";
    EXPECT_NEAR(placed->m[2][2], 2.0f, 1e-5f);
    EXPECT_EQ(placed->m[3][0], 1.0f);
    EXPECT_EQ(placed->m[3][2], 3.0f);

    ++RenderCounters::frame;
    crate->RenderMeshSequence(0.016f, {0, 0, 0});
    ASSERT_EQ(queue.matrices.size(), 1u);
    EXPECT_NEAR(queue.matrices[0].m[0][1], 2.0f, 1e-5f);
    EXPECT_EQ(queue.matrices[0].m[3][1], 2.0f);
}

TEST_F(MeshSequenceTest, ADrawChoosesItsLevelOncePerViewOrMove)
{
    SaveTrooper();
    const char* begin[] = {"lod_begin", "trooper"};
    const char* distances[] = {"lod_curve", "100", "200", "400", "800"};
    curves.Execute(LodCurveFactory::kBegin, 2, begin);
    curves.Execute(LodCurveFactory::kCurve, 5, distances);
    MeshSequence* sequence = Create("trooper");
    const LodCurve* curve = sequence->GetBase()->levelCurve;
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetLevel(300.0f), 2);
    ASSERT_EQ(curve->GetLevel(0.0f), 0);
    const Vector3d far{0, 300, 0};

    ++RenderCounters::frame;
    sequence->RenderMeshSequence(0.016f, far);
    EXPECT_EQ(sequence->GetLevelOfDetail(), 2);
    EXPECT_EQ(queue.skinned, 1) << "the level-2 body";
    ASSERT_EQ(queue.rigid.size(), 1u) << "the gun of the current record";
    sequence->RenderMeshSequence(0.016f, far);
    EXPECT_EQ(queue.rigid.size(), 1u) << "once a frame";

    // The cached level holds while neither the view nor the sequence moves past 1.0.
    const struct {
        const char* what;
        Vector3d position;
        bool newView;
        int32_t level;
    } steps[] = {{"moved 0.5", {0, 0.5f, 0}, false, 2},
                 {"moved 1.5 in all", {0, 1.5f, 0}, false, 0},
                 {"moved 0.5 back", {0, 1.0f, 0}, false, 0},
                 {"view changed", {0, 1.0f, 0}, true, 2}};
    for (const auto& step : steps) {
        sequence->GetLevelState().scale = sequence->GetLevelOfDetail() == 2 ? 0.0f : 1.0f;
        sequence->SetPos(0, step.position);
        if (step.newView)
            ++RenderCounters::viewChanges;
        ++RenderCounters::frame;
        sequence->RenderMeshSequence(0.016f, far);
        EXPECT_EQ(sequence->GetLevelOfDetail(), step.level) << step.what;
    }

    sequence->SetFlag(MeshSequence::kFullResolution, true);
    ++RenderCounters::viewChanges;
    ++RenderCounters::frame;
    sequence->RenderMeshSequence(0.016f, far);
    EXPECT_EQ(sequence->GetLevelOfDetail(), 0) << "full resolution";
}

TEST_F(MeshSequenceTest, TheMinimumLevelNeedsLevelMeshesOrItsRecord)
{
    for (bool withLevelTwo : {false, true}) {
        SCOPED_TRACE(withLevelTwo);
        const char* name = withLevelTwo ? "rifleman" : "sniper";
        SaveRifleman(name, withLevelTwo);
        factory.SetMinimumLevel(2, 1);
        MeshSequence* sequence = Create(name);
        ++RenderCounters::viewChanges;
        ++RenderCounters::frame;
        queue.Clear();
        sequence->RenderMeshSequence(0.016f, {0, 1, 0});
        EXPECT_EQ(sequence->GetLevelOfDetail(), withLevelTwo ? 2 : 0);
        EXPECT_EQ(queue.rigid.size(), 1u);
        factory.ReleaseMeshSequence(sequence);
        factory.FlushReleased();
        factory.SetMinimumLevel(0, 1);
    }
}

TEST_F(MeshSequenceTest, FarSequencesAnimateInFixedSteps)
{
    SaveTrooper();
    animfakes::FakeAnimationFactory animations;
    animfakes::FakeAnimation walk(10.0f, {InternedName("bip01_spine")});
    animations.Add("walk", walk);
    for (float distance : {100.0f, 10.0f}) {
        SCOPED_TRACE(distance);
        MeshSequence* sequence = Create("trooper");
        sequence->SetFlag(MeshSequence::kFarThrottled, true);
        MeshControl* control = sequence->AllocControl(InternedName("walk"), nullptr, nullptr);
        ASSERT_TRUE(control && Start(*control, 1.0f));
        std::vector<float> elapsed;
        for (int draw = 0; draw < 3; ++draw) {
            ++RenderCounters::frame;
            sequence->RenderMeshSequence(0.016f, {0, distance, 0});
            elapsed.push_back(control->GetElapsedTime());
        }
        if (distance > 20.0f) {
            EXPECT_EQ(elapsed[0], 0.0f);
            EXPECT_EQ(elapsed[1], 0.0f);
            EXPECT_NEAR(elapsed[2], 0.04f, 1e-6f) << "the third draw runs one step";
            EXPECT_NEAR(sequence->GetFarAnimationTime(), 0.008f, 1e-6f);
        } else {
            EXPECT_NEAR(elapsed[0], 0.016f, 1e-6f);
            EXPECT_NEAR(elapsed[2], 0.048f, 1e-6f) << "every draw";
        }
    }
}

} // namespace

TEST_F(MeshSequenceTest, AChildHangsOnItsParentsBoneAndTheOffsetTurnsWithIt)
{
    SaveTrooper();
    MeshSequence* parent = Create("trooper");
    MeshSequence* child = Create("trooper");
    child->LinkToParent(parent, 2);
    parent->SetPos(0, {5, 0, 0});
    parent->SetRot(0, 0, 0, 4096);
    parent->UpdateBones();
    child->UpdateBones();
    EXPECT_FALSE(child->IsDirty());
    const Matrix* hand = parent->GetBoneMatrix(2);
    const Matrix* root = child->GetBoneMatrix(0);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(root->m[3][c], hand->m[3][c]) << c;

    // The offset is given in the parent bone's axes: its x, turned a quarter about z, is world y.
    child->SetAttachOffset({1, 0, 0});
    child->SetFlag(MeshSequence::kAttachOffset, true);
    parent->SetPos(0, {6, 0, 0});
    parent->UpdateBones();
    EXPECT_TRUE(child->IsDirty()) << "a parent's computation marks its children";
    child->UpdateBones();
    EXPECT_NEAR(child->GetBoneMatrix(0)->m[3][0], 6.0f, 1e-5f);
    EXPECT_NEAR(child->GetBoneMatrix(0)->m[3][1], 1.0f, 1e-5f);
    EXPECT_NEAR(child->GetFirstBonePosition().z, hand->m[3][2], 1e-5f);
}

TEST_F(MeshSequenceTest, FullResolutionDrawsTheSameBonesInDoublePrecision)
{
    SaveTrooper();
    MeshSequence* single = Create("trooper");
    MeshSequence* full = Create("trooper");
    full->SetFlag(MeshSequence::kFullResolution, true);
    for (MeshSequence* sequence : {single, full}) {
        sequence->SetPos(0, {1000.5f, -2000.25f, 3.0f});
        sequence->SetRot(0, 100, 200, 300);
        sequence->SetRot(1, 1000, 0, 2000);
        sequence->SetRot(3, 0, 3000, 0);
        sequence->RenderMeshSequence(0.016f, {1000, -2000, 0});
    }
    for (int32_t bone = 0; bone < 4; ++bone)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(full->GetSkinMatrix(bone)->m[r][c], single->GetSkinMatrix(bone)->m[r][c], 1e-3f)
                    << bone << " " << r << " " << c;
    EXPECT_FALSE(full->IsDirty());
}

TEST_F(MeshSequenceTest, TheShadowFollowsAnOpaqueFreeSequence)
{
    SaveTrooper();
    Witness witness;
    WitnessShadows shadows(witness);
    MeshSequence* sequence = Create("trooper");
    MeshSequence* rider = Create("trooper");
    rider->LinkToParent(sequence, 1);
    sequence->SetPos(0, {1, 2, 3});
    const struct {
        const char* what;
        int32_t alpha;
        size_t updates;
    } draws[] = {{"opaque", 255, 1}, {"translucent", 128, 1}, {"opaque again", 300, 2}};
    for (const auto& draw : draws) {
        sequence->SetAlpha(draw.alpha, 0, 0, true);
        ++RenderCounters::frame;
        sequence->RenderMeshSequence(0.016f, {0, 0, 0});
        rider->RenderMeshSequence(0.016f, {0, 0, 0});
        EXPECT_EQ(shadows.shadow.updates.size(), draw.updates) << draw.what << ": the rider casts none";
    }
    EXPECT_EQ(shadows.shadow.updates.back().z, 3.0f);
    EXPECT_FALSE(rider->GetCustomMaterial(false)->setMask & RS_ALPHA) << "reached through recurse";
}

TEST_F(MeshSequenceTest, AttachingPlacesTheRootOrTheOwnBoneOnTheParentBone)
{
    SaveTrooper();
    MeshSequence* tank = Create("trooper");
    MeshSequence* gun = Create("trooper");
    MeshSequence* shell = Create("trooper");
    tank->SetPos(0, {5, 0, 0});
    tank->SetRot(0, 0, 0, 4096);
    tank->UpdateBones();

    ASSERT_TRUE(gun->AttachToBone(tank, InternedName("gunhand")));
    EXPECT_EQ(gun->GetParentBone(), 2);
    EXPECT_FALSE(gun->GetFlags() & MeshSequence::kAttachOffset) << "own bone 0 without align: no offset";
    gun->UpdateBones();
    EXPECT_NEAR(gun->GetBoneMatrix(0)->m[3][2], tank->GetBoneMatrix(2)->m[3][2], 1e-5f);

    // Own bone 2 sits 2 up in the bind pose (bone 0 unset): the offset takes it back, in the parent bone's
    // axes.
    ASSERT_TRUE(shell->AttachByName(gun, InternedName("bip01_head"), InternedName("gunhand"), false));
    EXPECT_EQ(shell->GetParentBone(), 3);
    const Vector3d offset = shell->GetAttachOffset();
    EXPECT_FLOAT_EQ(offset.z, -2.0f);
    EXPECT_TRUE(shell->GetFlags() & MeshSequence::kAttachOffset);
    shell->UpdateBones();
    EXPECT_NEAR(shell->GetBoneMatrix(2)->m[3][0], gun->GetBoneMatrix(3)->m[3][0], 1e-4f);
    EXPECT_NEAR(shell->GetBoneMatrix(2)->m[3][2], gun->GetBoneMatrix(3)->m[3][2], 1e-4f);

    EXPECT_FALSE(tank->Attach(shell, InternedName("bip01"), 0, false)) << "onto a descendant";
    EXPECT_FALSE(tank->Attach(tank, InternedName("bip01"), 0, false)) << "onto itself";
    EXPECT_EQ(tank->GetParent(), nullptr);
    ASSERT_TRUE(gun->AttachToBone(tank, InternedName("no_such_bone")));
    EXPECT_EQ(gun->GetParentBone(), 0);
    EXPECT_EQ(tank->GetChildren().size(), 1u) << "attached again, listed once";

    gun->SetPos(0, {0, 0, 7});
    gun->DetachSequence();
    gun->UpdateBones();
    EXPECT_EQ(gun->GetParent(), nullptr);
    EXPECT_TRUE(tank->GetChildren().empty());
    EXPECT_FLOAT_EQ(gun->GetBoneMatrix(0)->m[3][2], 7.5f) << "where its own position says, on its root key";
    EXPECT_FLOAT_EQ(gun->GetBoneMatrix(0)->m[3][0], 0.0f);

    EXPECT_EQ(tank->GetBoneIndex(InternedName("bip01_head")), 3);
    EXPECT_EQ(tank->GetBoneIndex(InternedName("tail")), 0);
    EXPECT_TRUE(tank->HasBone(InternedName("bip01")));
    // Names read from skeleton files are lower case; a name asked for in another case finds the same bone.
    EXPECT_EQ(tank->GetBoneIndex(InternedName("Bip01_Head")), 3);
    EXPECT_TRUE(tank->HasBone(InternedName("Bip01")));
    EXPECT_FALSE(tank->HasBone(InternedName("tail")));
    std::string info;
    tank->GetBoneInfo(2, info);
    EXPECT_EQ(info.substr(0, info.find("=")), "BoneParent: bip01_spine : 1\r\nPos: 0.00 0.00 1.00\r\n"
                                              "Quat: 0.00 0.00 0.00 1.00\r\nEuler: 0.00, 0.00, 0.00\r\n");
    EXPECT_NE(info.find("LOD: 0 of MeshSequence: trooper Has 3 active bones out of a possible 4.\r\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Bone:          bip01_spine : ( 1) is active in this mesh. Parent: 0\r\n"),
              std::string::npos)
        << info;
}

TEST_F(MeshSequenceTest, RenderOptionsLandInTheCustomMaterialAndReachTheChildren)
{
    MeshSystem* built = world.Create("dressed");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    for (const char* material : {"camo_skin", "visor_Skin+glow", "boots_skins"})
        ASSERT_TRUE(built->AddTri("Body", material, VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(built->Save(false));
    MeshSequence* soldier = Create("dressed");
    MeshSequence* rider = Create("dressed");
    ASSERT_TRUE(soldier && rider);
    ASSERT_TRUE(rider->AttachToBone(soldier, InternedName("bip01")));

    ASSERT_TRUE(soldier->SetSkin("desert", "camo"));
    CustomMaterial* custom = soldier->GetCustomMaterial(false);
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->swapCount, 2);
    std::vector<InternedName> swapped{custom->swapFrom[0]->name, custom->swapFrom[1]->name};
    EXPECT_NE(std::find(swapped.begin(), swapped.end(), InternedName("camo_skin")), swapped.end());
    EXPECT_NE(std::find(swapped.begin(), swapped.end(), InternedName("visor_skin+glow")), swapped.end());
    soldier->SwapMaterial("boots_skins", "sand", "boots");
    soldier->SwapMaterial("boots_skins", "mud", "boots");
    EXPECT_EQ(custom->swapCount, 3) << "one entry for one material";
    EXPECT_EQ(custom->swapTo[2]->name, InternedName("mud"));
    EXPECT_EQ(soldier->RemoveMaterial("CAMO"), 3) << "holes before the last entry stay counted";
    EXPECT_EQ(custom->swapFrom[0], nullptr);
    EXPECT_EQ(soldier->RemoveMaterial(nullptr), 0);
    EXPECT_FALSE(custom->setMask & RS_SWAP);

    soldier->HideMaterial("visor_skin+glow");
    soldier->HideMaterial("visor_skin+glow");
    ASSERT_NE(custom->hide, nullptr);
    EXPECT_EQ(custom->hide->count, 1);
    soldier->ShowMaterial("visor_skin+glow");
    EXPECT_EQ(custom->hide->count, 0);
    EXPECT_FALSE(custom->setMask & RS_HIDE_MATERIAL);

    soldier->SetFogState(false);
    soldier->SetOutside(false);
    soldier->SetCustomYonState(true, 300.0f);
    CustomMaterial* riderCustom = rider->GetCustomMaterial(false);
    ASSERT_NE(riderCustom, nullptr) << "the options reach the children";
    EXPECT_TRUE(riderCustom->clearMask & RS_FOG);
    EXPECT_TRUE(riderCustom->setMask & RS_INTERIOR);
    EXPECT_TRUE(riderCustom->setMask & RS_YON);
    EXPECT_EQ(riderCustom->color->yon, 300.0f);
    soldier->SetFogState(true);
    EXPECT_FALSE(riderCustom->clearMask & RS_FOG);

    soldier->SetTfactor(0x80FF0000, false);
    EXPECT_EQ(custom->color->tFactor, 0x80FF0000u);
    EXPECT_FALSE(riderCustom->setMask & RS_TFACTOR) << "without recurse";
    soldier->SetAlpha(300, 0, 0, true);
    EXPECT_FALSE(custom->setMask & RS_ALPHA) << "300 acts as 255";
    soldier->SetFirstPassState(false, true);
    EXPECT_TRUE(riderCustom->options & CustomMaterial::kSecondPassOnly);
    EXPECT_FALSE(soldier->SetShadowState(true)) << "no shadow";
}

class SwapPackages final : public EffectPackageFactory {
public:
    const EffectSwapPackage* FindSwapPackage(InternedName system, InternedName package) override
    {
        asked.push_back(std::string(system.Text()) + "/" + package.Text());
        const auto found = packages.find(package.Text());
        return found != packages.end() ? &found->second : nullptr;
    }
    std::map<std::string, EffectSwapPackage> packages;
    std::vector<std::string> asked;
};

TEST_F(MeshSequenceTest, SwapPackagesHideAndSwapInNameOrder)
{
    EffectSwapEntry visor(InternedName("visor+glow"));
    EXPECT_EQ(visor.flags, uint32_t(EffectSwapEntry::kOverlayName));
    visor.SetMaterial(InternedName("visor_red"));
    visor.SetLighting(InternedName("visor_lit"));
    EXPECT_EQ(visor.flags, 0xBu) << "both replacements kept";

    SaveTrooper();
    SwapPackages packages;
    EffectSwapPackage& swap00 = packages.packages["swap00"];
    swap00.Entry(InternedName("steel")).SetMaterial(InternedName("rust"));
    swap00.Entry(InternedName("skin")).Hide();
    swap00.Entry(InternedName("armour")).SetMaterial(InternedName("plate"));
    swap00.Entry(InternedName("armour")).SetLighting(InternedName("shiny"));
    MeshSequence* sequence = Create("trooper");
    EXPECT_EQ(packages.asked, (std::vector<std::string>{"trooper/default", "trooper/swap00"}));
    CustomMaterial* custom = sequence->GetCustomMaterial(false);
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->swapCount, 2);
    EXPECT_EQ(custom->swapFrom[0]->name, InternedName("armour")) << "name order";
    EXPECT_EQ(custom->swapTo[1]->name, InternedName("rust"));
    ASSERT_NE(custom->hide, nullptr);
    EXPECT_EQ(custom->hide->count, 1);

    packages.packages["desert"].Entry(InternedName("steel")).SetMaterial(InternedName("sand"));
    sequence->SwapMaterial("skin", "tan", "kept");
    EXPECT_TRUE(sequence->SetSwapPackage(InternedName("desert"), nullptr));
    EXPECT_EQ(custom->swapCount, 1) << "the untagged swaps go first, tagged ones too with a null tag";
    EXPECT_EQ(custom->swapTo[0]->name, InternedName("sand"));
    EXPECT_FALSE(sequence->SetSwapPackage(InternedName("arctic"), nullptr));
    EXPECT_EQ(custom->swapTo[0]->name, InternedName("sand")) << "an unknown package changes nothing";
}

TEST(EffectPackageDefinitionTest, EffectLinesBindTheirThirdArgumentOnlyWhenItIsTheLast)
{
    EffectPackageDefinition definition(InternedName("jetpack"));
    const struct {
        std::vector<const char*> line;
        bool added;
        const char* bone;
    } lines[] = {{{"efp_effect", "thrust"}, false, nullptr},
                 {{"efp_effect", "thrust", "flame"}, true, "nobone"},
                 {{"efp_effect", "thrust", "flame", "nozzle"}, true, "nozzle"},
                 {{"efp_effect", "thrust", "flame", "nozzle", "extra"}, true, "nobone"}};
    for (const auto& line : lines) {
        const size_t before = definition.effects.size();
        EXPECT_EQ(definition.AddEffectLine(int(line.line.size()), line.line.data()), line.added);
        ASSERT_EQ(definition.effects.size(), before + (line.added ? 1 : 0));
        if (line.added) {
            EXPECT_EQ(definition.effects.back().effector, InternedName("flame"));
            EXPECT_EQ(definition.effects.back().bone, InternedName(line.bone)) << line.line.size();
        }
    }
    definition.BeginSwapPackage(InternedName("swap00")).Entry(InternedName("hull")).Hide();
    ASSERT_NE(definition.FindSwapPackage(InternedName("swap00")), nullptr);
    EXPECT_EQ(definition.FindSwapPackage(InternedName("swap01")), nullptr);
}

class FadingDecals final : public DecalFactory {
public:
    void ReleaseDecal(Decal* decal) override { released.push_back(decal); }
    void FadeOutDecal(Decal* decal, float value) override { faded.push_back({decal, value}); }
    std::vector<Decal*> released;
    std::vector<std::pair<Decal*, float>> faded;
};

TEST_F(MeshSequenceTest, DecalsSeeTheRecentDrawsAndTheRootSpace)
{
    SaveTrooper();
    FadingDecals decals;
    MeshSequence* sequence = Create("trooper");
    auto* first = reinterpret_cast<Decal*>(uintptr_t(0x10));
    auto* second = reinterpret_cast<Decal*>(uintptr_t(0x20));
    sequence->AddDecal(first);
    sequence->AddDecal(second);
    EXPECT_TRUE(sequence->RemoveDecal(first));
    EXPECT_FALSE(sequence->RemoveDecal(first));
    sequence->FadeOutDecals(0.5f);
    ASSERT_EQ(decals.faded.size(), 1u);
    EXPECT_EQ(decals.faded[0].first, second);

    sequence->SetPos(0, {10, 0, 0});
    sequence->SetRot(0, 0, 0, 4096);
    ++RenderCounters::frame;
    sequence->RenderMeshSequence(0.016f, {0, 0, 0});
    bool translucent = true;
    const struct {
        int framesLater;
        bool recent;
    } cases[] = {{0, true}, {2, true}, {3, false}};
    const int32_t drawn = RenderCounters::frame;
    for (const auto& c : cases) {
        RenderCounters::frame = drawn + c.framesLater;
        EXPECT_EQ(sequence->WasDrawnRecently(translucent), c.recent) << c.framesLater;
        EXPECT_FALSE(translucent);
    }
    // The model turned a quarter about z and moved to x = 10: the model point (1, 0, 0.5) is world
    // (10, 1, 0.5), and back.
    const Vector3d local = sequence->WorldToRoot({10, 1, 0.5f});
    EXPECT_NEAR(local.x, 1.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.5f, 1e-5f);

    factory.ReleaseMeshSequence(sequence);
    factory.FlushReleased();
    EXPECT_EQ(decals.released, std::vector<Decal*>{second}) << "the decals left go with the sequence";
}
