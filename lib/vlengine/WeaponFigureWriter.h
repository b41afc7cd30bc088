// A hand weapon's placeholder model: a grey gun of boxes, pointing the way a soldier's body model faces, with
// a bone at the barrel's tip where its shots leave, saved as the weapon's mesh file.
#pragma once

#include <cstdint>
#include <string>

class Engine3d;

class WeaponFigureWriter {
public:
    // The muzzle bone's name (the client fire modes' "muzzle" key names it) and its place, the barrel's tip:
    // this far along the barrel from the grip's bone, and this far above it.
    static constexpr const char* kMuzzleBone = "muzzle";
    static constexpr float kMuzzleForward = 0.75f;
    static constexpr float kMuzzleUp = 0.05f;
    static constexpr uint32_t kColour = 0xFF505858;

    // Writes "<name>.msh" into the working directory; false, with the reason in error, when it could not.
    static bool Write(Engine3d& engine, const std::string& name, std::string& error);
};
