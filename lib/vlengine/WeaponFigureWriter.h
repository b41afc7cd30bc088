// A hand weapon's placeholder models: a grey gun of boxes with a bone at the barrel's tip where its shots
// leave, saved as the weapon's mesh file (pointing the way a soldier's body model faces) and as its
// first-person model (pointing the way the first-person view faces, held at its grip).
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
    // Half the gun's width across its widest box, the body.
    static constexpr float kHalfWidth = 0.035f;
    // The first-person model is named after the weapon with this prefix, and its muzzle bone by the name the
    // first-person view looks up; the grip's bone is the model's root, which the view hangs in the arms'
    // right hand.
    static constexpr const char* kFirstPersonPrefix = "fp_";
    static constexpr const char* kFirstPersonMuzzleBone = "muzzlea";

    // Writes "<name>.msh" into the working directory; false, with the reason in error, when it could not.
    static bool Write(Engine3d& engine, const std::string& name, std::string& error);
    // Writes the first-person model "fp_<name>.msh" into the working directory: the same gun along +x, the
    // view's ahead, its muzzle bone unturned so that shots leave along the barrel. False, with the reason in
    // error, when it could not.
    static bool WriteFirstPerson(Engine3d& engine, const std::string& name, std::string& error);
};
