// Building and saving the soldier's placeholder body.
#include "vlengine/SoldierFigureWriter.h"

#include "vlengine/BoxFigureWriter.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

// A bone at its place on the standing figure (model space, z up, feet at 0), under its parent.
struct FigureBone {
    const char* name;
    int32_t parent;
    Vector3d at;
};

// The bones the body's parts ride on and the bones the soldier's code looks up: the head the separate head
// hangs by, the spine and limbs the armour pieces hang by, the toes the hip height is measured from and the
// footsteps bone the shield hangs by.
constexpr std::array<FigureBone, 21> kBones{{
    {"bip01", -1, {0, 0, 0.95f}},
    {"bip01_pelvis", 0, {0, 0, 0.95f}},
    {"bip01_spine", 1, {0, 0, 1.05f}},
    {"bip01_spine1", 2, {0, 0, 1.2f}},
    {"bip01_neck", 3, {0, 0, 1.4f}},
    {"bip01_head", 4, {0, 0, 1.45f}},
    {"bip01_l_thigh", 1, {0, 0.1f, 0.9f}},
    {"bip01_l_calf", 6, {0, 0.1f, 0.5f}},
    {"bip01_l_foot", 7, {0, 0.1f, 0.08f}},
    {"bip01_l_toe0", 8, {0.12f, 0.1f, 0}},
    {"bip01_r_thigh", 1, {0, -0.1f, 0.9f}},
    {"bip01_r_calf", 10, {0, -0.1f, 0.5f}},
    {"bip01_r_foot", 11, {0, -0.1f, 0.08f}},
    {"bip01_r_toe0", 12, {0.12f, -0.1f, 0}},
    {"bip01_l_upperarm", 4, {0, 0.22f, 1.38f}},
    {"bip01_l_forearm", 14, {0, 0.23f, 1.1f}},
    {"bip01_l_hand", 15, {0, 0.23f, 0.82f}},
    {"bip01_r_upperarm", 4, {0, -0.22f, 1.38f}},
    {"bip01_r_forearm", 17, {0, -0.23f, 1.1f}},
    {"bip01_r_hand", 18, {0, -0.23f, 0.82f}},
    {"bip01_footsteps", 0, {0, 0, 0}},
}};

// One box of the figure (model space, as it stands in the skeleton's reference pose) and its bone.
struct FigurePart {
    const char* mesh;
    int32_t bone;
    Vector3d low;
    Vector3d high;
    uint32_t colour;
};

constexpr uint32_t kUniform = SoldierFigureWriter::kUniformColour;
constexpr uint32_t kSkin = SoldierFigureWriter::kSkinColour;
constexpr uint32_t kBoot = SoldierFigureWriter::kBootColour;

constexpr std::array<FigurePart, 13> kParts{{
    {"soldier_pelvis", 1, {-0.12f, -0.16f, 0.82f}, {0.12f, 0.16f, 1.0f}, kUniform},
    {"soldier_torso", 3, {-0.13f, -0.18f, 1.0f}, {0.13f, 0.18f, 1.4f}, kUniform},
    {"soldier_l_thigh", 6, {-0.08f, 0.03f, 0.5f}, {0.08f, 0.17f, 0.88f}, kUniform},
    {"soldier_l_calf", 7, {-0.07f, 0.04f, 0.08f}, {0.07f, 0.16f, 0.5f}, kUniform},
    {"soldier_l_boot", 8, {-0.08f, 0.04f, 0}, {0.17f, 0.16f, 0.08f}, kBoot},
    {"soldier_r_thigh", 10, {-0.08f, -0.17f, 0.5f}, {0.08f, -0.03f, 0.88f}, kUniform},
    {"soldier_r_calf", 11, {-0.07f, -0.16f, 0.08f}, {0.07f, -0.04f, 0.5f}, kUniform},
    {"soldier_r_boot", 12, {-0.08f, -0.16f, 0}, {0.17f, -0.04f, 0.08f}, kBoot},
    {"soldier_l_upperarm", 14, {-0.06f, 0.18f, 1.1f}, {0.06f, 0.28f, 1.4f}, kUniform},
    {"soldier_l_forearm", 15, {-0.05f, 0.19f, 0.82f}, {0.05f, 0.27f, 1.1f}, kUniform},
    {"soldier_r_upperarm", 17, {-0.06f, -0.28f, 1.1f}, {0.06f, -0.18f, 1.4f}, kUniform},
    {"soldier_r_forearm", 18, {-0.05f, -0.27f, 0.82f}, {0.05f, -0.19f, 1.1f}, kUniform},
    {"soldier_hands", 16, {-0.05f, 0.19f, 0.72f}, {0.05f, 0.27f, 0.82f}, kSkin},
}};

