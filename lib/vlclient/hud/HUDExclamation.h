// The context help popup: opens when the player comes near an object of a new kind, types its help text
// letter by letter, credits the player with the object's experience event and closes after a hold time.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "utils/EventScheduler.h"
#include "utils/InternedName.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class EventScheduler;
class GameObject;
class GameObjectManager;
class UIButton;
class UIText;

// Callers close it (with the credit performed), optionally give a credit, set the text and the hold time,
// then show it. Event 0 of the scheduler closes it, event 1 types the next character.
class HUDExclamation : public HUDWindow, public GameObjectObserver, public EventOwner {
public:
    static constexpr int32_t kCloseEvent = 0;
    static constexpr int32_t kTypeEvent = 1;

    HUDExclamation();
    ~HUDExclamation() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    // The help text of the string-table key: shown at once without a typing speed, else typed. The key "null"
    // (or none) is no text: the popup then hides when shown.
    void SetHelpText(const char* key);
    // The pending experience credit of the avatar for the object (guids).
    void Credit(uint16_t object, uint16_t avatar);
    // Performs a pending credit; hides the window when asked.
    virtual void Close(bool hide);
    // How long the popup stays once shown, and its typing speed in characters per second (0: all at once).
    void SetHoldMs(int32_t holdMs) { mHoldMs = holdMs; }
    int32_t GetHoldMs() const { return mHoldMs; }
    void SetTypeSpeed(int32_t charactersPerSecond) { mTypeSpeed = charactersPerSecond; }
    int32_t GetTypedCount() const { return mTypedCount; }
    bool HasPendingCredit() const { return mCreditObject != 0 || mCreditAvatar != 0; }
    // The object of the pending credit (0 for none).
    uint16_t GetCreditObject() const { return mCreditObject; }

protected:
    // The game's scheduler and object manager, the controlled object, and whether the typed text follows its
    // end.
    virtual EventScheduler* GameScheduler();
    virtual GameObjectManager* GetObjectManager();
    virtual GameObject* GetControlledObject();
    virtual bool FollowsTypedText();

    int32_t mHoldMs = 0;

private:
    void PerformCredit();
    void ObserveObjects();
    void StopObserving();
    void CancelEvents();
    void ForgetWidgets();

    UIPage* mHelpPage = nullptr;
    UIButton* mCancelButton = nullptr;
    UIButton* mHelpButton = nullptr;
    UIText* mHelpText = nullptr;
    uint16_t mCreditObject = 0;
    uint16_t mCreditAvatar = 0;
    ScheduledEvent* mCloseEvent = nullptr;
    ScheduledEvent* mTypeEvent = nullptr;
    int32_t mTypedCount = 0;
    int32_t mTypeSpeed = 0;
    InternedName mHelpTextNarrow{"null"};
    // What is observed: event 0 of every object, event 13 of that object.
    bool mObservingAll = false;
    GameObject* mObserved = nullptr;
};
