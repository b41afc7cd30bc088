// The overhead map's tool pages: their controls under both bodies, and what each control does to the map
// window, its layer filters and the battle-plan manager.
#include "vlclient/map/HUDMapToolbars.h"

#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDOverheadMap.h"

#include <algorithm>
#include <string>

namespace {

const UIColor kUsableColor{255, 255, 255, 255};
const UIColor kUnusableColor{128, 128, 128, 255};

// The tests that enable a filter toggle.
enum FilterTest : int32_t { kAlways, kContinentLayers, kEquipment, kWeather, kBattlePlans };

// Attach copies a row's bit and test into one Toggle for each copy of the box it finds. A new test
// also needs a case in the switch of HUDMapFilterToolbar::Refresh; without one the default leaves
// the box usable.
struct FilterToggleName {
    const char* name;
    int32_t bit;
    int32_t test;
};
constexpr FilterToggleName kFilterToggles[] = {
    {"ResourceToggle", HUDOverheadMap::kFilterResourceTexts, kContinentLayers},
    {"BuildingSOIToggle", HUDOverheadMap::kFilterLinks, kAlways},
    {"BuildingStateToggle", HUDOverheadMap::kFilterStateTexts, kContinentLayers},
    {"EquipmentToggle", HUDOverheadMap::kFilterEquipment, kEquipment},
    {"HotSpotToggle", HUDOverheadMap::kFilterHotSpots, kAlways},
    {"SquadToggle", HUDOverheadMap::kFilterSquad, kAlways},
    {"TextToggle", HUDOverheadMap::kFilterNames, kAlways},
    {"WaypointToggle", HUDOverheadMap::kFilterWaypoints, kAlways},
    {"WeatherToggle", HUDOverheadMap::kFilterWeather, kWeather},
    {"BattleplanToggle", HUDOverheadMap::kFilterBattlePlans, kBattlePlans},
};

// Indexed by HUDMapNavigationToolbar::Button, so both must keep the same order: entry 3,
// "FindWaypointButton", is kFindWaypoint.
constexpr const char* kNavigationButtons[] = {"CenterViewButton",   "ContinentViewButton", "GlobalViewButton",
                                              "FindWaypointButton", "ZoomInButton",        "ZoomOutButton"};
// The index plus one is the tool number given to the plan manager: "EraseToggle" at index 1 is
// tool 2. Tool 0 means none, so it has no entry.
constexpr const char* kToolToggles[] = {"DrawToggle", "EraseToggle", "EditTextToggle"};

// Matches by address. A null widget is in no list.
template <class T> bool Holds(const std::vector<T*>& list, const UIWidget* widget)
{
    return widget != nullptr && std::find(list.begin(), list.end(), widget) != list.end();
}

template <class T> void ShowAll(const std::vector<T*>& list, bool shown)
{
    for (T* widget : list)
        widget->SetVisible(shown);
}

// A vector of derived pointers doesn't convert to a vector of UIWidget pointers, so Register gets
// a new vector built element by element.
template <class T> std::vector<UIWidget*> AsWidgets(const std::vector<T*>& list)
{
    return {list.begin(), list.end()};
}

} // namespace

// ---- Shared ----

HUDMapToolPage::~HUDMapToolPage()
{
    // mControls is gone by the time the base destructor runs, and that one only releases the pin
    // box, so the other callbacks have to come off here.
    ForgetControls();
}

// Returns none, one or two pointers, the "MainPage" copy first. The bodies are set by
// HUDMapPage::Attach, so a search before that call finds nothing.
template <class T> std::vector<T*> HUDMapToolPage::FindBoth(const char* name)
{
    std::vector<T*> found;
    for (UIPage* body : {mMainPage, mFlippedPage}) {
        if (body == nullptr)
            continue;
        if (auto* widget = static_cast<T*>(body->GetObjectFromPath(name, T::TypeId)))
            found.push_back(widget);
    }
    return found;
}

// Remembers each widget along with adding the callback, so that ForgetControls can undo exactly
// these. The pin box isn't among them: HUDMapPage adds and removes its callback itself.
void HUDMapToolPage::Register(const std::vector<UIWidget*>& widgets)
{
    for (UIWidget* widget : widgets) {
        widget->AddCallback(this);
        mControls.push_back(widget);
    }
}

void HUDMapToolPage::ForgetControls()
{
    for (UIWidget* widget : mControls)
        widget->RemoveCallback(this);
    mControls.clear();
}

void HUDMapToolPage::Detach()
{
    // The layout goes first because SaveSettings writes IsPinned(), which turns false once
    // HUDMapPage::Detach has dropped the pin box.
    SaveLayout();
    ForgetControls();
    HUDMapPage::Detach();
}

