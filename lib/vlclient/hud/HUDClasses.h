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
// does nothing. Makers are given the HUD they work for.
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
};
