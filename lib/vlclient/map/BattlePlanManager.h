// Shared battle plans: the drawings commanders lay over the continent maps (lines in eight colours, erasures
// and sixteen labels), recorded as actions sent to the world server, rebuilt from the actions it relays, and
// drawn in the overhead map window's battle-plan layer.
#pragma once

#include "messages/BattlePlanElement.h"
#include "messages/MapOverlayMessages.h"
#include "vlclient/map/OverlayGeometry.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct EngineHandle;
class HUDOverheadMap;
class OHI_UIOverlayLayer;
class OHI_UIOverlayObject;
class OHI_UIOverlayText;
class VlComm;

// The plan of one continent. Its layer holds the line points and the labels (the layer owns them); the
// layer's item id is the character id of the last sender, so a plan always shows one sender's drawing.
class BattlePlan {
public:
    static constexpr int32_t kTextSlots = 16;

    explicit BattlePlan(int32_t id);
    // The labels and the layer with the points in it go; the layer leaves the map it was put in.
    ~BattlePlan();
    BattlePlan(const BattlePlan&) = delete;
    BattlePlan& operator=(const BattlePlan&) = delete;

    int32_t mId;
    std::unique_ptr<OHI_UIOverlayLayer> mLayer;
    BattlePlanMessage mOutgoing;
    bool mPending = false;
    uint32_t mLastChange = 0;
    bool mLocked = false;
    float mLastX = 0.0f;
    float mLastY = 0.0f;
    int32_t mColorIndex = 0;
    float mLineWidth = 5.0f;
    bool mNewLine = true;
    bool mNewErase = true;
    float mLastEraseX = 0.0f;
    float mLastEraseY = 0.0f;
    // Children of the layer, by slot.
    std::array<OHI_UIOverlayText*, kTextSlots> mTexts{};
    // When the plan was last republished; republishing asked by others waits for kRepublishDelayMs after it.
    bool mRepublished = false;
    uint32_t mLastRepublish = 0;
};

// The first manager made is the process-wide one the world-server client and the map window reach; it stops
// being so when destroyed. Everything runs on the main thread.
class BattlePlanManager {
public:
    // Action types of the battle-plan messages.
    using Action = BattlePlanElement::Action;
    using enum BattlePlanElement::Action;
    enum Tool : int32_t { kToolNone = 0, kToolDraw = 1, kToolErase = 2, kToolText = 3 };
    static constexpr int32_t kColorCount = 8;
    static constexpr int32_t kMaxLayerChildren = 1200;
    static constexpr int32_t kMaxPlanPoints = 800;
    static constexpr uint32_t kRepublishDelayMs = 20000;
    static constexpr int32_t kMinCommandRank = 3;
    // Labels from other players are cut to what the local editor allows.
    static constexpr size_t kMaxTextLength = 64;
    static const uint32_t kColors[kColorCount];

    BattlePlanManager();
    virtual ~BattlePlanManager();
    BattlePlanManager(const BattlePlanManager&) = delete;
    BattlePlanManager& operator=(const BattlePlanManager&) = delete;
    static BattlePlanManager* Instance() { return sInstance; }

    // Made by the game controller: its start, frame and session reset.
    virtual bool Initialize() { return true; }
    // The one-second send pass and the republish of plans changed 20 s ago.
    virtual void Update(float seconds);
    // Every plan goes; editing and viewing switch off.
    virtual void Reset();
    // Applies a relayed message's actions to the plan of its continent.
    virtual void HandleMessage(BattlePlanMessage& message);

    // Editing, by continent id; each needs CanEdit and a plan that is not being received in full.
    void ClearPlan(int32_t id);
    void BeginLine(int32_t id);
    void AddLinePoint(int32_t id, const OverlayPoint& point);
    void EndLine(int32_t id);
    void BeginErase(int32_t id);
    void ErasePoint(int32_t id, const OverlayPoint& point, float radius);
    void AddText(int32_t id, const OverlayPoint& point, int32_t colorIndex, uint8_t slot,
                 const std::u16string& text);
    void RemoveText(int32_t id, uint8_t slot);

