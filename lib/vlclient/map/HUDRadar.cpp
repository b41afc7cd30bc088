// The HUD's radar window: binding its page, the per-frame blips, range and floor plan, and its settings.
#include "vlclient/map/HUDRadar.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIEllipse.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/AsciiCase.h"
#include "utils/IniFile.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/social/ClientSquadMember.h"
#include "vlclient/social/SquadManager.h"
#include "vlengine/TerrainSurfaces.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

namespace {

// Runs the radar: a north-up map centred on the player, with blips for nearby objects, a floor
// plan indoors and a heading tape in the small form. Attach finds the widgets, builds the overlay
// map and fills the blip pools; Update then rewinds the pools each frame, settles the range,
// places blips and hides those left over. A change of range or size recomputes the pixel scale and
// the map zoom, and lets go of the building so that its plan is laid out afresh. Object events
// keep the player and building pointers valid, and Detach undoes the registrations before the
// overlay map is freed.
constexpr int32_t kAngleUnits = 16384;
constexpr int32_t kQuarterTurn = 4096;
// (6144 - heading) puts north of the tape under its centre.
constexpr int32_t kTapeOffset = 6144;
// This is 16384 / (2 * pi), which turns the radians of atan2 into the 14-bit units of a heading.
constexpr double kAngleUnitsPerRadian = 2607.5945;
constexpr float kBlipScale = 0.6f;
constexpr int32_t kFloorCount = 5;
// The building type whose holding lets the radar see stealth level 1 in the empire's areas.
constexpr int32_t kCommunicationsType = 2;

// The remainder of a negative number is negative in C++, hence the second step: -1 gives 16383,
// and 16384 gives 0.
int32_t WrapAngle(int32_t angle)
{
    return ((angle % kAngleUnits) + kAngleUnits) % kAngleUnits;
}

// The "Rotation" of a widget facing a 14-bit heading.
float TurnsOf(int32_t heading)
{
    // Headings grow the opposite way from widget turns and start a quarter turn apart: heading 0
    // gives 0.25, 4096 gives 0 and 8192 gives 0.75.
    return static_cast<float>(WrapAngle(kQuarterTurn - heading)) / static_cast<float>(kAngleUnits);
}

// The position in this table is the kind number, used alike by kVehicleKinds and the mKinds pools,
// so entries must not be moved alone. Kind 6 has no template and therefore never yields a blip.
const char* const kKindTemplates[HUDRadar::kKindCount] = {
    "AmsBlip",      "AntBlip",     "DelivererBlip", "EnforcerBlip", "GalaxyBlip",
    "HarasserBlip", nullptr,       "LightningBlip", "RirarodoBlip", "MarauderBlip",
    "MaxBlip",      "MissileBlip", "MosquitoBlip",  "ProwlerBlip",  "QuadBlip",
    "ReaverBlip",   "SunderBlip",  "ThresherBlip",  "VanguardBlip"};

// Ties an object's class name to its kind, which is an index into kKindTemplates.
struct VehicleKind {
    const char* name;
    int32_t kind;
};
// Several names may share a kind: quadassault and quadstealth both draw from pool 14. A vehicle
// whose class name is not listed gets no blip.
const VehicleKind kVehicleKinds[] = {{"ams", 0},
                                     {"ant", 1},
                                     {"mediumtransport", 2},
                                     {"twomanheavybuggy", 3},
                                     {"dropship", 4},
                                     {"two_man_assault_buggy", 5},
                                     {"lightning", 7},
                                     {"rirarodo", 8},
                                     {"threemanheavybuggy", 9},
                                     {"mosquito", 12},
                                     {"prowler", 13},
                                     {"quadassault", 14},
                                     {"quadstealth", 14},
                                     {"lightgunship", 15},
                                     {"apc", 16},
                                     {"twomanhoverbuggy", 17},
                                     {"vanguard", 18}};

// The radar overlay's layers in the order they are made, with their index in the layer table.
struct RadarLayer {
    // The slot in mLayers, which is independent of the row's place in the creation order.
    int32_t index;
    const char* name;
    // A row with false here hangs under the nearest top-level row above it.
    bool topLevel;
};
// The order of rows builds the tree: the four rows after radar_building become its children, and
// radar_tower then starts a new branch. The first row has to be top-level, since a child needs a
// parent already made.
const RadarLayer kRadarLayers[HUDRadar::kLayerCount] = {{2, "radar_building", true},
                                                        {4, "radar_building_soi", false},
                                                        {5, "radar_building_struct", false},
                                                        {6, "radar_building_inside", false},
                                                        {7, "radar_building_text", false},
                                                        {3, "radar_tower", true},
                                                        {8, "radar_tower_soi", false},
                                                        {9, "radar_tower_struct", false},
                                                        {10, "radar_tower_inside", false},
                                                        {11, "radar_tower_text", false},
                                                        {1, "radar_squad", true},
                                                        {0, "radar_waypoint", true}};

// A building kind's floor plan: the heights above its base where the floors end, and where the picture's
// reference point lies at what scale.
struct FloorPlan {
    // Becomes part of the style path in UpdateBuildingMap, so it must agree with the names of the
    // pictures in the page.
    const char* name;
    // Exclusive upper ends in rising order. For "amp", a height of 0 is not below -9 or -2 but is
    // below 3, which makes it floor 2.
    double thresholds[kFloorCount];
    // The offsets are in picture pixels and are turned with the building before they are used.
    double offsetX;
    double offsetY;
    // Picture pixels for one world unit; at 2, a picture 200 pixels wide covers 100 units.
    double scale;
};
// Rows are indexed by building type, so their order is fixed by the numbers that GetBuildingType
// returns.
const FloorPlan kFloorPlans[] = {{"default", {100, 100, 100, 100, 100}, 0, 0, 2},
                                 {"amp", {-9, -2, 3, 7, 100}, 15, -2, 2},
                                 {"comm", {-11, -3, 2, 10, 100}, -19, -1, 2},
                                 {"bio", {-12, -2, 6, 100, 100}, -4, -32, 2},
                                 {"tech", {-11.2, -0.15, 14, 100, 100}, -11, -78, 2},
                                 {"drop", {-12, -1.5, 3, 9, 100}, -67, 94, 2},
                                 {"orbital", {10, 100, 100, 100, 100}, 2, -14, 2},
                                 {"station", {21, 100, 100, 100, 100}, -9, -15, 2},
                                 {"warpgate", {0, 0, 0, 0, 0}, 0, 0, 2},
                                 {"bridgestart", {0, 0, 0, 0, 0}, 0, 0, 2},
                                 {"bridgemid", {0, 0, 0, 0, 0}, 0, 0, 2},
                                 {"bridgeend", {0, 0, 0, 0, 0}, 0, 0, 2}};
constexpr int32_t kFloorPlanCount = static_cast<int32_t>(sizeof kFloorPlans / sizeof kFloorPlans[0]);

const FloorPlan& FloorPlanOf(int32_t kind)
{
    // Definitions may carry any number: an unknown kind has the default plan.
    return kind >= 0 && kind < kFloorPlanCount ? kFloorPlans[kind] : kFloorPlans[0];
}

// The cast is unchecked, so T has to match typeId. A null parent gives null, which lets Attach
// chain lookups: without "Control", its "MainControl" and the buttons inside come out null too.
template <class T> T* RadarFind(UIBaseObject* parent, const std::string& path, int typeId)
{
    return parent != nullptr ? static_cast<T*>(parent->GetObjectFromPath(path, typeId)) : nullptr;
}

void ShowWidget(UIWidget* widget, bool on)
{
    if (widget != nullptr)
        widget->SetVisible(on);
}

// Rounds to whole pixels: a blip of 20 by 10 becomes 12 by 6.
void ScaleBlip(UIImage* blip)
{
    const UIPoint size = blip->GetSize();
    blip->SetSize({static_cast<int32_t>(std::lround(size.x * kBlipScale)),
                   static_cast<int32_t>(std::lround(size.y * kBlipScale))});
    blip->SetStretch(true);
}

Vector3d PositionOf(const GameObject& object)
{
    const MessageVector at = object.GetPosition();
    return {at.x, at.y, at.z};
}

int32_t YawOf(const GameObject& object)
{
    // The third angle is the turn about the vertical axis, in the same 14-bit units as a heading.
    return object.GetAngles()[2];
}

bool SameColor(const UIColor& a, const UIColor& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

HUDRadar::HUDRadar()
{
    mPageName = "Radar";
    mMovable = true;
    mResizable = true;
}

// The object manager holds this radar as an observer, perhaps without any page being bound, so
// each of the three states alone calls for Detach.
HUDRadar::~HUDRadar()
{
    if (mPage != nullptr || mObservingEvents || mPlayer != nullptr)
        Detach();
}

// The map is built on the first call and shared afterwards. Names are matched with their exact
// case; a null or unknown name gives -1, which UpdateBlips takes as "no blip".
int32_t HUDRadar::KindOfVehicle(const char* name)
{
    static const std::map<std::string, int32_t> kinds = [] {
        std::map<std::string, int32_t> map;
        for (const VehicleKind& entry : kVehicleKinds)
            map.emplace(entry.name, entry.kind);
        return map;
    }();
    if (name == nullptr)
        return -1;
    const auto found = kinds.find(name);
    return found != kinds.end() ? found->second : -1;
}

// Takes the first threshold that lies above the height. For "tech", a height of 5 passes -11.2 and
// -0.15 and stops at 14, giving floor 2; a height equal to a threshold belongs to the next floor
// up.
int32_t HUDRadar::FloorForHeight(int32_t kind, double height)
{
    const FloorPlan& plan = FloorPlanOf(kind);
    for (int32_t floor = 0; floor < kFloorCount; ++floor)
        if (height < plan.thresholds[floor])
            return floor;
    // Above every threshold: the top floor.
    return kFloorCount - 1;
}

// ---- Services

GameObject* HUDRadar::GetInitialPlayer()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}

SquadManager* HUDRadar::GetSquads()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

FacilityRegistry* HUDRadar::GetFacilities()
{
    GameObjectManager* objects = GameObjectManager::Instance();
    return objects != nullptr ? objects->GetFacilityRegistry() : nullptr;
}

bool HUDRadar::IsAutoRangeOn()
{
    UserOptions* options = UserOptions::Instance();
    // Without an options object the automatic range counts as on.
    return options == nullptr || options->Current().radarAuto;
}

bool HUDRadar::IsBaseSurface(int32_t x, int32_t y)
{
    return TerrainSurfaces::Instance().IsBase(static_cast<float>(x), static_cast<float>(y));
}

int32_t HUDRadar::GetCurrentZone()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetZoneId() : 0;
}

