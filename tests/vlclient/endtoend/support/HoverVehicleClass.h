// The hover vehicle class the world tests share: its definition lines (a driver's seat, the sinking hull, the
// four pads over the shipped template's pad bodies), and a reshaped template for a test that needs the hull
// and pads at other heights.
#pragma once

#include "testkit/AdbWriter.h"

#include <fstream>
#include <string>
#include <vector>

namespace endtoend {

// The class named kind's section of the definitions, with the lines every hover test gives it and the extra
// lines of this test.
inline void DefineHoverVehicle(testkit::AdbWriter& adb, const std::string& kind,
                               const std::vector<std::string>& extraProperties)
{
    auto& hover = adb.Section(kind);
    hover.Line("add_resource " + kind)
        .Line("add_property " + kind + " type hovervehicle")
        .Line("add_property " + kind + " usesphysics true")
        .Line("add_property " + kind + " physics " + kind)
        .Line("add_property " + kind + " maxforward 36")
        .Line("add_property " + kind + " maxspeed 36")
        .Line("add_property " + kind + " hover_animzoffset -0.5")
        .Line("add_property " + kind + " hover_animzoffsettime 0.5")
        .Line("add_property " + kind + " mountpoint1_name driver")
        .Line("add_property " + kind + " mountpoint1_isdriver true");
    for (const std::string& property : extraProperties)
        hover.Line("add_property " + kind + " " + property);
    const char* corners[] = {"fl", "fr", "rl", "rr"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        hover.Line("add_property " + kind + " wheel" + n + "_model mount_" + corners[i])
            .Line("add_property " + kind + " wheel" + n + "_bonename pad_" + corners[i]);
    }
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
