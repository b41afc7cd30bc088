// The context help popup.
#include "vlclient/hud/HUDExclamation.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

#include <cstring>
#include <string>

namespace {

// The controlled object is watched until it dies or goes: a deleted object would leave the popup holding it.
constexpr int32_t kControlledObjectEvents[] = {kEventObjectDestroyed, kEventObjectDeleted};

} // namespace

HUDExclamation::HUDExclamation() = default;

// Virtual calls made from a destructor reach this class's own GetObjectManager, not an override in
// a derived class.
HUDExclamation::~HUDExclamation()
{
    CancelAll();
    StopObserving();
    ForgetWidgets();
}

bool HUDExclamation::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    if (page == nullptr)
        return true;
    mHelpPage = page;
    mCancelButton = static_cast<UIButton*>(page->GetObjectFromPath("CancelButton", UITypeButton));
    mHelpButton = static_cast<UIButton*>(page->GetObjectFromPath("HelpButton", UITypeButton));
    for (UIButton* button : {mCancelButton, mHelpButton})
        if (button != nullptr)
            button->AddCallback(this);
    mHelpText = static_cast<UIText*>(page->GetObjectFromPath("Text", UITypeText));
    // A newly attached page starts with no credit and no typing speed, so callers must set both
    // after Attach.
    mCreditObject = mCreditAvatar = 0;
    mTypeSpeed = 0;
    ObserveObjects();
    CancelEvents();
    LoadLayout();
    return true;
}

// Used by Detach and the destructor. The callbacks go while the pointers are still known; a second
// run finds null pointers and does nothing.
void HUDExclamation::ForgetWidgets()
{
    for (UIButton* button : {mCancelButton, mHelpButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    mCancelButton = mHelpButton = nullptr;
    mHelpText = nullptr;
    mHelpPage = nullptr;
}

void HUDExclamation::Detach()
{
    CancelEvents();
    StopObserving();
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDExclamation::SetHelpText(const char* key)
{
    // A null key leaves the former text in place, unlike an empty key, which sets the "null"
    // marker that OnShow looks for.
    if (mHelpText == nullptr || key == nullptr)
        return;
    // An object's help message defaults to "null": no text, so the popup hides as soon as it shows, where
    // the string table would have given the missing key's "(null)".
    if (*key == '\0' || std::strcmp(key, "null") == 0) {
        mHelpText->SetLocalText(UIString());
        mHelpTextNarrow = InternedName("null");
        return;
    }
    UIString text;
    // The HUD's lookup comes first, then the global string map; with neither, the key itself
    // becomes the text.
    if (HUD* hud = GetHUD())
        text = hud->Localize(key);
    else if (VorlaneStringMap* map = VorlaneStringMap::Instance())
        text = map->LookupString(key);
    else
        text.assign(key, key + std::strlen(key));
    // The typing speed is read here, so SetTypeSpeed must come before SetHelpText. Set later, the
    // full text would already be in the widget and OnEvent would append the same characters to it
    // again.
    if (mTypeSpeed == 0)
        mHelpText->SetLocalText(text);
    else
        mHelpText->SetLocalText(UIString());
    std::string narrow;
    narrow.reserve(text.size());
    // One byte is kept for each UTF-16 unit, so mTypedCount can index the copy: 0xE9 stays as it
    // is, 0x20AC becomes '?'. Typed text is taken from this copy.
    for (char16_t unit : text)
        narrow.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
    mHelpTextNarrow = InternedName(narrow.c_str());
}

void HUDExclamation::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    // An object without help text still earns its credit. It is performed before Hide, and OnHide
    // then finds nothing pending.
    if (mHelpTextNarrow == InternedName("null")) {
        PerformCredit();
        Hide();
        return;
    }
    mTypedCount = 0;
    // OnHide stopped the observation, so each showing starts it again for the object controlled
    // now.
    ObserveObjects();
    CancelEvents();
    if (EventScheduler* scheduler = GameScheduler()) {
        // A negative hold time becomes 0; cast directly to unsigned, -1 would turn into 4294967295
        // ms.
        mCloseEvent = scheduler->Schedule(kCloseEvent, static_cast<uint32_t>(std::max(mHoldMs, 0)), 0, 0,
                                          nullptr, this);
        // A speed of 20 gives an interval of 1000 / 20 = 50 ms. The division is whole, so 3 gives
        // 333 ms. Zero schedules no typing.
        if (mTypeSpeed > 0)
            mTypeEvent = scheduler->Schedule(kTypeEvent, 1000, static_cast<uint32_t>(1000 / mTypeSpeed), -1,
                                             nullptr, this);
    }
    if (mHelpText != nullptr)
        mHelpText->SetScrollLocation(UIPoint{0, 0});
}

void HUDExclamation::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    // Hiding by whatever route performs the credit, unless it was cleared beforehand as
    // NotifyObjectChanged does.
    PerformCredit();
    StopObserving();
    CancelEvents();
    // The typing speed lasts for one showing; callers set it again for the next.
    mTypeSpeed = 0;
}

// Returns false while letters remain and true once the event is done. For "Hi" the first call
// appends H and returns false; the second appends i, forgets the event and returns true.
bool HUDExclamation::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    if (event == nullptr)
        return true;
    if (event->GetId() == kTypeEvent) {
        const char* text = mHelpTextNarrow.Text();
        const int32_t length = static_cast<int32_t>(std::strlen(text));
        if (mHelpText != nullptr && mTypedCount < length) {
            UIString shown = mHelpText->GetLocalText();
            // Where char is signed, 0xE9 would otherwise widen to 0xFFE9.
            shown.push_back(static_cast<unsigned char>(text[mTypedCount]));
            mHelpText->SetLocalText(shown);
            if (FollowsTypedText())
                mHelpText->ScrollToBottom();
        }
        ++mTypedCount;
        if (mTypedCount >= length) {
            mTypeEvent = nullptr;
            return true;
        }
        return false;
    }
    if (event->GetId() == kCloseEvent) {
        // Forgotten before Hide, so that CancelEvents in OnHide does not cancel the event being
        // handled.
        mCloseEvent = nullptr;
        PerformCredit();
        Hide();
    }
    return true;
}

