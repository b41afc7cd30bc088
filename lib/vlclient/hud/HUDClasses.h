// The classes the HUD makes its windows and panes of: one maker per window, filled in by the program.
#pragma once

#include <functional>
#include <memory>

class GameObject;
class HUD;
class HUDActiveItems;
class HUDAddSoulMark;
class HUDAlarm;
class HUDCSManagement;
class HUDCharacterPane;
class HUDChat;
class HUDDamageDirection;
class HUDDragAndDropManager;
class HUDEscapeMenu;
class HUDExclamation;
class HUDGriefIndicator;
class HUDIndicatorDisplay;
class HUDMinimizeBar;
class HUDObjectPane;
class HUDOutfitCreationPane;
class HUDOutfitInvitation;
class HUDOutfitPane;
class HUDOverheadMap;
class HUDPlayerInterfaceMenu;
class HUDPlayerPane;
class HUDRadar;
class HUDRankPopup;
class HUDRespawnMenu;
class HUDShortcutPage;
class HUDSoulMarkPane;
class HUDSquadInvitation;
class HUDSoldierStatus;
class HUDSquadList;
class HUDStatusIcon;
class HUDVehicleIcons;
class HUDVoiceInvitation;
class HUDVoiceMacro;
class HUDWindow;
class HUDTrade;
class PerformancePane;

// A window whose maker is empty is not made: its member stays null and every HUD operation that needs it
// does nothing (tests make HUDs of a few windows). The program's HUD has every maker (FirstMissing). Makers
// are given the HUD they work for.
struct HUDClasses {
    template <class T> using Maker = std::function<std::unique_ptr<T>(HUD&)>;
    // A pane opened on an object.
    using PaneMaker = std::function<std::unique_ptr<HUDObjectPane>(HUD&, GameObject* object)>;

    // The HUD's own objects, in the order it makes them.
    Maker<HUDMinimizeBar> minimizeBar;
    Maker<HUDRadar> radar;
    Maker<HUDCharacterPane> characterPane;
    Maker<HUDWindow> statisticsPane;
    Maker<HUDOutfitPane> outfitPane;
    Maker<HUDOutfitCreationPane> outfitCreationPane;
    Maker<HUDWindow> outfitListPane;
    Maker<HUDPlayerPane> playerPane;
    Maker<HUDSoldierStatus> soldierStatus;
    Maker<HUDChat> chat;
    Maker<HUDVoiceMacro> voiceMacro;
    Maker<HUDOverheadMap> overheadMap;
    Maker<HUDShortcutPage> shortcuts;
    Maker<HUDWindow> soldierManagement;
    Maker<HUDPlayerInterfaceMenu> playerInterfaceMenu;
    Maker<HUDEscapeMenu> escapeMenu;
    Maker<HUDWindow> bugReport;
    Maker<HUDCSManagement> csManagement;
    Maker<HUDWindow> csNewRequest;
    Maker<HUDAlarm> alarm;
    Maker<HUDSoulMarkPane> soulMark;
    Maker<HUDAddSoulMark> addSoulMark;
    Maker<HUDRespawnMenu> respawnMenu;
    Maker<HUDIndicatorDisplay> indicatorDisplay;
    Maker<HUDActiveItems> activeItems;
    Maker<HUDVehicleIcons> vehicleIcons;
    Maker<HUDOutfitInvitation> outfitInvitation;
    Maker<HUDSquadInvitation> squadInvitation;
    Maker<HUDVoiceInvitation> voiceInvitation;
    Maker<HUDSquadList> squadList;
    Maker<HUDWindow> friends;
    Maker<HUDExclamation> exclamation;
    Maker<HUDWindow> griefWarningDialog;
    Maker<HUDWindow> trainingZone;
    Maker<PerformancePane> performance;
    Maker<HUDDragAndDropManager> dragAndDrop;
    Maker<HUDWindow> avatarOxygen;
    Maker<HUDWindow> vehicleOxygen;
    Maker<HUDDamageDirection> damageDirection;
    Maker<HUDRankPopup> rankPopup;
    Maker<HUDStatusIcon> radarIcon;
    Maker<HUDStatusIcon> mosquitoIcon;
    Maker<HUDStatusIcon> crouchIcon;
    Maker<HUDGriefIndicator> griefIndicator;

