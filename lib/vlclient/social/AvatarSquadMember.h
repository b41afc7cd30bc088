// A squad member that follows its avatar while the avatar is in the player's zone (live name, zone and
// position, and the player's own health and armour) and places its three overhead-map markers: the member at
// its position, and a blinking waypoint with a spinning target at its waypoint.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/social/ClientSquadMember.h"

#include <cstdint>
#include <memory>

class Avatar;
class GameObject;
class GameObjectManager;
class HUDOverheadMap;
class OHI_UIOverlayImage;

class AvatarSquadMember : public ClientSquadMember, public GameObjectObserver {
public:
    // What the member asks of the game: the object manager, the player's object and zone, and the HUD's
    // overhead map window (null without one).
    class World {
    public:
        virtual ~World() = default;
        virtual GameObjectManager* GetObjectManager() = 0;
        virtual GameObject* GetPlayerObject() = 0;
        virtual int32_t GetPlayerZone() = 0;
        virtual HUDOverheadMap* GetOverheadMap() = 0;
    };

    // Colours of the markers (ARGB).
    static constexpr uint32_t kCyan = 0xFF00FFFF;
    static constexpr uint32_t kWhite = 0xFFFFFFFF;
    static constexpr uint32_t kBlack = 0xFF000000;
    static constexpr uint32_t kTransparent = 0x00000000;
    // The overhead map's layer of the squad's items.
    static constexpr int32_t kSquadLayer = 8;

    // Hears every object's character id change (70), destruction (13) and deletion (22).
    explicit AvatarSquadMember(std::shared_ptr<World> world);
    ~AvatarSquadMember() override;

    // Stores the id and looks the avatar up again; the same id changes nothing.
    void SetCharacterId(int32_t characterId) override;
    // Also starts the member marker's flash of a speaking mark set since the last frame: white and black
    // twenty times, then cyan.
    void UpdateMapMarkers() override;
    GameObject* GetTrackedAvatar(bool liveOnly) override;
    OHI_UIOverlayObject* GetMemberMarker() override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Live from a tracked avatar that is not destroyed; else the stored values.
    const UIString& GetName() const override;
    int32_t GetZone() const override;
    const Vector3d* GetPosition() override;
    void GetPositionInto(Vector3d& out) const override;
    // Live for the player's own entry; else the stored values.
    float GetHealth() const override;
    float GetArmor() const override;

    OHI_UIOverlayImage* GetWaypointMarker() const { return m_waypointMarker.get(); }
    OHI_UIOverlayImage* GetTargetMarker() const { return m_targetMarker.get(); }

    // An avatar's character id, health and armour as percentages.
    static uint32_t CharacterIdOf(const GameObject& avatar);
    static float HealthPercent(const GameObject& avatar);
    static float ArmorPercent(const Avatar& avatar);

private:
    void FindAvatar();
    void CopyFromAvatar(GameObject* avatar);
    bool IsLive() const;
    bool IsOwn() const;

    std::shared_ptr<World> m_world;
    GameObject* m_tracked = nullptr;
    std::unique_ptr<OHI_UIOverlayImage> m_memberMarker;
    std::unique_ptr<OHI_UIOverlayImage> m_waypointMarker;
    std::unique_ptr<OHI_UIOverlayImage> m_targetMarker;
    mutable UIString m_liveName;
    // The speaking countdown the last frame saw; a higher one is a new mark.
    int32_t m_seenSpeakingCountdown = 0;
    Vector3d m_livePosition{0.0f, 0.0f, 0.0f};
};