void HUDExclamation::Credit(uint16_t object, uint16_t avatar)
{
    mCreditObject = object;
    mCreditAvatar = avatar;
}

void HUDExclamation::PerformCredit()
{
    const uint16_t objectGuid = mCreditObject;
    const uint16_t avatarGuid = mCreditAvatar;
    // Cleared before any check, so a credit is performed at most once and is dropped, not retried,
    // when an object has gone.
    mCreditObject = mCreditAvatar = 0;
    if (objectGuid == 0 || avatarGuid == 0 || objectGuid == avatarGuid)
        return;
    GameObjectManager* manager = GetObjectManager();
    GameObject* object = manager != nullptr ? manager->GetObject(objectGuid) : nullptr;
    GameObject* avatar = manager != nullptr ? manager->GetObject(avatarGuid) : nullptr;
    // The guids are resolved only now, so either object may be missing; the kind check makes the
    // cast to Avatar valid.
    if (object == nullptr || avatar == nullptr || !avatar->IsKindOf(kGameObjectTypeAvatar))
        return;
    static_cast<Avatar*>(avatar)->AddXpEvent(object->mProperties->xp_event, object);
}

void HUDExclamation::Close(bool hide)
{
    PerformCredit();
    if (hide)
        Hide();
}

void HUDExclamation::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mCancelButton) {
        PerformCredit();
        Hide();
    } else if (widget == mHelpButton) {
        // Help leaves the popup open and the credit pending.
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDExclamation", true);
    }
}

void HUDExclamation::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (event.id != kEventControlledObjectChanged && event.id != kEventObjectDestroyed &&
        event.id != kEventObjectDeleted)
        return;
    // Cleared before Hide, since OnHide would otherwise perform the credit: losing or changing the
    // controlled object forfeits it.
    mCreditObject = mCreditAvatar = 0;
    StopObserving();
    Hide();
}

void HUDExclamation::ObserveObjects()
{
    // Dropping the old registrations first keeps repeated calls from Attach and OnShow from
    // observing twice.
    StopObserving();
    GameObjectManager* manager = GetObjectManager();
    if (manager == nullptr)
        return;
    mObservingAll = manager->StartObservingEvent(this, kEventControlledObjectChanged);
    if (GameObject* controlled = GetControlledObject()) {
        for (int32_t id : kControlledObjectEvents)
            if (manager->StartObservingObject(this, controlled, id))
                mObserved = controlled;
    }
}

void HUDExclamation::StopObserving()
{
    GameObjectManager* manager = GetObjectManager();
    if (manager != nullptr) {
        if (mObservingAll)
            manager->StopObservingEvent(this, kEventControlledObjectChanged);
        if (mObserved != nullptr)
            for (int32_t id : kControlledObjectEvents)
                manager->StopObservingObject(this, mObserved, id);
    }
    // The record is cleared even without a manager, so no pointer to the observed object is kept.
    mObservingAll = false;
    mObserved = nullptr;
}

void HUDExclamation::CancelEvents()
{
    if (EventScheduler* scheduler = GameScheduler()) {
        scheduler->Cancel(mCloseEvent);
        scheduler->Cancel(mTypeEvent);
    }
    mCloseEvent = mTypeEvent = nullptr;
}

EventScheduler* HUDExclamation::GameScheduler()
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->GetEventScheduler() : nullptr;
}

GameObjectManager* HUDExclamation::GetObjectManager()
{
    return GameObjectManager::Instance();
}

GameObject* HUDExclamation::GetControlledObject()
{
    VorlaneGame* game = VorlaneGame::Get();
    ClientGameObject* controlled = game != nullptr ? game->GetControlledObject() : nullptr;
    return controlled != nullptr ? controlled->GetGameObject() : nullptr;
}

// Text is not scrolled as it is typed unless a derived class returns true here.
bool HUDExclamation::FollowsTypedText()
{
    return false;
}