// The widget must not be null. A check box has a text colour of its own, which needs setting
// besides the widget's colour.
void HUDMapToolPage::SetUsable(UIWidget* widget, bool usable)
{
    widget->SetEnabled(usable);
    const UIColor& color = usable ? kUsableColor : kUnusableColor;
    widget->SetColor(color);
    if (widget->IsA(UICheckbox::TypeId))
        static_cast<UICheckbox*>(widget)->SetTextColor(color);
}

// ---- Layer filters ----

bool HUDMapFilterToolbar::Attach(UIPage* page)
{
    // Has to run before FindBoth, since it finds the two bodies that are searched.
    HUDMapPage::Attach(page);
    if (page == nullptr)
        return true;
    for (const FilterToggleName& toggle : kFilterToggles)
        for (UICheckbox* box : FindBoth<UICheckbox>(toggle.name)) {
            mToggles.push_back({box, toggle.bit, toggle.test});
            Register({box});
        }
    // HUDMapPage::Attach leaves the pin box checked and the page open, so this folds it.
    // LoadLayout follows so that a stored state has the last word.
    SetPinned(false);
    LoadLayout();
    return true;
}

void HUDMapFilterToolbar::Refresh()
{
    if (mOwner == nullptr)
        return;
    // Changed returns at once while this is set, so writing the boxes can't alter the mask they
    // are drawn from or start another layer refresh. A return added inside the loop would leave
    // the flag set and the toggles dead.
    mRefreshing = true;
    const int32_t mask = mOwner->GetActiveLayerMask();
    for (const Toggle& toggle : mToggles) {
        bool usable = true;
        switch (toggle.test) {
        case kContinentLayers:
            usable = mOwner->CanFilterContinentLayers();
            break;
        case kEquipment:
            usable = mOwner->CanFilterEquipment();
            break;
        case kWeather:
            usable = mOwner->CanFilterWeather();
            break;
        case kBattlePlans:
            usable = mOwner->CanFilterBattlePlans();
            break;
        default:
            break;
        }
        // The check mark follows the mask even for a box that can't be used now, so the player
        // still sees the stored choice.
        toggle.box->SetChecked((mask & toggle.bit) != 0);
        SetUsable(toggle.box, usable);
    }
    mRefreshing = false;
}

void HUDMapFilterToolbar::OnCheckboxChecked(UIWidget* widget)
{
    Changed(widget, true);
}

void HUDMapFilterToolbar::OnCheckboxUnchecked(UIWidget* widget)
{
    Changed(widget, false);
}

void HUDMapFilterToolbar::Changed(UIWidget* widget, bool checked)
{
    if (mRefreshing || mOwner == nullptr)
        return;
    const auto found = std::find_if(mToggles.begin(), mToggles.end(),
                                    [widget](const Toggle& toggle) { return toggle.box == widget; });
    // Callbacks from a box outside the table, such as the pin box, end here.
    if (found == mToggles.end())
        return;
    // The plans hide through the window, which also puts the drawing tool away.
    if (found->bit == HUDOverheadMap::kFilterBattlePlans) {
        mOwner->SetBattlePlansShown(checked);
        return;
    }
    // A reference to the window's own mask, so the assignment below already changes the filter and
    // RefreshLayers only has to apply it. With mask 5 and bit 4, checking keeps 5 and unchecking
    // gives 5 & ~4 = 1.
    int32_t& mask = mOwner->ActiveLayerMask();
    mask = checked ? (mask | found->bit) : (mask & ~found->bit);
    mOwner->RefreshLayers();
}

// ---- Navigation ----

bool HUDMapNavigationToolbar::Attach(UIPage* page)
{
    HUDMapPage::Attach(page);
    if (page == nullptr)
        return true;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        mButtons[size_t(i)] = FindBoth<UIButton>(kNavigationButtons[i]);
        Register(AsWidgets(mButtons[size_t(i)]));
    }
    SetPinned(true);
    LoadLayout();
    return true;
}

// The index found is also the Button value. A null or foreign widget gives -1, which falls to the
// default case in OnButtonPressed.
int32_t HUDMapNavigationToolbar::ButtonOf(UIWidget* widget) const
{
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (Holds(mButtons[size_t(i)], widget))
            return i;
    return -1;
}

void HUDMapNavigationToolbar::Refresh()
{
    if (mOwner == nullptr)
        return;
    const bool global = mOwner->IsGlobalView();
    const int32_t zoom = mOwner->GetZoomLevel();
    const bool tools = mOwner->CanUseMapTools();
    // The two view buttons take turns: the global view offers the way to the continent, the
    // continent view the way back.
    ShowAll(mButtons[kContinent], global);
    ShowAll(mButtons[kGlobal], !global);
    const auto usable = [this](int32_t button, bool on) {
        for (UIButton* widget : mButtons[size_t(button)])
            SetUsable(widget, on);
    };
    usable(kContinent, tools);
    usable(kGlobal, tools);
    // Zooming works only in the continent view and between 0 and kMaxZoomLevel. At level 0 the
    // zoom-out button is greyed.
    usable(kZoomIn, !global && zoom < HUDOverheadMap::kMaxZoomLevel);
    usable(kZoomOut, !global && zoom > 0);
    usable(kCenter, mOwner->IsDropPointReady());
    usable(kFindWaypoint, true);
}

