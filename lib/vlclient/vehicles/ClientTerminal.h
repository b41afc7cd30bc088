// The client object of terminals and of the objects built on the terminal class without a class of their
// own (the resource silo among them): the glow that follows the facility's power and hack state, the silo's
// resupply glow and alert loop, and the terminal's catalogue with the lists its pane shows.
#pragma once

#include "vlclient/vehicles/CatalogueItem.h"
#include "vlclient/vehicles/ClientMapObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class Avatar;
class Building;
class ClientTerminalProperties;
class GameObjectEvent;

class ClientTerminal : public ClientMapObject {
public:
    using ItemList = std::vector<CatalogueItem*>;

    // The terminal's flag word.
    enum TerminalFlag : uint32_t {
        kFlagAmbientGlow = 0x1,
        kFlagResupplyGlow = 0x2,
        // The facility was hacked while the glow was on: the next refresh fades the glow in again.
        kFlagHackedDuringGlow = 0x4,
        kFlagAlertLoop = 0x8,
    };

    // The client object manager's maker of the class.
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    ClientTerminal(GameObject* generic, ClientGameObjectProperties* record);
    // Stops the alert loop and leaves the update set; the observations of the building and the user end
    // with the observer, and the rows the terminal made go with it.
    ~ClientTerminal() override;

    // The base reaction, then the parent building's power, hack and resource changes and the inactive flag.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The map object's; when it succeeds, the catalogue is built, its certifications resolved and its items
    // sorted by empire.
    bool Initialize() override;
    // The base's loops, then the silo's alert loop.
    void UpdateLoopingSounds() override;
    // While the alert loop plays, the silo stays in the update set.
    bool WantsUpdate() override;
    // The game's name for the silo's refuelling attribute: StartResupply or StopResupply.
    void SetTransferEffect(bool on) override;

    // A timed action (a hack) started on the terminal's mesh state, and the server's result of it.
    virtual void OnActivated(EngineHandle* meshState);
    // Removes every channel-9 surface effect from the mesh state.
    virtual void OnDeactivated(EngineHandle* meshState);
    // Fills availableItems, unavailableItems and shownItems for the user; the catalogue kinds do.
    virtual void Populate(ClientGameObject* user);
    // The object (the player's avatar) the lists are built for; null: none.
    virtual void SetUser(ClientGameObject* user);
    // The catalogue from the definition's sales list; each item's certification from its class; the
    // per-empire lists.
    virtual void BuildCatalogue();
    virtual void ResolveItemCertifications(ItemList& items);
    virtual void SortItemsByEmpire();
    virtual void SelectItemsForUser(ClientGameObject* user);
    // Each item available when the user's avatar holds its certification, greyed out when not.
    virtual void MarkAvailability(ClientGameObject* user, ItemList& items);
    virtual void ApplyTechPlantRule(ClientGameObject* user, ItemList& items);
    virtual void ApplyVehicleRule(ItemList& items);

    // Only for a resource silo: the resupply glow faded in or out over 1 s.
    void StartResupply();
    void StopResupply();
    // The ambient glow by the terminal's state and its building's power: faded in over 0.1 s, out over 0.5 s.
    void RefreshAmbient();

    // What the terminal panes read and set: the page (order terminal) or mode (certification and implant
    // terminals: non-zero leaves the lists empty) and the lists.
    int32_t GetPageOrMode() const { return m_pageOrMode; }
    void SetPageOrMode(int32_t pageOrMode) { m_pageOrMode = pageOrMode; }
    const ItemList& GetShownItems() const { return m_shownItems; }
    const ItemList& GetAvailableItems() const { return m_availableItems; }
    const ItemList& GetUnavailableItems() const { return m_unavailableItems; }
    ClientGameObject* GetUser() const { return m_user; }
    uint32_t GetTerminalFlags() const { return m_terminalFlags; }
    // The catalogue and the per-empire lists.
    const std::vector<std::unique_ptr<CatalogueItem>>& GetCatalogue() const { return m_catalogue; }
    const ItemList& GetItemsTR() const { return m_itemsTR; }
    const ItemList& GetItemsNC() const { return m_itemsNC; }
    const ItemList& GetItemsVS() const { return m_itemsVS; }

protected:
    const ClientTerminalProperties* GetTerminalDefinition() const;
    // Not destroyed when of a destructible kind.
    bool IsOperational() const;
    // The parent building; null outside one.
    Building* GetParentBuilding() const;
    // The generic avatar of a user object; null for none or another kind.
    static Avatar* AvatarOf(ClientGameObject* user);
    // The per-empire list of the user's empire (1 NC, 0 TR, any other VS).
    ItemList& ItemsForEmpireOf(ClientGameObject* user);
    // Empties availableItems, unavailableItems and shownItems and deletes the rows the terminal made for
    // them (headings, sub-rows, copies); the catalogue's items stay.
    void ClearLists();
    // A row that the lists hold and the terminal owns until the next ClearLists.
    CatalogueItem* MakeRow(const CatalogueItem& row);
    // shownItems: availableItems followed by unavailableItems.
    void ShowLists();
    // The user kept and observed for its deletion (event 22), which drops it; the catalogue kinds' SetUser.
    void ObserveUser(ClientGameObject* user);
    // Whether a definition's sound name names a sound (neither empty nor "null").
    static bool NamesSound(InternedName name);

    std::vector<std::unique_ptr<CatalogueItem>> m_catalogue;
    ItemList m_itemsNC;
    ItemList m_itemsTR;
    ItemList m_itemsVS;
    ItemList m_availableItems;
    ItemList m_unavailableItems;
    ItemList m_shownItems;
    ClientGameObject* m_user = nullptr;
    int32_t m_pageOrMode = 0;

private:
    // The building's events that concern the terminal's glow and the silo's alert.
    void OnBuildingEvent(const GameObjectEvent& event);
    void OnParentChanged(GameObject* newParent);
    // Sets the hacked-during-glow mark when the terminal works and its building is hacked, else refreshes.
    void MarkOrRefresh();
    void StopAlertLoop();
    void FadeKey(const char* key, bool fadeIn, float seconds);

    uint32_t m_terminalFlags = 0;
    uint32_t m_alertVoice = 0;
    // The building observed for events 151, 152 and 154.
    GameObject* m_observedBuilding = nullptr;
    // The user observed for its deletion.
    GameObject* m_observedUser = nullptr;
    // The heading rows, sub-rows and copies the lists hold.
    std::vector<std::unique_ptr<CatalogueItem>> m_madeRows;
};