std::string HUDRadar::GetCurrentMapName()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetCurrentMapName() : std::string();
}

// ---- Binding the page

bool HUDRadar::Attach(UIPage* page)
{
    bool result = HUDWindow::Attach(page);
    GameObjectManager* objects = GameObjectManager::Instance();
    // A registration that already stands is kept, so attaching again does not register twice.
    // Failure makes the result false but does not stop the binding below.
    if (!mObservingEvents)
        mObservingEvents =
            objects != nullptr && objects->StartObservingEvent(this, kEventControlledObjectChanged);
    if (!mObservingEvents)
        result = false;
    // The player may already be in the world when the HUD is made.
    if (mPlayer == nullptr)
        ObservePlayer(GetInitialPlayer());

    // A widget that is not in the page leaves its pointer null, and the code that uses these
    // members tests for that.
    if (page != nullptr) {
        mControl = RadarFind<UIPage>(page, "Control", UITypePage);
        mMainControl = RadarFind<UIPage>(mControl, "MainControl", UITypePage);
        mDistance = RadarFind<UIText>(mMainControl, "Distance", UITypeText);
        mUp = RadarFind<UIButton>(mMainControl, "Up", UITypeButton);
        mDown = RadarFind<UIButton>(mMainControl, "Down", UITypeButton);
        mMinimize = RadarFind<UIButton>(mControl, "Minimize", UITypeButton);
        mToggleSize = RadarFind<UICheckbox>(mControl, "ToggleSize", UITypeCheckbox);
        mBackgroundImage = RadarFind<UIImage>(page, "Background", UITypeImage);
        mHeadingPage = RadarFind<UIPage>(page, "HeadingPage", UITypePage);
        mHeading = RadarFind<UIImage>(mHeadingPage, "Heading", UITypeImage);
        mMapPage = RadarFind<UIPage>(page, "MapPage", UITypePage);
        mFov = RadarFind<UIEllipse>(mMapPage, "FOV", UITypeEllipse);
        mPlayerBlip = RadarFind<UIImage>(mMapPage, "PlayerBlip", UITypeImage);
        mVehicleFinder = RadarFind<UIEllipse>(mMapPage, "VehicleFinder", UITypeEllipse);
        mCompass = RadarFind<UIImage>(mMapPage, "Compass", UITypeImage);
        mBuildingImage = RadarFind<UIImage>(mMapPage, "Building", UITypeImage);
        // These four report presses and checks to this object. ForgetWidgets takes the callback
        // off the same four.
        for (UIWidget* widget : {static_cast<UIWidget*>(mUp), static_cast<UIWidget*>(mDown),
                                 static_cast<UIWidget*>(mMinimize), static_cast<UIWidget*>(mToggleSize)})
            if (widget != nullptr)
                widget->AddCallback(this);
        ShowWidget(mHeading, true);
        ShowWidget(mHeadingPage, false);
        ShowWidget(mBuildingImage, false);
        ShowWidget(mFov, false);
        if (mMapPage != nullptr)
            mMapPage->SetProperty("ClipToPage", u"true");
        // The finder's own colour is kept because the blip of the player's vehicle is painted with
        // it in UpdateBlips.
        if (mVehicleFinder != nullptr)
            mOwnVehicleColor = mVehicleFinder->GetColor();

        UIWidget* mapWidget = RadarFind<UIWidget>(mMapPage, "OverheadMap", UITypeWidget);
        mMapWidget = OverheadMap::FromWidget(mapWidget);
        // A widget of another type is dropped below, and mOverlayMap then stays empty.
        if (mMapWidget != nullptr && AsciiEqualsNoCase(mMapWidget->GetTypeName(), OverheadMap::kTag)) {
            mOverlayMap = std::make_unique<OHI_UIOverlayMap>();
            // The widget gets a bare pointer while the radar keeps ownership, so Detach has to
            // clear it before the overlay map is destroyed.
            mMapWidget->SetOverlayMap(mOverlayMap.get());
            mMapWidget->SetLevel(1);
            mMapWidget->SetZoom(1.0f);
            OHI_UIOverlayLayer* top = nullptr;
            for (const RadarLayer& layer : kRadarLayers) {
                OHI_UIOverlayLayer* parent = layer.topLevel ? mOverlayMap.get() : top;
                OHI_UIOverlayLayer* made = parent->GetOrCreateSubLayer(InternedName(layer.name), true);
                // Remembered as the parent for the child rows that follow.
                if (layer.topLevel)
                    top = made;
                mLayers[static_cast<size_t>(layer.index)] = made;
            }
            MakeWaypointItems();
        } else {
            mMapWidget = nullptr;
        }

        mSoldiers = {};
        mSoldiers.templateBlip = RadarFind<UIImage>(mMapPage, "SoldierBlip", UITypeImage);
        // The soldier template is itself the first blip of its pool. The templates of the other
        // kinds stay out of their pools and serve only to be cloned.
        if (mSoldiers.templateBlip != nullptr) {
            ScaleBlip(mSoldiers.templateBlip);
            mSoldiers.blips.push_back(mSoldiers.templateBlip);
        }
        mSquadBlips.clear();
        for (int32_t i = 0; i < kSquadBlipCount; ++i) {
            // Blips that are missing are skipped, which leaves the list short; UpdateBlips then
            // draws no one as a squad member.
            if (UIImage* blip = RadarFind<UIImage>(mMapPage, "SquadBlip" + std::to_string(i), UITypeImage)) {
                ScaleBlip(blip);
                blip->SetVisible(false);
                mSquadBlips.push_back(blip);
            }
        }
        for (int32_t kind = 0; kind < kKindCount; ++kind) {
            Pool& pool = mKinds[static_cast<size_t>(kind)];
            pool = {};
            if (kKindTemplates[kind] == nullptr)
                continue;
            pool.templateBlip = RadarFind<UIImage>(mMapPage, kKindTemplates[kind], UITypeImage);
            if (pool.templateBlip != nullptr)
                ScaleBlip(pool.templateBlip);
        }
    }

    // Without the object manager yet the radar still takes its layout: Update registers for the player later.
    if (page == nullptr)
        return result;
    mHoverOpacity = 0.8f;
    mNormalOpacity = 0.2f;
    mFocusFollowsPointer = true;
    SetRange(kRanges[mRangeIndex]);
    // SetRange does nothing when the range is already the current one, so the text is written here
    // for that case as well.
    if (mDistance != nullptr) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(mRange));
        mDistance->SetLocalText(UINarrowToWide(text));
    }
    // The rectangle is ignored by the handler; the call is made to compute scale and zoom from the
    // widgets just found.
    OnWindowRectChanged(page, UIRect{});
    LoadLayout();
    return result;
}

