// The HUD's radar window: blips of the soldiers, vehicles and missiles around the player over a piece of the
// continent map, the range steps and automatic range, the heading tape, the vehicle finder, the floor plan of
// the building the player is in, and the large and small modes.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UITypes.h"
#include "vlclient/hud/HUDWindow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Building;
class ClientGameObject;
class ClientGameObjectManager;
class FacilityRegistry;
class GameObject;
class OHI_UIOverlayLayer;
class OHI_UIOverlayMap;
class OverheadMap;
class OHI_UIOverlayClampedImage;
class SquadManager;
class UIButton;
class UICheckbox;
class UIEllipse;
class UIImage;
class UIText;

// Blips are widgets under "MapPage", pooled per kind and reused every frame: the visible ones of a pool are
// always a prefix of it. The radar observes the player's object and the building of the floor plan for
// their deletion, so it never keeps a pointer to a freed object.
class HUDRadar : public HUDWindow, public GameObjectObserver {
public:
    static constexpr int kMaxRangeStep = 2;
    static constexpr int32_t kKindCount = 19;
    static constexpr int32_t kKindMax = 10;
    static constexpr int32_t kKindMissile = 11;
    static constexpr int32_t kSquadBlipCount = 10;
    static constexpr int32_t kLayerCount = 12;
    static constexpr float kRanges[kMaxRangeStep + 1] = {50.0f, 100.0f, 200.0f};
    // Width of the page in the small mode.
    static constexpr int32_t kSmallWidth = 215;
    static constexpr int32_t kHighlightMs = 4000;
    static constexpr int32_t kBlinkMs = 100;
    // The range query's types: soldiers, vehicles and projectiles.
    static constexpr uint32_t kQueryTypeMask = 1027;
    // The tape's pixels per radian: 482 pixels a turn.
    static constexpr double kTapePixelsPerRadian = 76.71268;

    // Blip colours.
    static constexpr UIColor kFriendlyColor{0, 242, 201, 255};
    static constexpr UIColor kEnemyColor{222, 78, 78, 255};
    static constexpr UIColor kSquadColor{255, 220, 0, 255};
    static constexpr UIColor kHighlightColor{255, 255, 0, 255};

    HUDRadar();
    ~HUDRadar() override;

    // HUDWindow.
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void OnWindowRectChanged(UIWidget* widget, const UIRect& rect) override;
    bool Attach(UIPage* page) override;
    void Detach() override;
    bool LoadSettings(const std::string& section, IniFile& file) override;
    bool SaveSettings(const std::string& section, IniFile& file) override;
    void OnFocusChanged(bool focused) override;
    void OnMoveStart() override;
    void OnMoveEnd() override;
    void OnResizeStart() override;
    void OnResizeEnd() override;

    // GameObjectObserver: the controlled object changing (0) and observed objects going away (22).
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Once per frame from the game controller, with the frame time in seconds.
    virtual void Update(ClientGameObjectManager* objects, float seconds);
    // One range step up (at most 2) or down (at least 0); with wrap set the step goes round instead.
    virtual void RangeUp(bool wrap);
    virtual void RangeDown(bool wrap);
    void SetRange(float range);
    // The range in world units the radar shows now.
    float GetRange() const { return mRange; }
    int32_t GetRangeIndex() const { return mRangeIndex; }
    void ApplyRangeScale();
    // The view's field of view (after the zoom), in radians.
    virtual void SetFieldOfView(float fieldOfView);
    // The member's blip blinks for four seconds.
    void HighlightSquadMember(GameObject* member);
    void SetLargeMode(bool large);
    void ReleaseBuilding();

    // The floor of a height above a building's base: the first of the kind's thresholds above it; 4 when
    // none is. An unknown kind uses the default row.
    static int32_t FloorForHeight(int32_t kind, double height);
    // The blip kind of a vehicle definition name; -1 for none.
    static int32_t KindOfVehicle(const char* name);

protected:
    // The services the radar reaches; tests give their own.
    virtual GameObject* GetInitialPlayer();
    virtual SquadManager* GetSquads();
    virtual FacilityRegistry* GetFacilities();
    virtual bool IsAutoRangeOn();
    virtual bool IsBaseSurface(int32_t x, int32_t y);
    virtual std::string GetCurrentMapName();
    // The game controller's current zone; 0 without a game.
    virtual int32_t GetCurrentZone();
    // Whether a vehicle's client definition lets the finder point at it: no definition keyword turns the
    // flag off, so every vehicle's does.
    bool HasVehicleFinder(GameObject* /*vehicle*/) const { return true; }
    virtual bool IsHiddenFromRadar(ClientGameObject* object);
    // The client objects within the range of the point into mNearby.
    virtual void FindNearby(ClientGameObjectManager* objects, const Vector3d& point);