// The head, drawn by a mesh of its own that hangs from the body's head bone (index 5).
constexpr FigurePart kHead{"soldier_head", 0, {-0.1f, -0.09f, 1.41f}, {0.1f, 0.09f, SoldierFigureWriter::kHeight},
                           kSkin};
constexpr size_t kHeadBoneIndex = 5;
static_assert(std::string_view(kBones[kHeadBoneIndex].name) == "bip01_head");
// The head columns of the character creation's grids, which name the head meshes.
constexpr const char* kHeadLetters = "abcde";

// The tables lay the figure out facing +x with his left at +y; a body model faces -y with his left at +x.
Vector3d Turned(const Vector3d& at)
{
    return {at.y, -at.x, at.z};
}

} // namespace

bool SoldierFigureWriter::Write(Engine3d& engine, const std::string& name, std::string& error)
{
    std::vector<BoxFigureWriter::Bone> bones;
    for (const FigureBone& bone : kBones)
        bones.push_back({bone.name, bone.parent, Turned(bone.at)});
    std::vector<BoxFigureWriter::Box> boxes;
    for (const FigurePart& part : kParts)
        boxes.push_back({part.mesh, part.bone, Turned(part.low), Turned(part.high), part.colour});
    return BoxFigureWriter::Write(engine, name, kSkeletonName, kMaterial, bones, boxes, error);
}

std::vector<std::string> SoldierFigureWriter::HeadNames()
{
    std::vector<std::string> names;
    for (const char letter : std::string(kHeadLetters)) {
        for (const char* empire : {"tr", "nc", "vs"})
            for (const char* sex : {"m", "f"})
                names.push_back(std::string(empire) + "lite_" + sex + "_head_" + letter);
        for (const char* sex : {"male", "female"})
            names.push_back(std::string(sex) + "_head_" + letter);
    }
    return names;
}

bool SoldierFigureWriter::WriteHead(Engine3d& engine, const std::string& name, std::string& error)
{
    // The box stands where the body's head bone holds it, measured from that bone.
    const Vector3d neck = kBones[kHeadBoneIndex].at;
    const std::vector<BoxFigureWriter::Bone> bones = {{kHeadBone, -1, {0.0f, 0.0f, 0.0f}}};
    const std::vector<BoxFigureWriter::Box> boxes = {
        {kHead.mesh, 0, Turned(kHead.low - neck), Turned(kHead.high - neck), kHead.colour}};
    return BoxFigureWriter::Write(engine, name, name, kMaterial, bones, boxes, error);
}

bool SoldierFigureWriter::WriteArms(Engine3d& engine, std::string& error)
{
    // The right hand a little ahead of the eye, to its right and below it, where a gun held at the shoulder
    // has its grip; the left hand under the barrel's front.
    const float eye = kArmsDrop;
    const Vector3d hand{0.6f, -0.2f, eye - 0.25f};
    const std::vector<BoxFigureWriter::Bone> bones = {{"bip01", -1, {0.0f, 0.0f, 0.0f}},
                                                      {kRightHandBone, 0, hand}};
    const auto box = [&](const char* part, const Vector3d& low, const Vector3d& high, uint32_t colour) {
        return BoxFigureWriter::Box{std::string(kArmsName) + part, 0, hand + low, hand + high, colour};
    };
    const std::vector<BoxFigureWriter::Box> boxes = {
        box("_r_forearm", {-0.38f, -0.04f, -0.12f}, {-0.04f, 0.04f, -0.04f}, kSleeveColour),
        box("_r_hand", {-0.05f, -0.04f, -0.13f}, {0.05f, 0.04f, -0.02f}, kSkinColour),
        box("_l_forearm", {-0.2f, 0.0f, -0.16f}, {0.22f, 0.08f, -0.1f}, kSleeveColour),
        box("_l_hand", {0.22f, -0.04f, -0.12f}, {0.32f, 0.04f, -0.05f}, kSkinColour),
    };
    return BoxFigureWriter::Write(engine, kArmsName, kArmsName, kMaterial, bones, boxes, error);
}