// Callbacks come off while the pointers are still known. The map widget is left to Detach, which
// must first take the overlay map away from it.
void HUDRadar::ForgetWidgets()
{
    for (UIWidget* widget : {static_cast<UIWidget*>(mUp), static_cast<UIWidget*>(mDown),
                             static_cast<UIWidget*>(mMinimize), static_cast<UIWidget*>(mToggleSize)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mMapPage = nullptr;
    mFov = nullptr;
    mPlayerBlip = nullptr;
    mVehicleFinder = nullptr;
    mCompass = nullptr;
    mBuildingImage = nullptr;
    mBackgroundImage = nullptr;
    mHeadingPage = nullptr;
    mHeading = nullptr;
    mControl = nullptr;
    mMinimize = nullptr;
    mToggleSize = nullptr;
    mMainControl = nullptr;
    mDistance = nullptr;
    mUp = nullptr;
    mDown = nullptr;
}

void HUDRadar::Detach()
{
    // The layout is saved first, while the page and the size check box are still bound;
    // SaveSettings reads the check box.
    if (mPage != nullptr)
        SaveLayout();
    ObservePlayer(nullptr);
    GameObjectManager* objects = GameObjectManager::Instance();
    if (mObservingEvents && objects != nullptr)
        objects->StopObservingEvent(this, kEventControlledObjectChanged);
    mObservingEvents = false;
    ReleaseBuilding();
    ForgetWidgets();
    // Must come before mOverlayMap is reset, or the widget would keep a pointer to a destroyed
    // map. The layer and waypoint pointers are cleared for the same reason.
    if (mMapWidget != nullptr)
        mMapWidget->SetOverlayMap(nullptr);
    mMapWidget = nullptr;
    mLayers.fill(nullptr);
    mWaypointPins.fill(nullptr);
    mWaypointIcons.fill(nullptr);
    mOverlayMap.reset();
    // The blips stay children of "MapPage": the UI owns them.
    mSoldiers = {};
    mSquadBlips.clear();
    for (Pool& pool : mKinds)
        pool = {};
    mHighlighted = nullptr;
    // The base class goes last, since the steps above still rely on the bound page.
    if (mPage != nullptr)
        HUDWindow::Detach();
}

// ---- Window events

void HUDRadar::OnShow(UIWidget* widget)
{
    if (widget != nullptr && widget == mPage)
        OnWindowRectChanged(mPage, UIRect{});
}

void HUDRadar::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // The buttons stop at the ends of the range list; wrapping is for callers that pass true.
    if (widget == mUp)
        RangeUp(false);
    else if (widget == mDown)
        RangeDown(false);
    else if (widget == mMinimize)
        SetMinimized(true);
}

void HUDRadar::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr || widget != mToggleSize)
        return;
    mLayoutDirty = true;
    SetLargeMode(mToggleSize->IsChecked());
}

