// Shared battle plans: local edits recorded and batched, relayed messages applied, plans drawn as overlay
// items.
#include "vlclient/map/BattlePlanManager.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayLinePoint.h"
#include "vlclient/map/OHI_UIOverlayText.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/ProgramSocialServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The message's grid: 11 bits over -4096..12288 for coordinates, 11 bits over 1024..0 for radii.
constexpr double kGridOrigin = -4096.0;
// The last step, 2047, lands on -4096 + 2047 * 8 = 12280; 12288 itself would need step 2048, which
// no longer fits in 11 bits.
constexpr double kGridStep = 8.0;
constexpr int32_t kGridMax = 2047;
constexpr double kRadiusTop = 1024.0;

int32_t ClampGrid(double q)
{
    // Clamped while still a double, because converting a value beyond the int32_t range would be
    // undefined.
    return static_cast<int32_t>(std::clamp(q, 0.0, static_cast<double>(kGridMax)));
}

BattlePlanElement PlanAction(int32_t type)
{
    BattlePlanElement element;
    element.action = type;
    return element;
}

} // namespace

const uint32_t BattlePlanManager::kColors[kColorCount] = {0x80FFFFFFu, 0x80FF0000u, 0x8000FF00u, 0x800000FFu,
                                                          0x80FFFF00u, 0x8000FFFFu, 0x80FF00FFu, 0x80000000u};

// ---- BattlePlan

BattlePlan::BattlePlan(int32_t id) : mId(id), mLayer(std::make_unique<OHI_UIOverlayLayer>(nullptr, true))
{
    mOutgoing.SetPlanId(static_cast<uint16_t>(id));
}

BattlePlan::~BattlePlan()
{
    // This body runs before the mLayer member is destroyed, so the labels are deleted while their
    // parent layer still exists.
    for (OHI_UIOverlayText*& text : mTexts) {
        delete text;
        text = nullptr;
    }
}

// ---- BattlePlanManager: life

BattlePlanManager::BattlePlanManager() : mPointPool(std::make_unique<OHI_UIOverlayObject>(nullptr, false))
{
    // A later manager leaves the registered one in place, and the destructor unregisters only the
    // manager that is registered.
    if (sInstance == nullptr)
        sInstance = this;
}

BattlePlanManager::~BattlePlanManager()
{
    // mPointPool is declared after mPlans and would be destroyed before it. Clearing here lets the
    // plans and their layers go while the pool still exists.
    mPlans.clear();
    if (sInstance == this)
        sInstance = nullptr;
}

VlComm* BattlePlanManager::GetComm()
{
    return ProgramSocialServices::Comm();
}

namespace {

Avatar* PlayerAvatarOfGame()
{
    VorlaneGame* game = VorlaneGame::Get();
    GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
    // The kind is checked before the static_cast, as the player object need not be an avatar.
    return player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(player)
                                                                        : nullptr;
}

} // namespace

int32_t BattlePlanManager::GetPlayerCommandRank()
{
    Avatar* avatar = PlayerAvatarOfGame();
    // The -1 lies below kMinCommandRank, so CanEdit refuses a player without an avatar.
    return avatar != nullptr
               ? static_cast<int32_t>(GetCommandRankFromExperience(avatar->GetCommandExperience()))
               : -1;
}

std::u16string BattlePlanManager::GetPlayerName()
{
    Avatar* avatar = PlayerAvatarOfGame();
    return avatar != nullptr ? avatar->GetName() : std::u16string();
}

int32_t BattlePlanManager::GetPlayerCharacterId()
{
    return ProgramSocialServices::PlayerCharacterId();
}

HUDOverheadMap* BattlePlanManager::GetOverheadMap()
{
    HUD* hud = ProgramSocialServices::Hud();
    return hud != nullptr ? hud->GetOverheadMap() : nullptr;
}

uint32_t BattlePlanManager::GetTimeMs()
{
    return Timer::Instance()->GetMilliseconds();
}

bool BattlePlanManager::IsKnownZone(int32_t id)
{
    return ZoneTable::GetShortNameById(id) != nullptr;
}

