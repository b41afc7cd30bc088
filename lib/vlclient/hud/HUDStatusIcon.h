// The status icons of the HUD page: an icon page shown while a condition of the player's controlled object
// holds and faded out otherwise (crouching, detected by radar, detected by an enemy Mosquito).
#pragma once

#include "game_objects/model/GameObjectObserver.h"

#include <cstdint>
#include <span>
#include <string>

class ClientGameObject;
class GameObject;
class UIImage;
class UIPage;

// The base follows the controlled object: when it changes the icon re-targets itself and starts faded out,
// and when it is destroyed or removed the icon fades out. A base made without names binds nothing.
class HUDStatusIcon : public GameObjectObserver {
public:
    static constexpr float kFadeFrom = 0.5f;

    HUDStatusIcon() = default;
    HUDStatusIcon(const char* pageName, const char* iconName) : mPageName(pageName), mIconName(iconName) {}

    // Binds the HUD page's child page and its image, then observes event 0 of every object; false without
    // the page, which disables the icon.
    virtual bool Init(UIPage* hudPage);
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Observes or stops observing the watched object's events.
    virtual void StartWatching();
    virtual void StopWatching();
    // Shows the icon at once, in white.
    virtual void Show();
    // Fades the icon out over two seconds.
    virtual void FadeOut();

    ClientGameObject* GetWatched() const { return mWatched; }
    bool IsFading() const { return mFading; }

protected:
    // The game controller's controlled client object.
    virtual ClientGameObject* GetControlledObject();
    // The watched client object's game object, or null.
    GameObject* WatchedObject() const;
    // The events the subclass watches besides the base's.
    virtual std::span<const int32_t> ExtraEvents() const { return {}; }

    ClientGameObject* mWatched = nullptr;
    std::string mPageName;
    std::string mIconName;
    UIPage* mPage = nullptr;
    UIImage* mIcon = nullptr;
    float mFadeFrom = 0.0f;
    bool mFading = false;

private:
    // The game object the registrations were made on, so that they are withdrawn from the same one.
    GameObject* mObserved = nullptr;
    bool mObservingAll = false;
};

// Shown while the avatar crouches.
class HUDCrouchIcon : public HUDStatusIcon {
public:
    HUDCrouchIcon() : HUDStatusIcon("CrouchIndicator", "CrouchIcon") {}
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    void StartWatching() override;
    void StopWatching() override;

protected:
    std::span<const int32_t> ExtraEvents() const override;

private:
    bool IsCrouching() const;
};

// Shown while the game controller says an enemy Mosquito detects the player; any change of the controlled
// object, its destruction, removal or a change of its parent fades it.
class HUDMosquitoIcon : public HUDStatusIcon {
public:
    HUDMosquitoIcon() : HUDStatusIcon("MosquitoIndicator", "MosquitoIcon") {}
    void NotifyObjectChanged(const GameObjectEvent& event) override;

protected:
    std::span<const int32_t> ExtraEvents() const override;
};

// Shown while the watched object carries the "detected" state.
class HUDRadarIcon : public HUDStatusIcon {
public:
    HUDRadarIcon() : HUDStatusIcon("RadarIndicator", "RadarIcon") {}
    void NotifyObjectChanged(const GameObjectEvent& event) override;
};