// Sizes are read from the widgets, not from the rectangle, so callers may pass an empty one to
// force a new scale.
void HUDRadar::OnWindowRectChanged(UIWidget* widget, const UIRect& /*rect*/)
{
    if (widget != nullptr && widget == mPage && mMapWidget != nullptr)
        ApplyRangeScale();
}

void HUDRadar::OnFocusChanged(bool focused)
{
    ShowWidget(mControl, focused);
    if (mBackgroundImage != nullptr) {
        UIRect rect = mBackgroundImage->GetRect();
        // The top edge sits 12 pixels higher while the controls are showing.
        rect.top = focused ? 8 : 20;
        mBackgroundImage->SetRect(rect);
    }
}

void HUDRadar::OnMoveStart()
{
    ShowWidget(mMapWidget, false);
}

void HUDRadar::OnMoveEnd()
{
    mLayoutDirty = true;
    ShowWidget(mMapWidget, true);
}

void HUDRadar::OnResizeStart()
{
    ShowWidget(mMapWidget, false);
    // OnResizeEnd brings back the map but not the plan. UpdateBuildingMap shows the plan once the
    // changed size has made it release the building and lay the picture out again.
    ShowWidget(mBuildingImage, false);
}

void HUDRadar::OnResizeEnd()
{
    OnMoveEnd();
}

// ---- Range

void HUDRadar::ChangeRange(float range)
{
    mRange = range;
    // Kept in step with mRange so that UpdateBlips can compare squared distances without a square
    // root.
    mRangeSquared = range * range;
    if (mDistance != nullptr) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(range));
        mDistance->SetLocalText(UINarrowToWide(text));
    }
    ApplyRangeScale();
}

void HUDRadar::SetRange(float range)
{
    // An equal range is left alone, which avoids releasing the building and laying out its plan
    // for nothing.
    if (range != mRange)
        ChangeRange(range);
}

// The width of the circle spans twice the range: 200 pixels at range 100 make 1 pixel per unit.
// The map's zoom is the inverse, units per pixel, taken from the map widget's own width.
void HUDRadar::ApplyRangeScale()
{
    if (mFov != nullptr)
        mPixelsPerUnit = static_cast<float>(mFov->GetWidth()) / (2.0f * mRange);
    if (mMapWidget != nullptr && mMapWidget->GetWidth() > 0)
        mMapWidget->SetZoom(2.0f * mRange / static_cast<float>(mMapWidget->GetWidth()));
    // The plan's size depends on the range. With the building released, the next UpdateBuildingMap
    // treats it as new and sizes the picture again.
    if (mBuildingImage != nullptr)
        ReleaseBuilding();
}

// The sign of the step is what counts, not its size. At either end the index stays put, or jumps
// to the opposite end with wrap.
void HUDRadar::StepRange(int32_t step, bool wrap)
{
    if (step > 0)
        mRangeIndex = wrap && mRangeIndex == kMaxRangeStep ? 0 : std::min(mRangeIndex + 1, kMaxRangeStep);
    else
        mRangeIndex = wrap && mRangeIndex == 0 ? kMaxRangeStep : std::max(mRangeIndex - 1, 0);
    SetRange(kRanges[mRangeIndex]);
    mLayoutDirty = true;
    // The stepped range is what this situation gets the next time.
    if (mRangeMode == 1)
        mInsideRange = mRange;
    else if (mRangeMode == 2)
        mBaseRange = mRange;
    else if (mRangeMode == 3)
        mOutsideRange = mRange;
}

void HUDRadar::RangeUp(bool wrap)
{
    StepRange(1, wrap);
}

void HUDRadar::RangeDown(bool wrap)
{
    StepRange(-1, wrap);
}

void HUDRadar::SetFieldOfView(float fieldOfView)
{
    if (mFov == nullptr)
        return;
    auto* root = dynamic_cast<UIWidget*>(mFov->GetRoot());
    if (root == nullptr || root->GetHeight() <= 0)
        return;
    // The angle given is vertical and in radians; the aspect ratio of the root widget turns it
    // into the horizontal one.
    const double aspect = static_cast<double>(root->GetWidth()) / root->GetHeight();
    // Half the horizontal angle as a fraction of a turn. With a square screen and an angle of pi /
    // 2 it is 0.125, so the arc runs from 0.625 to 0.875.
    const double x = std::atan(std::tan(fieldOfView / 2.0) * aspect) / (2.0 * std::numbers::pi);
    mFov->SetArc(static_cast<float>(0.75 - x), static_cast<float>(0.75 + x));
    mFov->MarkGeometryStale();
}

// Restarts the countdown and the blinking, beginning with the highlight colour. UpdateBlips
// compares this pointer with the objects it draws and does not follow it.
void HUDRadar::HighlightSquadMember(GameObject* member)
{
    mHighlighted = member;
    mHighlightRemaining = kHighlightMs;
    mHighlightElapsed = 0;
    mHighlightPhase = false;
}

