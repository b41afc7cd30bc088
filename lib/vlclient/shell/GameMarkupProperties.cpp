// The dynamic properties the client's own code reads from the shipped markup.
#include "vlclient/shell/GameMarkupProperties.h"

#include "ui/core/UILoader.h"

void DeclareGameMarkupProperties()
{
    static const char* const kNames[] = {
        // Pages: the UI controller and the HUD.
        "Popup", "RunEngine", "ShowCursor", "WantsInput", "Movable", "Resizable",
        // The HUD's colour, its messages' progress colours and the crosshair's colours.
        "Colorize", "ColorHack", "ColorHeal", "ColorRepair", "ColorRevive", "DefaultColor", "EnemyColor",
        "FriendlyColor", "RangeColor",
        // The overhead map's continents and the vehicle icons' seats.
        "ContinentId", "MountPointName",
        // The key-mapping tab's key boxes: the name of the key each stands for.
        "value"};
    for (const char* name : kNames)
        UILoader::DeclareProgramProperty(name);
}
