// The standard-issue armour classes and their bodies.
#include "vlengine/StandardIssueArmour.h"

#include "vlengine/SoldierFigureWriter.h"

// Builds the six armour names from three empires and two sexes, and derives from that one list
// both the class lines and the body mesh files, so the two sets of names can't drift apart.
std::vector<std::string> StandardIssueArmour::Names()
{
    std::vector<std::string> names;
    for (const char* empire : {"tr", "nc", "vs"})
        for (const char* sex : {"m", "f"})
            names.push_back(std::string(empire) + sex + "si");
    return names;
}

std::vector<std::string> StandardIssueArmour::ClassLines()
{
    std::vector<std::string> lines;
    for (const std::string& name : Names()) {
        lines.push_back("add_resource " + name);
        for (const char* property :
             {"armortype standard_issue_armor", "inventory_x_dim 9", "inventory_y_dim 6", "can_jump true"})
            lines.push_back("add_property " + name + " " + property);
    }
    return lines;
}

// Stops at the first body that fails, with the reason in error; the files written before it stay.
bool StandardIssueArmour::WriteFigures(Engine3d& engine, std::string& error)
{
    for (const std::string& name : Names())
        if (!SoldierFigureWriter::Write(engine, name, error))
            return false;
    return true;
}