EngineHandle* BattlePlanManager::GetLineMaterial()
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->LocateMaterial(InternedName("ui_null")) : nullptr;
}

void BattlePlanManager::RefreshMapLayers()
{
    if (HUDOverheadMap* map = GetOverheadMap())
        map->RefreshLayers();
}

// ---- Plans

BattlePlan* BattlePlanManager::FindPlan(int32_t id) const
{
    auto it = mPlans.find(id);
    return it != mPlans.end() ? it->second.get() : nullptr;
}

BattlePlan* BattlePlanManager::GetPlan(int32_t id)
{
    if (BattlePlan* plan = FindPlan(id))
        return plan;
    // Any sender may name any plan id: only continents the client knows get a plan and a layer.
    if (!IsKnownZone(id))
        return nullptr;
    // Without an overhead map the plan is still made and can record and apply actions; its layer
    // then has no parent, which FindTextAt treats as not shown.
    auto plan = std::make_unique<BattlePlan>(id);
    if (HUDOverheadMap* map = GetOverheadMap())
        if (OHI_UIOverlayLayer* layer = map->GetOverlayLayer(id, MapLayerNames::kBattlePlan))
            plan->mLayer->SetParent(layer);
    BattlePlan* raw = plan.get();
    mPlans[id] = std::move(plan);
    return raw;
}

void BattlePlanManager::DeleteAllPlans()
{
    mPlans.clear();
}

void BattlePlanManager::Reset()
{
    DeleteAllPlans();
    // The plans go in every case, but the map layers are refreshed only if one of the switches was
    // on.
    if (mEditEnabled || mViewEnabled) {
        mEditEnabled = false;
        mViewEnabled = false;
        RefreshMapLayers();
    }
}

// ---- Queries and settings

bool BattlePlanManager::CanEdit()
{
    // The server's switch is tested first, so the rank is not looked up while editing is off.
    return mEditEnabled && GetPlayerCommandRank() >= kMinCommandRank;
}

void BattlePlanManager::SetTool(int32_t tool)
{
    if (tool == mTool)
        return;
    mTool = tool;
    RefreshMapLayers();
}

void BattlePlanManager::SetToolAndColor(int32_t tool, int32_t colorIndex)
{
    if (tool == mTool && colorIndex == mColorIndex)
        return;
    mTool = tool;
    mColorIndex = colorIndex;
    RefreshMapLayers();
}

