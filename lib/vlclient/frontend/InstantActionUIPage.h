// The instant-action page: a newcomer's way into the world, at a hot spot of the fighting or at its
// empire's sanctuary, with the character shown in a 3D view over its empire's background.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "vlclient/frontend/CharacterViewControls.h"
#include "vlclient/frontend/InstantActionUI.h"

#include <cstdint>
#include <string_view>

class GameObjectView;
class UIButton;
class UICheckbox;
class UIImage;
class UIPage;
class UIText;
class UIWidget;

class InstantActionUIPage final : public InstantActionUI, public UIEventCallback {
public:
    InstantActionUIPage() = default;
    ~InstantActionUIPage() override;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    void Update(uint32_t milliseconds) override;

    // InstantActionUI.
    void SetCharacterId(int32_t characterId) override { m_characterId = characterId; }
    int32_t GetCharacterId() const override { return m_characterId; }
    void SetCharacter(ClientGameObject* character) override { m_character = character; }

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;

    // True: the next entry goes to a hot spot; false: to the sanctuary.
    bool IsInstantAction() const { return m_instantAction; }
    GameObjectView* GetCharacterView() const { return m_characterView; }

private:
    void Reset();
    void ChooseInstantAction(bool active);
    void ChooseSanctuary(bool active);
    void ShowDescription(std::string_view key);
    void Enter();
    void EnableChoosing(bool enabled);
    template <class Visit> void ForEachRegistered(Visit visit);

    ClientGameObject* m_character = nullptr;
    UIPage* m_page = nullptr;
    UIButton* m_nextButton = nullptr;
    UIButton* m_closeButton = nullptr;
    UIButton* m_helpButton = nullptr;
    UIButton* m_backButton = nullptr;
    UIButton* m_optionsButton = nullptr;
    UICheckbox* m_sanctuaryChoice = nullptr;
    UICheckbox* m_instantActionChoice = nullptr;
    UIImage* m_sanctuaryImage = nullptr;
    UIImage* m_instantActionImage = nullptr;
    UIText* m_descriptionText = nullptr;
    // Whatever "CharacterView.3DCharacterView" is (registered on); the view when it is one.
    UIWidget* m_viewWidget = nullptr;
    GameObjectView* m_characterView = nullptr;
    UIButton* m_characterHeading = nullptr;
    CharacterViewControls m_viewControls;
    // The map image, then the empire background Reset chose (registered on while chosen).
    UIImage* m_empireBackground = nullptr;
    bool m_backgroundRegistered = false;
    int32_t m_characterId = 0;
    bool m_instantAction = false;
};
