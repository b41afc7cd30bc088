// Building and saving a hand weapon's placeholder model.
#include "vlengine/WeaponFigureWriter.h"

#include "vlengine/BoxFigureWriter.h"
#include "vlengine/SoldierFigureWriter.h"

namespace {

// The gun lies along the model's -y, which is the way a soldier's body model faces, so that it points ahead
// in his right hand; the muzzle bone is turned a quarter turn about z so that its x axis, along which shots
// leave, points along the barrel too.
constexpr float kHalfRoot = 0.70710678f;

Vector3d Ahead(float forward, float side, float up)
{
    return {side, -forward, up};
}

} // namespace

bool WeaponFigureWriter::Write(Engine3d& engine, const std::string& name, std::string& error)
{
    const std::vector<BoxFigureWriter::Bone> bones = {
        {"weapon", -1, {0.0f, 0.0f, 0.0f}},
        {kMuzzleBone, 0, Ahead(kMuzzleForward, 0.0f, kMuzzleUp),
         Quaternion{0.0f, 0.0f, -kHalfRoot, kHalfRoot}},
    };
    const auto box = [&](const char* part, const Vector3d& low, const Vector3d& high) {
        return BoxFigureWriter::Box{name + part, 0, Ahead(low.x, low.y, low.z), Ahead(high.x, high.y, high.z),
                                    kColour};
    };
    const std::vector<BoxFigureWriter::Box> boxes = {
        box("_stock", {-0.3f, -0.03f, -0.08f}, {0.0f, 0.03f, 0.05f}),
        box("_body", {0.0f, -0.035f, -0.05f}, {0.35f, 0.035f, 0.08f}),
        box("_grip", {0.05f, -0.025f, -0.18f}, {0.12f, 0.025f, -0.05f}),
        box("_barrel", {0.35f, -0.015f, kMuzzleUp - 0.015f}, {kMuzzleForward, 0.015f, kMuzzleUp + 0.015f}),
    };
    return BoxFigureWriter::Write(engine, name, name, SoldierFigureWriter::kMaterial, bones, boxes, error);
}