void HUDRadar::SetLargeMode(bool large)
{
    if (mPage == nullptr)
        return;
    if (!large) {
        // The size is recorded only when leaving the large form. A repeated call for the small
        // form would otherwise store the small size as the one to return to.
        if (mLargeMode) {
            mLargeWidth = mPage->GetWidth();
            mLargeHeight = mPage->GetHeight();
        }
        ShowWidget(mMapPage, false);
        ShowWidget(mBackgroundImage, false);
        ShowWidget(mMainControl, false);
        ShowWidget(mHeadingPage, true);
        // The small form is just as tall as the minimize button; without that button the page
        // keeps its size.
        if (mMinimize != nullptr)
            mPage->SetSize({kSmallWidth, mMinimize->GetHeight()});
    } else {
        ShowWidget(mMapPage, true);
        ShowWidget(mBackgroundImage, true);
        ShowWidget(mMainControl, true);
        ShowWidget(mHeadingPage, false);
        mPage->SetSize({mLargeWidth, mLargeHeight});
    }
    // Set last because the test above needs the previous form.
    mLargeMode = large;
}

// ---- Settings

bool HUDRadar::LoadSettings(const std::string& section, IniFile& file)
{
    const float distance = static_cast<float>(file.ReadFloat(section, "distance", 200.0));
    // A stored range outside what the radar can show keeps its default.
    auto range = [&](const char* key, float fallback) {
        // Both limits are accepted, and a value that fails the comparison takes the fallback: a
        // stored inside range of 5 becomes 50.
        const double value = file.ReadFloat(section, key, fallback);
        return value >= 10.0 && value <= 1000.0 ? static_cast<float>(value) : fallback;
    };
    mInsideRange = range("inside_range", 50.0f);
    mBaseRange = range("base_range", 100.0f);
    mOutsideRange = range("outside_range", 200.0f);
    for (int32_t i = 0; i <= kMaxRangeStep; ++i) {
        // Only an exact step of the list is taken. Any other stored distance leaves the range and
        // its index as they were.
        if (distance == kRanges[i]) {
            mRangeIndex = i;
            SetRange(distance);
        }
    }
    // Recorded here because mLargeMode is overwritten below before SetLargeMode runs; for a stored
    // small form that method would then see no large form to remember.
    if (mPage != nullptr) {
        mLargeWidth = mPage->GetWidth();
        mLargeHeight = mPage->GetHeight();
    }
    if (mToggleSize != nullptr) {
        mLargeMode = file.ReadBool(section, "mode", true);
        mToggleSize->SetChecked(mLargeMode);
        SetLargeMode(mLargeMode);
    }
    return true;
}

bool HUDRadar::SaveSettings(const std::string& section, IniFile& file)
{
    file.WriteFloat(section, "distance", mRange);
    file.WriteBool(section, "mode", mToggleSize != nullptr && mToggleSize->IsChecked());
    // The large form's size is written even while the radar is small, so the way back to it is not
    // lost.
    file.WriteInt(section, "w", mLargeWidth);
    file.WriteInt(section, "h", mLargeHeight);
    file.WriteFloat(section, "inside_range", mInsideRange);
    file.WriteFloat(section, "base_range", mBaseRange);
    file.WriteFloat(section, "outside_range", mOutsideRange);
    return true;
}

// ---- Objects

void HUDRadar::ObservePlayer(GameObject* player)
{
    GameObjectManager* objects = GameObjectManager::Instance();
    // The old player is released before the pointer changes. Passing null only ends the
    // observation, which is how Detach and the deletion event use this.
    if (mPlayer != nullptr && objects != nullptr)
        objects->StopObservingObject(this, mPlayer, kEventObjectDeleted);
    mPlayer = player;
    if (mPlayer != nullptr && objects != nullptr)
        objects->StartObservingObject(this, mPlayer, kEventObjectDeleted);
}

// Forgets the building but leaves the picture alone; callers that leave the indoors hide it
// themselves. The next UpdateBuildingMap looks for the nearest building again.
void HUDRadar::ReleaseBuilding()
{
    GameObjectManager* objects = GameObjectManager::Instance();
    if (mBuilding != nullptr && objects != nullptr)
        objects->StopObservingObject(this, mBuilding, kEventObjectDeleted);
    mBuilding = nullptr;
}

void HUDRadar::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (event.id == kEventControlledObjectChanged) {
        // The cast rests on the event id. A change of controlled object moves the deletion watch
        // to the new one.
        ObservePlayer(static_cast<const ControlledObjectChangedEvent&>(event).newObject);
    } else if (event.id == kEventObjectDeleted) {
        // The null test keeps an event without an object from matching an empty mBuilding.
        if (event.object != nullptr && event.object == mBuilding)
            ReleaseBuilding();
        else if (event.object == mPlayer)
            ObservePlayer(nullptr);
        if (event.object != nullptr && event.object == mHighlighted)
            mHighlighted = nullptr;
    }
}

int32_t HUDRadar::PlayerHeading()
{
    ClientGameObject* client = mPlayer != nullptr ? mPlayer->mClientObject : nullptr;
    // Without a client object the body's yaw stands in for the direction of view; without a player
    // the heading is 0.
    if (client == nullptr)
        return mPlayer != nullptr ? WrapAngle(YawOf(*mPlayer)) : 0;
    Vector3d eye;
    EulerAngles16 angles;
    client->GetEyePoint(eye, angles);
    // The view direction is wanted, not the body's, so only the angles are used and the eye
    // position is dropped.
    return WrapAngle(angles.z);
}

bool HUDRadar::IsHiddenFromRadar(ClientGameObject* object)
{
    GameObject* target = object != nullptr ? object->GetGameObject() : nullptr;
    // With no object or no player there is nothing to compare, and the object counts as hidden.
    if (target == nullptr || mPlayer == nullptr)
        return true;
    // The vehicle the player is riding in is shown whatever its stealth level.
    if (target->IsKindOf(kGameObjectTypeVehicle) && mPlayer->mParent == target)
        return false;
    const int32_t level = target->GetRadarStealthLevel();
    const bool sameEmpire = target->mEmpire == mPlayer->mEmpire;
    // Level 0 is seen by everyone and level 2 by its own empire alone. Level 1 is also seen by its
    // own empire, and by others under the conditions below; any other level is hidden from both
    // sides.
    switch (level) {
    case 0:
        return false;
    case 1: {
        if (sameEmpire)
            return false;
        FacilityRegistry* facilities = GetFacilities();
        // Seen only inside an area of the player's empire while it holds a communications facility.
        if (facilities == nullptr ||
            facilities->CountBuildingsOfTypeAndEmpire(kCommunicationsType, mPlayer->mEmpire) == 0)
            return true;
        return facilities->FindBuildingContaining(mPlayer->mEmpire, PositionOf(*target)) == nullptr;
    }
    case 2:
        return !sameEmpire;
    default:
        return true;
    }
}