    // Blips from the front of a pool; a clone of the template when the pool is used up.
    struct Pool {
        UIImage* templateBlip = nullptr;
        std::vector<UIImage*> blips;
        size_t cursor = 0;
    };
    UIImage* TakeBlip(Pool& pool);
    void HideRest(Pool& pool);
    void PlaceBlip(UIImage* blip, const Vector3d& at, const UIColor& color);
    void LayoutBlips();
    void UpdateRangeMode(int32_t heading);
    void UpdateBlips(ClientGameObjectManager* objects, float seconds);
    void UpdateBuildingMap(const Vector3d& position);
    void ChangeRange(float range);
    void StepRange(int32_t step, bool wrap);
    void ObservePlayer(GameObject* player);
    void ForgetWidgets();
    // The player's eye heading as a 14-bit angle.
    int32_t PlayerHeading();

    GameObject* mPlayer = nullptr;
    std::vector<ClientGameObject*> mNearby;
    GameObject* mBuilding = nullptr;
    int32_t mFloor = 0;
    double mPlanPivotX = 0.0;
    double mPlanPivotY = 0.0;
    int32_t mRangeIndex = kMaxRangeStep;
    float mRange = 200.0f;
    float mRangeSquared = 40000.0f;
    float mPixelsPerUnit = 1.0f;
    int32_t mRangeMode = 0;
    float mInsideRange = 50.0f;
    float mBaseRange = 100.0f;
    float mOutsideRange = 200.0f;
    OverheadMap* mMapWidget = nullptr;
    std::unique_ptr<OHI_UIOverlayMap> mOverlayMap;
    int32_t mLastFovWidth = 0;
    int32_t mLastFovHeight = 0;
    int32_t mBlipOriginX = 0;
    int32_t mBlipOriginY = 0;
    int32_t mLargeWidth = 0;
    int32_t mLargeHeight = 0;

    UIPage* mMapPage = nullptr;
    UIEllipse* mFov = nullptr;
    UIImage* mPlayerBlip = nullptr;
    UIEllipse* mVehicleFinder = nullptr;
    UIImage* mCompass = nullptr;
    UIImage* mBuildingImage = nullptr;
    UIImage* mBackgroundImage = nullptr;
    UIPage* mHeadingPage = nullptr;
    UIImage* mHeading = nullptr;
    UIPage* mControl = nullptr;
    UIButton* mMinimize = nullptr;
    UICheckbox* mToggleSize = nullptr;
    UIPage* mMainControl = nullptr;
    UIText* mDistance = nullptr;
    UIButton* mUp = nullptr;
    UIButton* mDown = nullptr;

    UIColor mOwnVehicleColor{255, 255, 0, 255};
    Pool mSoldiers;
    std::vector<UIImage*> mSquadBlips;
    GameObject* mHighlighted = nullptr;
    int32_t mHighlightRemaining = 0;
    int32_t mHighlightElapsed = 0;
    bool mHighlightPhase = false;
    bool mLargeMode = false;
    std::array<Pool, kKindCount> mKinds;
    std::array<OHI_UIOverlayLayer*, kLayerCount> mLayers{};

    // ---- Waypoints (HUDRadarWaypoints.cpp) ----
    // A pin and a number for each of the squad manager's twelve waypoint slots, owned by "radar_waypoint".
    void MakeWaypointItems();
    // Each slot's pair shows at its waypoint while it lies in the current zone and the HUD has its map.
    void UpdateWaypoints();
    std::array<OHI_UIOverlayClampedImage*, 12> mWaypointPins{};
    std::array<OHI_UIOverlayClampedImage*, 12> mWaypointIcons{};
    // ---- end of waypoints ----
    bool mObservingEvents = false;
};