    // The panes by what they are opened on: the player's inventory; a corpse; the order, vehicle,
    // implant and certification terminals; any other object with an inventory grid; the trade with another
    // player (made with the player's object too); a player's vehicle access.
    PaneMaker inventory;
    PaneMaker corpse;
    PaneMaker equipment;
    PaneMaker vehicleTerminal;
    PaneMaker implant;
    PaneMaker certification;
    PaneMaker trunk;
    std::function<std::unique_ptr<HUDTrade>(HUD&, GameObject* player, GameObject* other)> trade;
    PaneMaker vehicleAccess;

    // The name of the first maker left empty, in the order above; null when every one is given.
    const char* FirstMissing() const
    {
        const struct {
            const char* name;
            bool given;
        } makers[] = {
            {"minimizeBar", static_cast<bool>(minimizeBar)},
            {"radar", static_cast<bool>(radar)},
            {"characterPane", static_cast<bool>(characterPane)},
            {"statisticsPane", static_cast<bool>(statisticsPane)},
            {"outfitPane", static_cast<bool>(outfitPane)},
            {"outfitCreationPane", static_cast<bool>(outfitCreationPane)},
            {"outfitListPane", static_cast<bool>(outfitListPane)},
            {"playerPane", static_cast<bool>(playerPane)},
            {"soldierStatus", static_cast<bool>(soldierStatus)},
            {"chat", static_cast<bool>(chat)},
            {"voiceMacro", static_cast<bool>(voiceMacro)},
            {"overheadMap", static_cast<bool>(overheadMap)},
            {"shortcuts", static_cast<bool>(shortcuts)},
            {"soldierManagement", static_cast<bool>(soldierManagement)},
            {"playerInterfaceMenu", static_cast<bool>(playerInterfaceMenu)},
            {"escapeMenu", static_cast<bool>(escapeMenu)},
            {"bugReport", static_cast<bool>(bugReport)},
            {"csManagement", static_cast<bool>(csManagement)},
            {"csNewRequest", static_cast<bool>(csNewRequest)},
            {"alarm", static_cast<bool>(alarm)},
            {"soulMark", static_cast<bool>(soulMark)},
            {"addSoulMark", static_cast<bool>(addSoulMark)},
            {"respawnMenu", static_cast<bool>(respawnMenu)},
            {"indicatorDisplay", static_cast<bool>(indicatorDisplay)},
            {"activeItems", static_cast<bool>(activeItems)},
            {"vehicleIcons", static_cast<bool>(vehicleIcons)},
            {"outfitInvitation", static_cast<bool>(outfitInvitation)},
            {"squadInvitation", static_cast<bool>(squadInvitation)},
            {"voiceInvitation", static_cast<bool>(voiceInvitation)},
            {"squadList", static_cast<bool>(squadList)},
            {"friends", static_cast<bool>(friends)},
            {"exclamation", static_cast<bool>(exclamation)},
            {"griefWarningDialog", static_cast<bool>(griefWarningDialog)},
            {"trainingZone", static_cast<bool>(trainingZone)},
            {"performance", static_cast<bool>(performance)},
            {"dragAndDrop", static_cast<bool>(dragAndDrop)},
            {"avatarOxygen", static_cast<bool>(avatarOxygen)},
            {"vehicleOxygen", static_cast<bool>(vehicleOxygen)},
            {"damageDirection", static_cast<bool>(damageDirection)},
            {"rankPopup", static_cast<bool>(rankPopup)},
            {"radarIcon", static_cast<bool>(radarIcon)},
            {"mosquitoIcon", static_cast<bool>(mosquitoIcon)},
            {"crouchIcon", static_cast<bool>(crouchIcon)},
            {"griefIndicator", static_cast<bool>(griefIndicator)},
            {"inventory", static_cast<bool>(inventory)},
            {"corpse", static_cast<bool>(corpse)},
            {"equipment", static_cast<bool>(equipment)},
            {"vehicleTerminal", static_cast<bool>(vehicleTerminal)},
            {"implant", static_cast<bool>(implant)},
            {"certification", static_cast<bool>(certification)},
            {"trunk", static_cast<bool>(trunk)},
            {"trade", static_cast<bool>(trade)},
            {"vehicleAccess", static_cast<bool>(vehicleAccess)},
        };
        for (const auto& maker : makers)
            if (!maker.given)
                return maker.name;
        return nullptr;
    }
};