// ---- The frame

void HUDRadar::FindNearby(ClientGameObjectManager* objects, const Vector3d& point)
{
    if (objects != nullptr)
        objects->FindObjectsInRange(point, mRange, kQueryTypeMask, mNearby);
}

// Blips before the cursor are in use this frame. Those after it are reused first, and the pool
// grows by one clone when they run out, so it settles at the largest number needed so far. Null
// means no template or a failed clone, and the caller skips the object.
UIImage* HUDRadar::TakeBlip(Pool& pool)
{
    if (pool.cursor < pool.blips.size())
        return pool.blips[pool.cursor++];
    if (pool.templateBlip == nullptr)
        return nullptr;
    auto* clone = static_cast<UIImage*>(pool.templateBlip->DuplicateObject());
    UIBaseObject* parent = pool.templateBlip->GetParent();
    if (clone == nullptr || parent == nullptr || !parent->AddChild(clone))
        return nullptr;
    parent->MoveChild(clone, UIMoveToFront);
    pool.blips.push_back(clone);
    pool.cursor = pool.blips.size();
    return clone;
}

void HUDRadar::HideRest(Pool& pool)
{
    for (size_t i = pool.cursor; i < pool.blips.size(); ++i) {
        // Blips are handed out from the front, so the visible ones lie together and the first
        // hidden one ends the work. After 5 blips last frame and 3 now, the entries 3 and 4 are
        // hidden and the loop stops at 5.
        if (!pool.blips[i]->IsVisible())
            break;
        pool.blips[i]->SetVisible(false);
    }
}

// Needs a player, since positions are taken relative to it. Shown again here each frame because
// Update hides the squad blips at its start.
void HUDRadar::PlaceBlip(UIImage* blip, const Vector3d& at, const UIColor& color)
{
    const Vector3d p = PositionOf(*mPlayer);
    blip->SetVisible(true);
    if (!SameColor(blip->GetColor(), color))
        blip->SetColor(color);
    // The origin is where a soldier's blip has its corner when it sits in the middle of the circle: every
    // blip is centred on its object's place, a soldier's half size on from that corner.
    const int32_t sw = mSoldiers.templateBlip != nullptr ? mSoldiers.templateBlip->GetWidth() : 0;
    const int32_t sh = mSoldiers.templateBlip != nullptr ? mSoldiers.templateBlip->GetHeight() : 0;
    // At 1 pixel per unit with origin 90, a soldier blip 20 wide and this blip 12 wide, an object
    // 30 units along x gets 120 + 10 - 6 = 124. Its middle is then at 130, 30 pixels from the
    // circle's middle at 100.
    const int32_t x = static_cast<int32_t>(std::lround((at.x - p.x) * mPixelsPerUnit + mBlipOriginX)) +
                      sw / 2 - blip->GetWidth() / 2;
    // World y grows upwards and screen y downwards, hence the subtraction.
    const int32_t y = static_cast<int32_t>(std::lround(mBlipOriginY - (at.y - p.y) * mPixelsPerUnit)) +
                      sh / 2 - blip->GetHeight() / 2;
    blip->SetLocation(x, y);
}

void HUDRadar::LayoutBlips()
{
    if (mFov == nullptr)
        return;
    const UIPoint at = mFov->GetLocation();
    const int32_t sw = mSoldiers.templateBlip != nullptr ? mSoldiers.templateBlip->GetWidth() : 0;
    const int32_t sh = mSoldiers.templateBlip != nullptr ? mSoldiers.templateBlip->GetHeight() : 0;
    // The circle's middle less half a soldier's blip; PlaceBlip adds that half back.
    mBlipOriginX = at.x + mFov->GetWidth() / 2 - sw / 2;
    mBlipOriginY = at.y + mFov->GetHeight() / 2 - sh / 2;
}

void HUDRadar::Update(ClientGameObjectManager* objects, float seconds)
{
    // The object manager may come after the HUD: the radar follows the player from the first frame it has
    // one.
    if (!mObservingEvents) {
        GameObjectManager* manager = GameObjectManager::Instance();
        mObservingEvents =
            manager != nullptr && manager->StartObservingEvent(this, kEventControlledObjectChanged);
        if (mObservingEvents && mPlayer == nullptr)
            ObservePlayer(GetInitialPlayer());
    }

    // Rewinding the cursors frees every pooled blip for reuse without hiding it yet; HideRest
    // later hides those not taken again.
    mSoldiers.cursor = 0;
    for (Pool& pool : mKinds)
        pool.cursor = 0;
    // Squad blips belong to fixed slots and not to a pool, so HideRest does not cover them.
    for (UIImage* blip : mSquadBlips)
        blip->SetVisible(false);
    mNearby.clear();
    if (mSoldiers.templateBlip == nullptr || mPlayer == nullptr)
        return;

    if (mPage != nullptr && mPage->IsVisible()) {
        if (mOverlayMap != nullptr)
            mOverlayMap->SetMapName(GetCurrentMapName());
        UpdateWaypoints();
        const Vector3d p = PositionOf(*mPlayer);
        const int32_t heading = PlayerHeading();
        if (mMapWidget != nullptr)
            mMapWidget->SetCenter({static_cast<float>(p.x), static_cast<float>(p.y)});

        // The circle's size is compared every frame, so a resize is caught however it came about.
        // Besides the scale, the origin of the blips has to be computed again.
        if (mFov != nullptr && (mFov->GetWidth() != mLastFovWidth || mFov->GetHeight() != mLastFovHeight)) {
            mPixelsPerUnit = static_cast<float>(mFov->GetWidth()) / (2.0f * mRange);
            if (mMapWidget != nullptr && mMapWidget->GetWidth() > 0)
                mMapWidget->SetZoom(2.0f * mRange / static_cast<float>(mMapWidget->GetWidth()));
            if (mBuildingImage != nullptr)
                ReleaseBuilding();
            LayoutBlips();
            mLastFovWidth = mFov->GetWidth();
            mLastFovHeight = mFov->GetHeight();
        }

        if (mHeading != nullptr && mHeadingPage != nullptr && mHeadingPage->IsVisible()) {
            // At heading 6144 the tape lies at 0; at heading 2048 the difference is 4096, a
            // quarter turn, and the tape is moved left by pi / 2 times the pixels per radian.
            const double radians = WrapAngle(kTapeOffset - heading) *
                                   (2.0 * std::numbers::pi / static_cast<double>(kAngleUnits));
            mHeading->SetLocation(-static_cast<int32_t>(std::lround(radians * kTapePixelsPerRadian)), 0);
        }

        if (mMapPage != nullptr && mMapPage->IsVisible()) {
            // Comes before the blips because it may change the range, and with it the search
            // radius and the pixel scale they use.
            UpdateRangeMode(heading);
            UpdateBlips(objects, seconds);
        }
    }

    // When the page or the map was not visible the cursors are still 0, so this hides every pooled
    // blip that was showing.
    HideRest(mSoldiers);
    for (Pool& pool : mKinds)
        HideRest(pool);
}

