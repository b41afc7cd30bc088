// The standard-issue armours of the training data: the classes a new character is shown in on the character
// creation page and the placeholder bodies he is drawn with there.
#pragma once

#include <string>
#include <vector>

class Engine3d;

class StandardIssueArmour {
public:
    // Named by empire and sex ("ncmsi"): the armour class names and the names of their body meshes.
    static std::vector<std::string> Names();
    // Their classes, as "add_resource" and "add_property" lines of the class list.
    static std::vector<std::string> ClassLines();
    // Writes one body mesh per armour ("ncmsi.msh") into the working directory; false, with the reason in
    // error, when one could not be made.
    static bool WriteFigures(Engine3d& engine, std::string& error);
};
