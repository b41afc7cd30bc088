// The vehicle classes the world tests share: a buggy and a hover vehicle on the shipped templates (a
// driver's seat, the wheels or pads), and a reshaped hover template for a test that needs the hull and pads
// at other heights.
#pragma once

#include "testkit/AdbWriter.h"

#include <fstream>
#include <string>
#include <vector>

namespace endtoend {

// A wheeled class on the physics template of its own name: a driver's seat, and each of its four wheels the
// template's joint modelPrefix<corner> turning the bone bonePrefix<corner>; then the test's own properties.
inline void DefineWheeledClass(testkit::AdbWriter& adb, const std::string& kind, const std::string& type,
                               const std::string& modelPrefix, const std::string& bonePrefix,
                               const std::vector<std::string>& properties)
{
    auto& vehicle = adb.Section(kind);
    vehicle.Line("add_resource " + kind)
        .Line("add_property " + kind + " type " + type)
        .Line("add_property " + kind + " usesphysics true")
        .Line("add_property " + kind + " physics " + kind)
        .Line("add_property " + kind + " maxforward 36")
        .Line("add_property " + kind + " mountpoint1_name driver")
        .Line("add_property " + kind + " mountpoint1_isdriver true");
    for (const std::string& property : properties)
        vehicle.Line("add_property " + kind + " " + property);
    const char* corners[] = {"fl", "fr", "rl", "rr"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        vehicle.Line("add_property " + kind + " wheel" + n + "_model " + modelPrefix + corners[i])
            .Line("add_property " + kind + " wheel" + n + "_bonename " + bonePrefix + corners[i]);
    }
}

// A ground vehicle on the shipped four-wheeled template, whose wheels are its axles.
inline void DefineBuggy(testkit::AdbWriter& adb, const std::string& kind,
                        const std::vector<std::string>& properties)
{
    DefineWheeledClass(adb, kind, "vehicle", "axle_", "wheel_", properties);
}

// A hover vehicle whose pads hang on springs from its hull, sinking half a unit in half a second for a rider.
inline void DefineHoverVehicle(testkit::AdbWriter& adb, const std::string& kind,
                               const std::vector<std::string>& extraProperties)
{
    std::vector<std::string> properties = {"maxspeed 36", "hover_animzoffset -0.5",
                                           "hover_animzoffsettime 0.5"};
    properties.insert(properties.end(), extraProperties.begin(), extraProperties.end());
    DefineWheeledClass(adb, kind, "hovervehicle", "mount_", "pad_", properties);
}

// Appends to the physics script at path the class's template again, reshaped: the hull's centre at hullZ, the
// pads' at padZ (both from the vehicle's origin), each pad on a spring. The script's later lines of a
// template already made replace its parts of the same names.
inline void AppendHoverTemplate(const std::string& path, const std::string& kind, float hullZ, float padZ)
{
    std::ofstream physics(path, std::ios::app);
    physics << "\nphys_model " << kind << "\n"
            << "phys_box root 800 2.0 3.6 0.8 0 0 " << hullZ << "\nphys_cookie hull\nphys_material metal\n";
    const char* corners[] = {"fl", "fr", "rl", "rr"};
    const float xs[] = {-0.9f, 0.9f, -0.9f, 0.9f};
    const float ys[] = {1.2f, 1.2f, -1.2f, -1.2f};
    for (int i = 0; i < 4; ++i)
        physics << "phys_sphere pad_" << corners[i] << " 20 0.4 " << xs[i] << " " << ys[i] << " " << padZ
                << "\n"
                << "phys_cookie dirt_pad_" << corners[i] << "\nphys_material metal\n";
    for (const char* corner : corners)
        physics << "phys_springwheel mount_" << corner << " root pad_" << corner << "\n";
}

} // namespace endtoend