void HUDRadar::UpdateRangeMode(int32_t heading)
{
    // The view cone turns with the player while the map and the blips keep north up.
    if (mFov != nullptr)
        mFov->SetRotation(TurnsOf(heading));
    ClientGameObject* client = mPlayer->mClientObject;
    // A player without a client object counts as being outdoors.
    const bool indoors = client != nullptr && !client->IsOutside();
    const Vector3d p = PositionOf(*mPlayer);
    if (!indoors) {
        if (IsAutoRangeOn()) {
            const bool base =
                IsBaseSurface(static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y)));
            const int32_t wanted = base ? 2 : 3;
            const float range = base ? mBaseRange : mOutsideRange;
            // The range changes only on entering a different situation, so one the player has
            // stepped to by hand holds until the next crossing.
            if (mRangeMode != wanted && range != mRange)
                ChangeRange(range);
            mRangeMode = wanted;
        }
        // Outdoors there is no plan. The building is let go so that the next entry picks the
        // nearest one anew.
        ReleaseBuilding();
        ShowWidget(mBuildingImage, false);
        return;
    }
    if (IsAutoRangeOn() && mRangeMode != 1 && mInsideRange != mRange)
        ChangeRange(mInsideRange);
    mRangeMode = 1;
    UpdateBuildingMap(p);
}

void HUDRadar::UpdateBlips(ClientGameObjectManager* objects, float seconds)
{
    const Vector3d p = PositionOf(*mPlayer);
    GameObject* ownVehicle = nullptr;
    bool ownVehicleShown = false;
    // A jammed player gets no blips: nothing is taken from the pools, and Update hides what was
    // showing. The player's own blip is still drawn below.
    if ((mPlayer->mFlags & GameObject::kFlagJammed) == 0) {
        if (mPlayer->IsKindOf(kGameObjectTypeAvatar)) {
            GameObject* vehicle = static_cast<Avatar*>(mPlayer)->GetControlledVehicle();
            if (vehicle != nullptr && HasVehicleFinder(vehicle))
                ownVehicle = vehicle;
        }
        FindNearby(objects, p);
        // Squad members are looked up only when every squad blip was found, since the slot number
        // indexes that list directly.
        SquadManager* squads = mSquadBlips.size() == kSquadBlipCount ? GetSquads() : nullptr;

        for (ClientGameObject* client : mNearby) {
            GameObject* object = client != nullptr ? client->GetGameObject() : nullptr;
            // An object with a parent, such as someone inside a vehicle, is not drawn separately.
            if (object == nullptr || object == mPlayer || object->mParent != nullptr)
                continue;
            const bool avatar = object->IsKindOf(kGameObjectTypeAvatar);
            const bool vehicle = object->IsKindOf(kGameObjectTypeVehicle);
            const bool projectile = object->IsKindOf(kGameObjectTypeProjectile);
            if (!avatar && !vehicle && !projectile)
                continue;
            if (client == mPlayer->mClientObject)
                continue;
            // Being detected or making noise overrides stealth, so the stealth rules are asked
            // only for objects that are neither.
            if (!object->IsDetected() && !client->IsMakingNoise() && IsHiddenFromRadar(client))
                continue;
            const Vector3d at = PositionOf(*object);
            const double dx = at.x - p.x;
            const double dy = at.y - p.y;
            // Height plays no part, and the rim is outside: at range 100 an object 60 and 80 units
            // away gives 10000 and is skipped.
            if (dx * dx + dy * dy >= static_cast<double>(mRangeSquared))
                continue;
            const bool friendly = object->mEmpire == mPlayer->mEmpire;
            UIImage* blip = nullptr;
            UIColor color = friendly ? kFriendlyColor : kEnemyColor;
            bool rotated = true;

            if (avatar) {
                auto* soldier = static_cast<Avatar*>(object);
                // A dead soldier stays on the radar until the released flag is set.
                if (soldier->IsDestroyed() && (soldier->mAvatarFlags & Avatar::kAvatarReleased) != 0)
                    continue;
                int32_t member = -1;
                if (squads != nullptr) {
                    // Stops at the first slot whose name matches the soldier's and whose id the
                    // squad confirms as a member.
                    for (int32_t slot = 0; slot < kSquadBlipCount && member < 0; ++slot) {
                        const ClientSquadMember* entry = squads->GetMember(slot);
                        if (entry != nullptr && entry->GetName() == soldier->GetName() &&
                            squads->IsMember(entry->GetId()))
                            member = slot;
                    }
                }
                if (member >= 0) {
                    // Slots are shifted by one: slot 0 uses the blip at index 1, and the last slot
                    // wraps to index 0.
                    blip = mSquadBlips[static_cast<size_t>((member + 1) % kSquadBlipCount)];
                    color = object == mHighlighted && !mHighlightPhase ? kHighlightColor : kSquadColor;
                } else if (soldier->GetArmorType() == 2) {
                    blip = TakeBlip(mKinds[kKindMax]);
                } else {
                    blip = TakeBlip(mSoldiers);
                    // The common soldier blip keeps a fixed orientation; the other kinds turn with
                    // their object.
                    rotated = false;
                }
            } else if (vehicle) {
                if (object->IsDestroyed())
                    continue;
                const int32_t kind = KindOfVehicle(object->GetClassName());
                if (kind < 0)
                    continue;
                blip = TakeBlip(mKinds[static_cast<size_t>(kind)]);
                if (object == ownVehicle) {
                    color = mOwnVehicleColor;
                    // Counts as shown only if a blip was really obtained; otherwise the finder
                    // below points to the vehicle.
                    ownVehicleShown = blip != nullptr;
                } else if (friendly) {
                    color = kFriendlyColor;
                }
            } else {
                blip = TakeBlip(mKinds[kKindMissile]);
            }
            if (blip == nullptr)
                continue;
            PlaceBlip(blip, at, color);
            if (rotated)
                blip->SetRotation(TurnsOf(YawOf(*object)));
        }

        if (mHighlightRemaining > 0) {
            // Frame time in whole milliseconds: 0.05 seconds count as 50.
            const int32_t elapsed = static_cast<int32_t>(std::lround(seconds * 1000.0f));
            mHighlightRemaining -= elapsed;
            if (mHighlightRemaining > 0) {
                mHighlightElapsed += elapsed;
                // The colour flips each time kBlinkMs has built up. Time beyond it is dropped, so
                // the rhythm follows the frames and is not exact.
                if (mHighlightElapsed >= kBlinkMs) {
                    mHighlightElapsed = 0;
                    mHighlightPhase = !mHighlightPhase;
                }
            } else {
                mHighlighted = nullptr;
                mHighlightRemaining = 0;
            }
        }

        if (mVehicleFinder != nullptr) {
            // The finder is a pointer for a vehicle the radar does not show, so it goes away once
            // the vehicle has its own blip.
            if (ownVehicle == nullptr || ownVehicleShown) {
                mVehicleFinder->SetVisible(false);
            } else {
                const Vector3d v = PositionOf(*ownVehicle);
                // A vehicle due north gives atan2 = pi / 2, which becomes 4096 and a rotation of
                // 0. Negative angles are wrapped by TurnsOf.
                const int32_t direction = static_cast<int32_t>(
                    std::lround(std::atan2(v.y - p.y, v.x - p.x) * kAngleUnitsPerRadian));
                mVehicleFinder->SetVisible(true);
                mVehicleFinder->SetRotation(TurnsOf(direction));
            }
        }
    }

    if (mPlayerBlip != nullptr) {
        // Inside a vehicle or other parent the player's blip is hidden.
        const bool shown = mPlayer->mParent == nullptr;
        mPlayerBlip->SetVisible(shown);
        if (shown) {
            // Clones made this frame were moved to the front as well, so the player's blip is
            // raised after them.
            if (UIBaseObject* parent = mPlayerBlip->GetParent())
                parent->MoveChild(mPlayerBlip, UIMoveToFront);
            mPlayerBlip->SetRotation(TurnsOf(PlayerHeading()));
        }
    }
}

