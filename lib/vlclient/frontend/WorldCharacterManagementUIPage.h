// The character list page: four character slots filled from the world server's records, the selected
// character's zone picture, entering, deleting, the empire incentives and the per-account character file.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UIEventCallback.h"
#include "vlclient/frontend/CharacterViewControls.h"
#include "vlclient/frontend/EmpireIncentiveDisplay.h"
#include "vlclient/frontend/WorldCharacterManagementUI.h"

#include <cstdint>
#include <string>

class ClientGameObject;
class GameObjectView;
class UIButton;
class UIImage;
class UIPage;
class UIText;
class UIWidget;
class ZoneTable;

class WorldCharacterManagementUIPage final : public WorldCharacterManagementUI,
                                             public UIEventCallback,
                                             public GameObjectObserver {
public:
    static constexpr int kSlotCount = 4;

    WorldCharacterManagementUIPage() = default;
    ~WorldCharacterManagementUIPage() override;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    void Update(uint32_t milliseconds) override;

    // WorldCharacterManagementUI.
    void ClearAllSlots() override;
    void OnCharacterInfo(int32_t characterId, int32_t guid, int32_t zoneId) override;
    bool SelectCharacterByName(const UIString& name) override;
    void OnActionResult(bool success, int32_t code) override;

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    // GameObjectObserver.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The zone names shown as the continent; none shows no continent for a zone outside training.
    void SetZoneTable(ZoneTable* zones) { m_zones = zones; }
    // The empire of the last record, or the one chosen for a new account.
    int32_t GetAccountEmpire() const { return m_accountEmpire; }
    void SetAccountEmpire(int32_t empire) override { m_accountEmpire = empire; }
    int32_t GetSelectedSlot() const { return m_selectedSlot; }
    // Slot lines written by the last export of the character file.
    int32_t GetCharacterCount() const override { return m_characterCount; }
    const EmpireIncentiveDisplay& GetIncentives() const { return m_incentives; }
    GameObjectView* GetCharacterView() const { return m_characterView; }

    // Rewrites "characters_<account>.txt" in the working directory, the account being the name the login
    // reply carried (kept by the world client); enteredId marks the entered character.
    void ExportCharacterList(int32_t enteredId);

private:
    struct Slot {
        UIButton* button = nullptr;
        UIText* battle = nullptr;
        UIText* command = nullptr;
        UIText* continent = nullptr;
    };

    void ClearSlot(int slot);
    void ResetButtons();
    void RefreshSlotStyles();
    void ShowSelectedCharacter();
    // The client object of a slot's "CharacterGuid" when its game object is an avatar, else null.
    ClientGameObject* SlotAvatar(int slot) const;
    void ShowInView(ClientGameObject* object);
    void EnterWorld();
    void PressSlot(int slot);
    void UpdateIncentives();
    int FirstFilledSlot() const;
    int SlotOf(UIWidget* widget) const;
    int32_t SlotCharacterId(int slot) const;
    UIImage* EmpireBackground(int32_t empire) const;
    void ForgetConfirmButtons();
    template <class Visit> void ForEachRegistered(Visit visit);

    int32_t m_accountEmpire = -1;
    UIPage* m_page = nullptr;
    int32_t m_selectedSlot = -1;
    int32_t m_characterCount = 0;
    bool m_deletePending = false;
    // The enter request went out; cleared when the page shows again or the list is refilled.
    bool m_entering = false;
    bool m_observing = false;
    Slot m_slots[kSlotCount];
    UIButton* m_deleteButton = nullptr;
    UIButton* m_nextButton = nullptr;
    UIButton* m_closeButton = nullptr;
    UIButton* m_helpButton = nullptr;
    UIButton* m_backButton = nullptr;
    UIButton* m_optionsButton = nullptr;
    UIButton* m_confirmOkButton = nullptr;
    UIButton* m_confirmCancelButton = nullptr;
    // Whatever "CharacterView.3DCharacterView" is (registered on); the view when it is one.
    UIWidget* m_viewWidget = nullptr;
    GameObjectView* m_characterView = nullptr;
    CharacterViewControls m_viewControls;
    UIImage* m_zoneImage = nullptr;
    bool m_zoneImageRegistered = false;
    EmpireIncentiveDisplay m_incentives;
    ZoneTable* m_zones = nullptr;
};