    // The player may draw plans (command rank 3 or more, with editing switched on by the server).
    virtual bool CanEdit();
    // Plans of other players may be shown.
    virtual bool IsViewEnabled() { return mViewEnabled; }
    // The drawing tool (Tool) and colour (0..7) of the tool page.
    virtual void SetTool(int32_t tool);
    void SetToolAndColor(int32_t tool, int32_t colorIndex);
    virtual int32_t GetTool() { return mTool; }
    int32_t GetColorIndex() const { return mColorIndex; }
    bool FindFreeTextSlot(int32_t id, uint8_t& slot);
    OHI_UIOverlayText* GetTextItem(int32_t id, uint8_t slot);
    // The top-most label under a screen point while the plan's layer is shown.
    OHI_UIOverlayText* FindTextAt(int32_t id, const OverlayPoint& screenPoint);

    // The palette: colour 0 for an index outside it.
    static uint32_t GetColor(int32_t index);
    // 2|dR| + 6|dG| + |dB|, alpha ignored.
    static int32_t ColorDistance(uint32_t a, uint32_t b);
    // The nearest palette colour, the lowest index on ties.
    static int32_t ClosestColorIndex(uint32_t color);
    // The message's quantisation: map coordinates to the 8-unit grid of -4096..12280, radii to halves of
    // 0.5..1024.
    static float QuantizeCoordinate(float value);
    static float QuantizeRadius(float radius);

    // The plan of a continent, made when missing; null for an id the zone table does not know.
    BattlePlan* GetPlan(int32_t id);
    BattlePlan* FindPlan(int32_t id) const;
    const std::map<int32_t, std::unique_ptr<BattlePlan>>& GetPlans() const { return mPlans; }
    OHI_UIOverlayObject* GetPointPool() const { return mPointPool.get(); }
    bool IsEditEnabled() const { return mEditEnabled; }

    // Plan operations, local and received alike.
    void RecordAction(BattlePlan& plan, const BattlePlanElement& action);
    void Flush(BattlePlan& plan);
    bool AddPoint(BattlePlan& plan, const OverlayPoint& point);
    bool Erase(BattlePlan& plan, const OverlayPoint& point, float radius);
    void ClearPlanItems(BattlePlan& plan);
    bool SetTextItem(BattlePlan& plan, const OverlayPoint& point, int32_t colorIndex, uint8_t slot,
                     const std::u16string& text);
    bool SnapPlan(BattlePlan& plan);
    // The whole plan sent again, between a plan-begin and a plan-end action.
    void Republish(BattlePlan& plan);
    void DeleteAllPlans();

protected:
    // The services the manager reaches; tests give their own.
    virtual VlComm* GetComm();
    // The command rank of the player's avatar; -1 without one.
    virtual int32_t GetPlayerCommandRank();
    // The avatar's name and the character the player entered the world with; empty and 0 without an avatar.
    virtual std::u16string GetPlayerName();
    virtual int32_t GetPlayerCharacterId();
    virtual HUDOverheadMap* GetOverheadMap();
    virtual uint32_t GetTimeMs();
    virtual bool IsKnownZone(int32_t id);
    virtual EngineHandle* GetLineMaterial();

private:
    // An edit action: recorded, marking the plan changed now.
    void RecordLocal(BattlePlan& plan, const BattlePlanElement& action);
    // The plan open to local edits: CanEdit, known and not locked; else null.
    BattlePlan* EditablePlan(int32_t id);
    bool DeleteText(BattlePlan& plan, uint8_t slot);
    void RefreshMapLayers();
    // Applies one received action; false when the plans were replaced and the plan must be fetched again.
    bool ApplyReceived(BattlePlan* plan, const BattlePlanElement& action);
    // Flips a flag set by a switch action: all plans go and the map refreshes when it changed.
    void SwitchFlag(bool& flag, bool on);
    void RepublishAsked(BattlePlan& plan);

    int32_t mTool = kToolNone;
    int32_t mColorIndex = 0;
    float mLineWidth = 5.0f;
    bool mEditEnabled = false;
    bool mViewEnabled = false;
    std::map<int32_t, std::unique_ptr<BattlePlan>> mPlans;
    float mSendTimer = 0.0f;
    std::unique_ptr<OHI_UIOverlayObject> mPointPool;

    static inline BattlePlanManager* sInstance = nullptr;
};
