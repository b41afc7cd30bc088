// The character creation page: the name typed under the name rules, sex, head and voice (with a sample of
// it), the preview avatar turning in its view, and the creation request with the server's answer.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "platform/audio/SoundLibrary.h"
#include "utils/UIString.h"
#include "vlclient/frontend/CharacterViewControls.h"
#include "vlclient/frontend/CreateCharacterUI.h"
#include "vlclient/frontend/FrontEndPage.h"

#include <cstdint>

class Audio;
class Avatar;
class ClientGameObject;
class GameObject;
class GameObjectView;
class UIButton;
class UICheckbox;
class UIGrid;
class UIImage;
class UIPage;
class UITextbox;
class UIWidget;

class CreateCharacterUIPage final : public CreateCharacterUI, public FrontEndPage, public GameObjectObserver {
public:
    static constexpr int kVoiceCount = 5;

    // The voice samples play through the audio service given, or the process's one when none is.
    explicit CreateCharacterUIPage(Audio* audio = nullptr) : m_audio(audio) {}
    ~CreateCharacterUIPage() override;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    void Update(uint32_t milliseconds) override;

    // CreateCharacterUI.
    void OnActionResult(bool success, int32_t code) override;
    void SetEmpire(int32_t empire) override;

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void OnGridSelectionChanged(UIWidget* widget) override;
    void OnTextboxChanged(UIWidget* widget) override;

    // GameObjectObserver: event 22 of the preview avatar.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    int32_t GetEmpire() const { return m_empire; }
    int32_t GetGender() const { return m_gender; }
    int32_t GetHead() const { return m_head; }
    int32_t GetVoice() const { return m_voice; }
    bool IsRequestPending() const { return m_requestPending; }
    ClientGameObject* GetPreviewAvatar() const { return m_previewAvatar; }

private:
    void SetGender(int32_t gender);
    void ChooseVoice(int index);
    void RefreshVoiceButtons();
    void RefreshNextButton();
    void SelectFirstHead();
    void UpdateModel();
    void SubmitRequest();
    // Lets go of the preview avatar; with remove set it is also taken out of the game.
    void ForgetPreview(bool remove);
    Audio* GetAudio() const;

    Audio* m_audio = nullptr;
    BarButtons m_bar;
    // The widget at the view's path (registered whatever it is) and the view it is, when it is one.
    UIWidget* m_viewWidget = nullptr;
    GameObjectView* m_characterView = nullptr;
    CharacterViewControls m_viewControls;
    UIImage* m_empireBackgrounds[3] = {};
    UITextbox* m_nameBox = nullptr;
    UIString m_acceptedName;
    UICheckbox* m_maleBox = nullptr;
    UICheckbox* m_femaleBox = nullptr;
    UIGrid* m_headGrid = nullptr;
    UICheckbox* m_voiceBoxes[kVoiceCount] = {};
    UIButton* m_voiceButtons[kVoiceCount] = {};
    ClientGameObject* m_previewAvatar = nullptr;
    GameObject* m_previewObject = nullptr;
    int32_t m_empire = -1;
    int32_t m_gender = 0;
    int32_t m_head = 1;
    int32_t m_voice = 1;
    bool m_requestPending = false;
    // The server accepted the character: the wait dialog stays until the list replaces this page.
    bool m_awaitingList = false;
    bool m_promptShown = true;
    char16_t m_lastTypedChar = 0;
    int32_t m_sampleKind = 0;
    platform::QuickHandle m_sampleHandle = 0;
};