void HUDRadar::UpdateBuildingMap(const Vector3d& p)
{
    bool fresh = false;
    // A building is kept until something releases it, so the search does not run each frame and
    // the plan does not jump between neighbours.
    if (mBuilding == nullptr) {
        FacilityRegistry* facilities = GetFacilities();
        Building* nearest = facilities != nullptr ? facilities->FindNearestBuilding(p, -1, false) : nullptr;
        if (nearest == nullptr)
            return;
        mBuilding = nearest;
        // Watched for deletion so that NotifyObjectChanged can drop the pointer before it goes
        // stale.
        if (GameObjectManager* objects = GameObjectManager::Instance())
            objects->StartObservingObject(this, mBuilding, kEventObjectDeleted);
        fresh = true;
    }
    // The cast holds because mBuilding is assigned from a Building pointer, just above.
    auto* building = static_cast<Building*>(mBuilding);
    const int32_t kind = building->GetBuildingType();
    const FloorPlan& plan = FloorPlanOf(kind);
    const Vector3d base = PositionOf(*building);
    const int32_t floor = FloorForHeight(kind, p.z - base.z);

    // The picture is chosen and sized only for a new building or another floor; the position is
    // set every frame further down.
    if ((floor != mFloor || fresh) && mBuildingImage != nullptr) {
        mFloor = floor;
        char path[96];
        // For an "amp" building on floor 2 this gives MapPage.BuildingMaps.Map_amp_2. Where the
        // page has no such style, the picture is hidden.
        std::snprintf(path, sizeof path, "MapPage.BuildingMaps.Map_%s_%d", plan.name, floor);
        auto* style = RadarFind<UIImageStyle>(mPage, path, UITypeImageStyle);
        mBuildingImage->SetStyle(style);
        if (style != nullptr && mMapWidget != nullptr) {
            const double width = mMapWidget->GetWidth();
            // Screen pixels for one picture pixel: a map 200 wide at range 50 and scale 2 gives
            // 200 / (2 * 50 * 2) = 1.
            const double u = width / (2.0 * mRange * plan.scale);
            const double iw = style->GetWidth();
            const double ih = style->GetHeight();
            mBuildingImage->SetSize(
                {static_cast<int32_t>(std::lround(u * iw)), static_cast<int32_t>(std::lround(u * ih))});
            const int32_t r = WrapAngle(-YawOf(*building));
            mBuildingImage->SetRotation(static_cast<float>(r) / kAngleUnits);
            const double angle = r * (2.0 * std::numbers::pi / kAngleUnits);
            const double c = std::cos(angle);
            const double s = std::sin(angle);
            // The distance in world units from the picture's left edge to the building's reference
            // point, with the offset turned by the building's angle. For "amp" unturned and a
            // picture 200 wide it is (15 + 100) / 2 = 57.5.
            mPlanPivotX = (c * plan.offsetX + iw / 2.0 - s * plan.offsetY) / plan.scale;
            mPlanPivotY = (c * plan.offsetY + s * plan.offsetX + ih / 2.0) / plan.scale;
        }
        mBuildingImage->SetVisible(style != nullptr);
    } else if (floor != mFloor) {
        // Without a picture widget the floor is still recorded.
        mFloor = floor;
    }

    if (mMapWidget != nullptr && mBuildingImage != nullptr && mBuildingImage->IsVisible()) {
        const double width = mMapWidget->GetWidth();
        const double height = mMapWidget->GetHeight();
        // Screen pixels for one world unit, the same scale as the map beneath.
        const double g = width / (2.0 * mRange);
        // Keeps the player at the middle of the map. Standing at the base with a pivot of 57.5, a
        // map 200 wide and 2 pixels per unit, the left edge lies at 100 - 115 = -15; moving along
        // x slides the picture the other way.
        mBuildingImage->SetLocation(
            static_cast<int32_t>(std::lround(width / 2.0 - (p.x + mPlanPivotX - base.x) * g)),
            static_cast<int32_t>(std::lround(height / 2.0 - g * (base.y + mPlanPivotY - p.y))));
    }
}