bool BattlePlanManager::FindFreeTextSlot(int32_t id, uint8_t& slot)
{
    BattlePlan* plan = GetPlan(id);
    if (plan == nullptr)
        return false;
    // Searches downwards, so an empty plan yields slot 15, then 14 once that is taken. When all
    // sixteen are in use the caller's slot is left unchanged.
    for (int32_t i = BattlePlan::kTextSlots - 1; i >= 0; --i) {
        if (plan->mTexts[static_cast<size_t>(i)] == nullptr) {
            slot = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

OHI_UIOverlayText* BattlePlanManager::GetTextItem(int32_t id, uint8_t slot)
{
    if (slot >= BattlePlan::kTextSlots)
        return nullptr;
    BattlePlan* plan = GetPlan(id);
    return plan != nullptr ? plan->mTexts[slot] : nullptr;
}

OHI_UIOverlayText* BattlePlanManager::FindTextAt(int32_t id, const OverlayPoint& screenPoint)
{
    BattlePlan* plan = GetPlan(id);
    // A plan's layer may itself be shown while the map layer above it is hidden, so the parent
    // chain is checked too before any label can be hit.
    if (plan == nullptr || !plan->mLayer->IsShown() || plan->mLayer->GetParent() == nullptr ||
        !plan->mLayer->GetParent()->IsShownInTree(true))
        return nullptr;
    // The first child is the front-most, since new items are put on top; the first label hit is
    // therefore the one drawn over the others.
    for (OHI_UIOverlayObject* child = plan->mLayer->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (!child->IsA(OHI_UIOverlayText::ClassName()))
            continue;
        float distance = 0.0f;
        if (child->HitTestAt(screenPoint, distance))
            return static_cast<OHI_UIOverlayText*>(child);
    }
    return nullptr;
}

uint32_t BattlePlanManager::GetColor(int32_t index)
{
    return index >= 0 && index < kColorCount ? kColors[index] : kColors[0];
}

int32_t BattlePlanManager::ColorDistance(uint32_t a, uint32_t b)
{
    auto channel = [](uint32_t color, int shift) { return static_cast<int32_t>((color >> shift) & 0xFF); };
    return 2 * std::abs(channel(a, 16) - channel(b, 16)) + 6 * std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 0) - channel(b, 0));
}

int32_t BattlePlanManager::ClosestColorIndex(uint32_t color)
{
    int32_t best = 0;
    int32_t bestDistance = ColorDistance(color, kColors[0]);
    for (int32_t i = 1; i < kColorCount; ++i) {
        const int32_t distance = ColorDistance(color, kColors[i]);
        // The strict comparison keeps the lower index on a tie. For example 0x808080 is 1143 from
        // white, 1144 from yellow and 1152 from black, so it becomes index 0.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

float BattlePlanManager::QuantizeCoordinate(float value)
{
    // Adding 0.5 before floor rounds to the nearest step, halves upwards: 100 gives 524.5 + 0.5 =
    // 525, which is 525 * 8 - 4096 = 104. A value already on the grid maps to itself, so snapping
    // a plan again does not make it drift.
    const int32_t q = ClampGrid(std::floor((static_cast<double>(value) - kGridOrigin) / kGridStep + 0.5));
    return static_cast<float>(q * kGridStep + kGridOrigin);
}

float BattlePlanManager::QuantizeRadius(float radius)
{
    // The step counts down from 1024, so larger radii have smaller steps: 10.3 gives 2027.4 + 0.5,
    // floored to 2027, and 1024 - 1013.5 = 10.5. A radius of 0 is clamped to step 2047 and becomes
    // 0.5.
    const int32_t q = ClampGrid(std::floor((kRadiusTop - static_cast<double>(radius)) * 2.0 + 0.5));
    return static_cast<float>(kRadiusTop - q / 2.0);
}

// ---- Plan operations

void BattlePlanManager::RecordAction(BattlePlan& plan, const BattlePlanElement& action)
{
    // Makes room before adding, so a long run of actions is split over several messages in its
    // original order.
    if (plan.mOutgoing.GetActionCount() >= BattlePlanMessage::kMaxActions)
        Flush(plan);
    plan.mOutgoing.AddAction(action);
}

void BattlePlanManager::RecordLocal(BattlePlan& plan, const BattlePlanElement& action)
{
    RecordAction(plan, action);
    plan.mPending = true;
    // Each further edit moves this time on, so Update republishes only after more than 20 seconds
    // without a local change.
    plan.mLastChange = GetTimeMs();
}

void BattlePlanManager::Flush(BattlePlan& plan)
{
    if (plan.mOutgoing.GetActionCount() == 0)
        return;
    // The sender is filled in at sending time, so the message carries the character id and name
    // current at that moment.
    plan.mOutgoing.SetSender(GetPlayerCharacterId(), GetPlayerName());
    plan.mOutgoing.SetPlanId(static_cast<uint16_t>(plan.mId));
    if (VlComm* comm = GetComm())
        comm->SendMessage(plan.mOutgoing);
    // Cleared even when there is no client to send through: actions recorded meanwhile are
    // dropped, not queued.
    plan.mOutgoing.Clear();
}

bool BattlePlanManager::AddPoint(BattlePlan& plan, const OverlayPoint& point)
{
    OHI_UIOverlayLayer* layer = plan.mLayer.get();
    // Labels are children of the same layer, so they count towards this limit along with the
    // points.
    if (layer == nullptr || layer->GetChildCount() >= kMaxLayerChildren)
        return false;
    const float x = QuantizeCoordinate(point.x);
    const float y = QuantizeCoordinate(point.y);
    // The comparison is made on the grid: moving from 100 to 107 stays at 104 and adds nothing.
    // The first point of a line is exempt, so a line may start exactly where the last one ended.
    if (!plan.mNewLine && x == plan.mLastX && y == plan.mLastY)
        return false;
    OHI_UIOverlayLinePoint* linePoint = OHI_UIOverlayLinePoint::GetOrCreatePoint(mPointPool.get());
    layer->AddChild(linePoint, OHI_UIOverlayObject::kOnTop);
    linePoint->lineStart = plan.mNewLine;
    linePoint->SetColor(GetColor(plan.mColorIndex));
    linePoint->material = GetLineMaterial();
    linePoint->pixelWidth = plan.mLineWidth;
    linePoint->position = {x, y};
    linePoint->geometryDirty = true;
    // Cleared only once a point has really been added; after a refusal above, the next accepted
    // point still starts the line.
    plan.mNewLine = false;
    plan.mLastX = x;
    plan.mLastY = y;
    return true;
}

bool BattlePlanManager::Erase(BattlePlan& plan, const OverlayPoint& point, float radius)
{
    OHI_UIOverlayLayer* layer = plan.mLayer.get();
    if (layer == nullptr || layer->GetChildCount() >= kMaxLayerChildren)
        return false;
    const float x = QuantizeCoordinate(point.x);
    const float y = QuantizeCoordinate(point.y);
    if (!plan.mNewErase && x == plan.mLastEraseX && y == plan.mLastEraseY)
        return false;
    // When nothing was erased the remembered position and mNewErase stay as they were, and the
    // false result keeps ErasePoint from recording an action.
    if (!OHI_UIOverlayLinePoint::EraseAround(layer, {x, y}, QuantizeRadius(radius), mPointPool.get()))
        return false;
    plan.mNewErase = false;
    plan.mLastEraseX = x;
    plan.mLastEraseY = y;
    return true;
}

void BattlePlanManager::ClearPlanItems(BattlePlan& plan)
{
    // The labels must go before the children are moved: otherwise they would end up in the point
    // pool with mTexts still pointing at them.
    for (OHI_UIOverlayText*& text : plan.mTexts) {
        delete text;
        text = nullptr;
    }
    if (plan.mLayer)
        plan.mLayer->MoveChildrenTo(mPointPool.get());
    // With the old points gone, the next point must begin a line, and it must not be dropped for
    // matching the last position.
    plan.mNewLine = true;
    plan.mNewErase = true;
}

bool BattlePlanManager::SetTextItem(BattlePlan& plan, const OverlayPoint& point, int32_t colorIndex,
                                    uint8_t slot, const std::u16string& text)
{
    if (slot >= BattlePlan::kTextSlots || !plan.mLayer)
        return false;
    // A reference to the slot itself, so a label made below is stored in the plan at once. An
    // occupied slot keeps its label object, which is moved, recoloured and given the new text.
    OHI_UIOverlayText*& label = plan.mTexts[slot];
    if (label == nullptr)
        label = new OHI_UIOverlayText(plan.mLayer.get(), true);
    label->BringToFront();
    label->SetShown(true);
    if (HUDOverheadMap* map = GetOverheadMap()) {
        const MapTemplates::Text& style = map->GetTemplates().SecondTextPair();
        label->textStyle = style.style;
        label->textShadowStyle = style.shadow;
    }
    label->SetPosition({QuantizeCoordinate(point.x), QuantizeCoordinate(point.y)});
    // The palette colours have alpha 0x80, so labels are made opaque: 0x80FF0000 becomes
    // 0xFFFF0000. ColorDistance ignores alpha, so Republish still finds the same palette index.
    label->SetColor(GetColor(colorIndex) | 0xFF000000u);
    if (label->text != text)
        label->text = text;
    // Republish sends this id as the label's slot, so it must match the index in mTexts.
    label->id = slot;
    label->UpdateBounds();
    return true;
}

bool BattlePlanManager::DeleteText(BattlePlan& plan, uint8_t slot)
{
    if (slot >= BattlePlan::kTextSlots || plan.mTexts[slot] == nullptr)
        return false;
    delete plan.mTexts[slot];
    plan.mTexts[slot] = nullptr;
    return true;
}

bool BattlePlanManager::SnapPlan(BattlePlan& plan)
{
    OHI_UIOverlayLayer* layer = plan.mLayer.get();
    if (layer == nullptr)
        return false;
    for (OHI_UIOverlayObject* child = layer->GetLastChild(); child != nullptr;
         child = child->GetPrevSibling()) {
        // Labels share the layer and are skipped; SetTextItem has already put them on the grid.
        if (!child->IsA(OHI_UIOverlayLinePoint::ClassName()))
            continue;
        auto* point = static_cast<OHI_UIOverlayLinePoint*>(child);
        point->position = {QuantizeCoordinate(point->position.x), QuantizeCoordinate(point->position.y)};
        point->geometryDirty = true;
    }
    // The target of 800 lies below the 1200 children at which AddPoint stops, which leaves room
    // for further lines once this one has ended.
    OHI_UIOverlayLinePoint::ThinPoints(layer, kMaxPlanPoints, mPointPool.get());
    return true;
}

void BattlePlanManager::Republish(BattlePlan& plan)
{
    // The snap is recorded as an end-line action so that receivers run SnapPlan as well. A viewer
    // or a locked plan is sent as it stands.
    if (CanEdit() && !plan.mLocked && SnapPlan(plan))
        RecordLocal(plan, PlanAction(kActionEndLine));
    // Sends the edits still waiting first, so they go out ahead of the plan-begin action, on which
    // receivers empty the plan.
    Flush(plan);
    RecordAction(plan, PlanAction(kActionPlanBegin));
    OHI_UIOverlayLayer* layer = plan.mLayer.get();
    // Walks from the back-most child to the front-most. Receivers put each new item on top, so
    // sending in this order rebuilds the same stacking.
    for (OHI_UIOverlayObject* child = layer != nullptr ? layer->GetLastChild() : nullptr; child != nullptr;
         child = child->GetPrevSibling()) {
        if (!child->IsShown())
            continue;
        if (child->IsA(OHI_UIOverlayLinePoint::ClassName())) {
            auto* point = static_cast<OHI_UIOverlayLinePoint*>(child);
            // The style must come before the first point of its line: on receipt it sets mNewLine,
            // and without it the point would be joined to the previous line.
            if (point->IsLineStart()) {
                BattlePlanElement style = PlanAction(kActionLineStyle);
                style.valueA = point->pixelWidth;
                style.colour = static_cast<uint8_t>(ClosestColorIndex(point->GetColor()));
                RecordAction(plan, style);
            }
            BattlePlanElement linePoint = PlanAction(kActionLinePoint);
            linePoint.x = point->position.x;
            linePoint.y = point->position.y;
            RecordAction(plan, linePoint);
        } else if (child->IsA(OHI_UIOverlayText::ClassName())) {
            auto* label = static_cast<OHI_UIOverlayText*>(child);
            BattlePlanElement text = PlanAction(kActionSetText);
            text.x = label->position.x;
            text.y = label->position.y;
            text.colour = static_cast<uint8_t>(ClosestColorIndex(label->GetColor()));
            text.label = static_cast<uint8_t>(label->id);
            text.text = label->text;
            RecordAction(plan, text);
        }
    }
    RecordAction(plan, PlanAction(kActionPlanEnd));
    Flush(plan);
    // Reset after the recording above, because RecordLocal marks the plan as pending again.
    plan.mPending = false;
    plan.mRepublished = true;
    plan.mLastRepublish = GetTimeMs();
}

// ---- Editing

BattlePlan* BattlePlanManager::EditablePlan(int32_t id)
{
    // Checked before GetPlan, which would otherwise create a plan for a player who may not edit.
    if (!CanEdit())
        return nullptr;
    BattlePlan* plan = GetPlan(id);
    return plan != nullptr && !plan->mLocked ? plan : nullptr;
}

void BattlePlanManager::ClearPlan(int32_t id)
{
    if (BattlePlan* plan = EditablePlan(id)) {
        ClearPlanItems(*plan);
        RecordLocal(*plan, PlanAction(kActionClear));
    }
}

void BattlePlanManager::BeginLine(int32_t id)
{
    if (BattlePlan* plan = EditablePlan(id)) {
        // Nothing is recorded yet. AddLinePoint sends the style with the first accepted point, so
        // a line begun and abandoned costs no action.
        plan->mNewLine = true;
        plan->mLineWidth = mLineWidth;
        plan->mColorIndex = mColorIndex;
    }
}

void BattlePlanManager::AddLinePoint(int32_t id, const OverlayPoint& point)
{
    BattlePlan* plan = EditablePlan(id);
    if (plan == nullptr)
        return;
    plan->mLineWidth = mLineWidth;
    plan->mColorIndex = mColorIndex;
    // Read before the call, because AddPoint clears the flag when it succeeds.
    const bool newLine = plan->mNewLine;
    if (!AddPoint(*plan, point))
        return;
    if (newLine) {
        BattlePlanElement style = PlanAction(kActionLineStyle);
        style.valueA = mLineWidth;
        style.colour = static_cast<uint8_t>(mColorIndex);
        RecordLocal(*plan, style);
    }
    BattlePlanElement linePoint = PlanAction(kActionLinePoint);
    // The unrounded point is recorded; the receiver's AddPoint snaps it to the same grid position
    // as the local one.
    linePoint.x = point.x;
    linePoint.y = point.y;
    RecordLocal(*plan, linePoint);
}

void BattlePlanManager::EndLine(int32_t id)
{
    BattlePlan* plan = EditablePlan(id);
    if (plan == nullptr)
        return;
    // Receivers do the same snapping and thinning on the end-line action, so both sides apply the
    // same step to the finished line.
    SnapPlan(*plan);
    RecordLocal(*plan, PlanAction(kActionEndLine));
}

void BattlePlanManager::BeginErase(int32_t id)
{
    if (BattlePlan* plan = EditablePlan(id))
        plan->mNewErase = true;
}

void BattlePlanManager::ErasePoint(int32_t id, const OverlayPoint& point, float radius)
{
    BattlePlan* plan = EditablePlan(id);
    if (plan == nullptr)
        return;
    // Erase clears this flag on success, so it is saved first. The begin-erase action then goes
    // out just ahead of the first erasure that changed something.
    const bool newErase = plan->mNewErase;
    if (!Erase(*plan, point, radius))
        return;
    if (newErase)
        RecordLocal(*plan, PlanAction(kActionBeginErase));
    BattlePlanElement erase = PlanAction(kActionErase);
    erase.x = point.x;
    erase.y = point.y;
    erase.valueB = radius;
    RecordLocal(*plan, erase);
}

void BattlePlanManager::AddText(int32_t id, const OverlayPoint& point, int32_t colorIndex, uint8_t slot,
                                const std::u16string& text)
{
    BattlePlan* plan = EditablePlan(id);
    // SetTextItem also rejects a slot of 16 or more, so an invalid slot is neither drawn nor
    // recorded.
    if (plan == nullptr || !SetTextItem(*plan, point, colorIndex, slot, text))
        return;
    BattlePlanElement action = PlanAction(kActionSetText);
    action.x = point.x;
    action.y = point.y;
    action.colour = static_cast<uint8_t>(colorIndex);
    action.label = slot;
    action.text = text;
    RecordLocal(*plan, action);
}

void BattlePlanManager::RemoveText(int32_t id, uint8_t slot)
{
    BattlePlan* plan = EditablePlan(id);
    if (plan == nullptr || !DeleteText(*plan, slot))
        return;
    BattlePlanElement action = PlanAction(kActionRemoveText);
    action.label = slot;
    RecordLocal(*plan, action);
}

// ---- Life and messages

void BattlePlanManager::Update(float seconds)
{
    mSendTimer += seconds;
    if (mSendTimer < 1.0f)
        return;
    // Set to zero rather than reduced by one second, so a frame of 3.5 seconds causes one pass,
    // not three.
    mSendTimer = 0.0f;
    const uint32_t now = GetTimeMs();
    for (auto& [id, plan] : mPlans) {
        Flush(*plan);
        // The unsigned difference stays right when the millisecond counter wraps: a change at
        // 4294967290 seen at 10 is 16 ms old.
        if (plan->mPending && now - plan->mLastChange > kRepublishDelayMs)
            Republish(*plan);
    }
}

// mRepublished tells a plan that has never been republished from one republished at time 0, so the
// first request is answered whatever the clock reads.
void BattlePlanManager::RepublishAsked(BattlePlan& plan)
{
    // Anyone may relay a republish request: each plan answers one at most every 20 s.
    if (plan.mRepublished && GetTimeMs() - plan.mLastRepublish < kRepublishDelayMs)
        return;
    Republish(plan);
}

void BattlePlanManager::SwitchFlag(bool& flag, bool on)
{
    // A repeated switch to the same state must not wipe the plans already received.
    if (flag == on)
        return;
    flag = on;
    DeleteAllPlans();
    RefreshMapLayers();
}

bool BattlePlanManager::ApplyReceived(BattlePlan* plan, const BattlePlanElement& action)
{
    // These actions concern the manager, not one plan, so they are handled before the null test
    // and work even if the message names an unknown continent.
    switch (action.action) {
    case kActionRepublishChanged:
    case kActionRepublishAll:
        for (auto& [id, each] : mPlans)
            if (action.action == kActionRepublishAll || each->mPending)
                RepublishAsked(*each);
        return true;
    case kActionEditOn:
    case kActionEditOff:
        SwitchFlag(mEditEnabled, action.action == kActionEditOn);
        // Returned even when the flag did not change; HandleMessage then simply fetches the same
        // plan again.
        return false;
    case kActionViewOn:
    case kActionViewOff:
        SwitchFlag(mViewEnabled, action.action == kActionViewOn);
        return false;
    default:
        break;
    }
    if (plan == nullptr)
        return true;
    switch (action.action) {
    case kActionClear:
        ClearPlanItems(*plan);
        break;
    case kActionLineStyle:
        plan->mNewLine = true;
        plan->mLineWidth = action.valueA;
        // The index comes from the message and may lie beyond the palette; GetColor then falls
        // back to colour 0.
        plan->mColorIndex = action.colour;
        break;
    case kActionLinePoint:
        AddPoint(*plan, {action.x, action.y});
        break;
    case kActionEndLine:
        SnapPlan(*plan);
        break;
    case kActionBeginErase:
        plan->mNewErase = true;
        break;
    case kActionErase:
        Erase(*plan, {action.x, action.y}, action.valueB);
        break;
    case kActionSetText:
        // Cut by UTF-16 units, so a label of 70 units keeps its first 64.
        SetTextItem(*plan, {action.x, action.y}, action.colour, action.label,
                    action.text.substr(0, kMaxTextLength));
        break;
    case kActionRemoveText:
        DeleteText(*plan, action.label);
        break;
    case kActionPlanBegin:
        // The lock holds until plan-end and closes the plan to local edits through EditablePlan.
        // Received actions do not test it, so the content that follows is still drawn.
        plan->mLocked = true;
        ClearPlanItems(*plan);
        break;
    case kActionPlanEnd:
        plan->mLocked = false;
        break;
    default:
        break;
    }
    return true;
}

void BattlePlanManager::HandleMessage(BattlePlanMessage& message)
{
    const int32_t id = message.GetPlanId();
    BattlePlan* plan = GetPlan(id);
    if (plan == nullptr)
        LogWrite(LOG_ERROR, "BattlePlanManager", "HandleMessage", "Plan %d names no known continent", id);
    else if (plan->mLayer->id != message.GetSenderId()) {
        // A plan shows one sender's drawing, so the items of the previous sender go before the
        // first action of the new one is applied.
        ClearPlanItems(*plan);
        plan->mLayer->id = message.GetSenderId();
    }
    const uint32_t count = std::min(message.GetActionCount(), BattlePlanMessage::kMaxActions);
    // Runs for a null plan too, since the message may still carry republish requests or switches.
    for (uint32_t i = 0; i < count; ++i) {
        const BattlePlanElement* action = message.GetAction(i);
        if (action != nullptr && !ApplyReceived(plan, *action)) {
            // The switch deleted every plan: the rest of the message draws on a fresh one of the same sender.
            plan = GetPlan(id);
            // Marks the fresh plan with this sender; otherwise the sender's next message could be
            // taken for a change of sender and clear the drawing.
            if (plan != nullptr)
                plan->mLayer->id = message.GetSenderId();
        }
    }
}
