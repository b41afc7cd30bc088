// Building and saving a hand weapon's placeholder models.
#include "vlengine/WeaponFigureWriter.h"

#include "vlengine/BoxFigureWriter.h"
#include "vlengine/SoldierFigureWriter.h"

namespace {

// A point of the gun, given ahead along the barrel, to its left and up, in the model's own axes.
using Axes = Vector3d (*)(float forward, float side, float up);

// The gun lies along the model's -y, which is the way a soldier's body model faces, so that it points ahead
// in his right hand; the muzzle bone is turned a quarter turn about z so that its x axis, along which shots
// leave, points along the barrel too.
constexpr float kHalfRoot = 0.70710678f;

Vector3d BodyAhead(float forward, float side, float up)
{
    return {side, -forward, up};
}

// The first-person view faces +x with its left at +y: the gun points the way it looks, and the muzzle bone's
// own x axis lies along the barrel unturned.
Vector3d ViewAhead(float forward, float side, float up)
{
    return {forward, side, up};
}

// The gun is built around the plane through its grip and barrel, moved this far to its left: the model
// that lies on the ground has all of it on the left of its grip's bone, so that laid on its right side
// with that bone on the ground it rests on the ground, none of it below; in the soldier's hand it sits as
// far to the left. The first-person model stays centred on the view's hand.
bool WriteGun(Engine3d& engine, const std::string& name, const char* muzzleBone, Axes ahead, float left,
              const Quaternion& muzzleTurn, std::string& error)
{
    const float muzzleUp = WeaponFigureWriter::kMuzzleUp;
    const std::vector<BoxFigureWriter::Bone> bones = {
        {"weapon", -1, {0.0f, 0.0f, 0.0f}},
        {muzzleBone, 0, ahead(WeaponFigureWriter::kMuzzleForward, left, muzzleUp), muzzleTurn},
    };
    const auto box = [&](const char* part, const Vector3d& low, const Vector3d& high) {
        return BoxFigureWriter::Box{name + part, 0, ahead(low.x, low.y + left, low.z),
                                    ahead(high.x, high.y + left, high.z), WeaponFigureWriter::kColour};
    };
    const std::vector<BoxFigureWriter::Box> boxes = {
        box("_stock", {-0.3f, -0.03f, -0.08f}, {0.0f, 0.03f, 0.05f}),
        box("_body", {0.0f, -0.035f, -0.05f}, {0.35f, 0.035f, 0.08f}),
        box("_grip", {0.05f, -0.025f, -0.18f}, {0.12f, 0.025f, -0.05f}),
        box("_barrel", {0.35f, -0.015f, muzzleUp - 0.015f},
            {WeaponFigureWriter::kMuzzleForward, 0.015f, muzzleUp + 0.015f}),
    };
    return BoxFigureWriter::Write(engine, name, name, SoldierFigureWriter::kMaterial, bones, boxes, error);
}

} // namespace

bool WeaponFigureWriter::Write(Engine3d& engine, const std::string& name, std::string& error)
{
    return WriteGun(engine, name, kMuzzleBone, BodyAhead, kHalfWidth,
                    Quaternion{0.0f, 0.0f, -kHalfRoot, kHalfRoot}, error);
}

bool WeaponFigureWriter::WriteFirstPerson(Engine3d& engine, const std::string& name, std::string& error)
{
    return WriteGun(engine, kFirstPersonPrefix + name, kFirstPersonMuzzleBone, ViewAhead, 0.0f, Quaternion{},
                    error);
}