void HUDMapNavigationToolbar::OnButtonPressed(UIWidget* widget)
{
    if (mOwner == nullptr)
        return;
    // View and zoom are read again at the press, because the buttons only show the state of the
    // last Refresh. The tests below keep the level in range whatever the buttons showed.
    const bool global = mOwner->IsGlobalView();
    const int32_t zoom = mOwner->GetZoomLevel();
    switch (ButtonOf(widget)) {
    case kCenter:
        mOwner->CenterOnPlayer();
        break;
    case kContinent:
        mOwner->ShowGlobalView(false);
        break;
    case kGlobal:
        mOwner->ShowGlobalView(true);
        break;
    case kFindWaypoint:
        mOwner->CenterOnNextWaypoint();
        break;
    case kZoomIn:
        if (!global && zoom < HUDOverheadMap::kMaxZoomLevel)
            mOwner->SetZoomLevel(zoom + 1);
        break;
    case kZoomOut:
        if (!global && zoom > 0)
            mOwner->SetZoomLevel(zoom - 1);
        break;
    default:
        break;
    }
}

// ---- Battle-plan tools ----

bool HUDBattlePlanToolbar::Attach(UIPage* page)
{
    HUDMapPage::Attach(page);
    if (page == nullptr)
        return true;
    for (int32_t i = 0; i < kColorCount; ++i) {
        // Gives "Color0Toggle" to "Color7Toggle"; the number is the colour index used by the plan
        // manager.
        const std::string name = "Color" + std::to_string(i) + "Toggle";
        mColors[size_t(i)] = FindBoth<UICheckbox>(name.c_str());
        Register(AsWidgets(mColors[size_t(i)]));
        // Unpacks alpha, red, green and blue from the top byte down, while UIColor takes alpha
        // last: 0xFF336699 becomes {0x33, 0x66, 0x99, 0xFF}. The casts to uint8_t drop the higher
        // bytes.
        const uint32_t argb = BattlePlanManager::GetColor(i);
        for (UICheckbox* box : mColors[size_t(i)])
            box->SetColor({uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
    }
    for (size_t i = 0; i < mTools.size(); ++i) {
        mTools[i] = FindBoth<UICheckbox>(kToolToggles[i]);
        Register(AsWidgets(mTools[i]));
    }
    mClearAll = FindBoth<UIButton>("ClearAllButton");
    Register(AsWidgets(mClearAll));
    SetPinned(false);
    LoadLayout();
    return true;
}

void HUDBattlePlanToolbar::Refresh()
{
    BattlePlanManager* plans = mOwner != nullptr ? mOwner->GetBattlePlans() : nullptr;
    if (plans == nullptr)
        return;
    // Drawing needs the right to edit and a continent on view; continent 0 counts as none.
    // Otherwise every box below is unchecked and disabled.
    const bool active = plans->CanEdit() && !mOwner->IsGlobalView() && mOwner->GetContinent() != 0;
    const int32_t tool = plans->GetTool();
    const int32_t color = plans->GetColorIndex();
    for (int32_t i = 0; i < kColorCount; ++i)
        for (UICheckbox* box : mColors[size_t(i)]) {
            box->SetChecked(active && color == i);
            // Not SetUsable: it would paint white or grey over the colour that the box stands for.
            box->SetEnabled(active);
        }
    for (size_t i = 0; i < mTools.size(); ++i)
        for (UICheckbox* box : mTools[i]) {
            // Tool 3 checks the boxes at index 2; tool 0 matches no index, so no tool box is
            // checked.
            box->SetChecked(active && tool == int32_t(i) + 1);
            SetUsable(box, active);
        }
    for (UIButton* button : mClearAll)
        SetUsable(button, active);
}

void HUDBattlePlanToolbar::OnButtonPressed(UIWidget* widget)
{
    BattlePlanManager* plans = mOwner != nullptr ? mOwner->GetBattlePlans() : nullptr;
    if (plans == nullptr || !Holds(mClearAll, widget))
        return;
    // Puts the tool away before the plan is cleared. The global view passes 0 in place of a
    // continent number.
    plans->SetTool(0);
    plans->ClearPlan(mOwner->IsGlobalView() ? 0 : mOwner->GetContinent());
}

void HUDBattlePlanToolbar::OnCheckboxSet(UIWidget* widget)
{
    // The base handles the pin box, which is also a check box and reaches this method. It matches
    // no list below and leaves at the test of known.
    HUDMapPage::OnCheckboxSet(widget);
    BattlePlanManager* plans = mOwner != nullptr ? mOwner->GetBattlePlans() : nullptr;
    if (plans == nullptr || widget == nullptr || !widget->IsA(UICheckbox::TypeId))
        return;
    bool checked = static_cast<UICheckbox*>(widget)->IsChecked();
    // Both start from the current choice, so a click changes one and keeps the other: with tool 1
    // and colour 2, a click on "Color5Toggle" ends in SetToolAndColor(1, 5).
    int32_t tool = plans->GetTool();
    int32_t color = plans->GetColorIndex();
    bool known = false;
    for (int32_t i = 0; i < kColorCount && !known; ++i)
        if (Holds(mColors[size_t(i)], widget)) {
            // A colour keeps the tool and never unchecks itself.
            mOwner->SetEditBoxColor(BattlePlanManager::GetColor(i));
            color = i;
            checked = true;
            known = true;
        }
    for (size_t i = 0; i < mTools.size() && !known; ++i)
        if (Holds(mTools[i], widget)) {
            tool = int32_t(i) + 1;
            known = true;
        }
    if (!known)
        return;
    // Only a tool box gets here unchecked, as the colour loop forces checked to true. Unchecking a
    // tool leaves the player with none.
    if (!checked) {
        plans->SetTool(0);
    } else {
        // Hiding the plans puts the drawing tool away, so they are shown before a tool is taken
        // up.
        mOwner->SetBattlePlansShown(true);
        plans->SetToolAndColor(tool, color);
    }
}

// ---- Commander ----

bool HUDCommanderToolbar::Attach(UIPage* page)
{
    HUDMapPage::Attach(page);
    if (page == nullptr)
        return true;
    mEnemy = FindBoth<UICheckbox>("EnemyToggle");
    mFriendly = FindBoth<UICheckbox>("FriendlyToggle");
    mAddWaypoint = FindBoth<UICheckbox>("AddWaypointToggle");
    for (const auto* list : {&mEnemy, &mFriendly, &mAddWaypoint})
        Register(AsWidgets(*list));
    SetPinned(true);
    LoadLayout();
    return true;
}

void HUDCommanderToolbar::Refresh()
{
    if (mOwner == nullptr)
        return;
    const int32_t mask = mOwner->GetActiveLayerMask();
    const bool capability1 = mOwner->CanUseCommandCapability1();
    const bool enemy = mOwner->CanFilterEnemyCommand();
    const bool friendly = mOwner->CanFilterFriendlyCommand();
    for (UICheckbox* box : mEnemy) {
        // Unlike on the filter page, a box that can't be used also loses its check mark. The mask
        // itself isn't touched, so the mark returns with the right to use the box.
        box->SetChecked(capability1 && (mask & HUDOverheadMap::kFilterFriendlyCommand) != 0);
        SetUsable(box, capability1);
    }
    for (UICheckbox* box : mFriendly) {
        box->SetChecked(enemy && (mask & HUDOverheadMap::kFilterEnemyCommand) != 0);
        SetUsable(box, enemy);
    }
    for (UICheckbox* box : mAddWaypoint) {
        // This box shows one of the window's modes and not a layer bit, which is why OnCheckboxSet
        // handles it apart from the mask.
        box->SetChecked(friendly && (mOwner->GetModes() & HUDOverheadMap::kModeWaypoints) != 0);
        SetUsable(box, friendly);
    }
}

void HUDCommanderToolbar::OnCheckboxSet(UIWidget* widget)
{
    HUDMapPage::OnCheckboxSet(widget);
    if (mOwner == nullptr || widget == nullptr || !widget->IsA(UICheckbox::TypeId))
        return;
    const bool checked = static_cast<UICheckbox*>(widget)->IsChecked();
    // Stays 0 when neither filter list holds the widget. It is then the waypoint box or, like the
    // pin box, nothing to handle here.
    int32_t bit = 0;
    if (Holds(mEnemy, widget))
        bit = HUDOverheadMap::kFilterFriendlyCommand;
    else if (Holds(mFriendly, widget))
        bit = HUDOverheadMap::kFilterEnemyCommand;
    if (bit != 0) {
        int32_t& mask = mOwner->ActiveLayerMask();
        mask = checked ? (mask | bit) : (mask & ~bit);
        mOwner->RefreshLayers();
    } else if (Holds(mAddWaypoint, widget)) {
        mOwner->SetWaypointMode(checked);
    }
}

// ---- Legend ----

bool HUDMapLegend::Attach(UIPage* page)
{
    HUDMapPage::Attach(page);
    if (page == nullptr)
        return true;
    // Open unless the layout says otherwise. With no controls registered, the folding callbacks of
    // HUDMapPage are all this page needs.
    SetPinned(true);
    LoadLayout();
    return true;
}
