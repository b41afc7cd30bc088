// The UI manager: time, effectors, host services, input routing, drag and drop, pop-ups and the frame's
// drawing.
#include "ui/core/UIManager.h"

#include "platform/sys/Clock.h"
#include "ui/core/UICanvas.h"
#include "ui/core/UICanvasFactory.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIEffector.h"
#include "ui/core/UILocalizedStringFactory.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIScriptEngine.h"
#include "ui/core/UISoundCanvas.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UITooltipStyle.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Runs the UI from one lazily created manager. Update turns elapsed time into ticks and advances
// the registered clocks; the default clock notifies the manager back, which steps effectors and
// refreshes hover. ProcessMessage updates the pressed widget, drag, press-and-hold and pop-up
// state before passing input to the root page, and Render draws that page, then the dragged
// object, cursor and tooltip. Pages, widgets, effectors and canvases are held by Attach/Detach
// references, and since messages can replace the tree, state is often rechecked after a call.
UIManager* g_manager = nullptr;
// The clock the manager listens to, remembered so the destructor can leave it while it still exists.
UIClock* g_listenedClock = nullptr;

bool IsButtonDown(int32_t type)
{
    return type == UIMessageLeftDown || type == UIMessageMiddleDown || type == UIMessageRightDown;
}

bool IsButtonUp(int32_t type)
{
    return type == UIMessageLeftUp || type == UIMessageMiddleUp || type == UIMessageRightUp;
}

// The differences are taken in double, so coordinates far apart cannot overflow int32_t. From (10,
// 10) to (13, 14) the result is 5.
float Distance(const UIPoint& a, int32_t x, int32_t y)
{
    const double dx = static_cast<double>(x) - a.x;
    const double dy = static_cast<double>(y) - a.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

UIMessage MessageAt(int32_t type, const UIPoint& point)
{
    UIMessage message;
    message.type = type;
    message.x = point.x;
    message.y = point.y;
    return message;
}

} // namespace

UIManager& UIManager::Instance()
{
    if (g_manager == nullptr) {
        g_manager = new UIManager;
        // The default clock outlives a released manager; the new one must advance it, or every widget's time
        // (and the double-click rule) stands still.
        g_manager->RegisterClock(&UIClock::Instance());
    }
    return *g_manager;
}

UIManager* UIManager::Existing()
{
    return g_manager;
}

// The global is cleared before the delete, so destructors that ask Existing() during teardown get
// null instead of a half-destroyed manager.
void UIManager::Release()
{
    UIManager* manager = g_manager;
    g_manager = nullptr;
    delete manager;
}

UIManager::UIManager() = default;

UIManager::~UIManager()
{
    // Set first: releasing objects below can run destructors that call back into CancelEffector,
    // CancelEffectors or ForgetDestroyedObject, and these must leave the list alone from here on.
    m_destroying = true;
    if (g_listenedClock != nullptr && IsClockRegistered(g_listenedClock))
        g_listenedClock->UINotificationServer::Detach(static_cast<UINotification*>(this));
    g_listenedClock = nullptr;
    if (UIPage* context = m_contextPage) {
        m_contextPage = nullptr;
        context->Detach(nullptr);
    }
    SetRootPage(nullptr);
    // The list is emptied before its references are given back, so nothing reached from a Detach
    // can find a pair that is already being released.
    const std::vector<RunningEffector> effectors = std::move(m_effectors);
    m_effectors.clear();
    for (const RunningEffector& running : effectors) {
        running.effector->Detach(nullptr);
        running.target->Detach(nullptr);
    }
    // GetCanvas took one reference for each cached canvas; they are returned here.
    for (auto& [prefix, canvases] : m_canvasCache) {
        for (auto& [name, canvas] : canvases)
            canvas->Detach(nullptr);
    }
}

// Replaces the tree and takes a reference to the new page; null leaves no page. The press and the
// drag are dropped first because their widgets belong to the outgoing tree.
void UIManager::SetRootPage(UIPage* page)
{
    SetPressedWidget(nullptr);
    SetDragObject(nullptr, nullptr);
    UIPage* previous = m_rootPage;
    // Attached before the previous page is detached, so setting the current page again cannot
    // destroy it on the way.
    if (page != nullptr)
        page->Attach(nullptr);
    m_rootPage = page;
    if (previous != nullptr)
        previous->Detach(nullptr);
    // Counting starts from now, so time that passed before this page was set is not turned into
    // ticks on the next Update.
    m_timeBase = Now();
    m_restCountdown = m_restDelay;
}

void UIManager::SetTimeSource(TimeSource source)
{
    m_timeSource = std::move(source);
}

uint32_t UIManager::Now() const
{
    return m_timeSource ? m_timeSource() : platform::TickCountMs();
}

void UIManager::RegisterClock(UIClock* clock)
{
    if (clock != nullptr)
        m_clocks.insert(clock);
}

void UIManager::UnregisterClock(UIClock* clock)
{
    m_clocks.erase(clock);
}

bool UIManager::IsClockRegistered(const UIClock* clock) const
{
    return m_clocks.count(const_cast<UIClock*>(clock)) != 0;
}

void UIManager::AdvanceClocks(int ticks)
{
    // Advancing a clock may register or unregister clocks, so the walk uses a copy and checks each
    // one against the live set. A clock added meanwhile is first advanced on the next call.
    const std::vector<UIClock*> clocks(m_clocks.begin(), m_clocks.end());
    for (UIClock* clock : clocks) {
        if (m_clocks.count(clock) != 0)
            clock->Advance(ticks);
    }
}

void UIManager::PlaySound(std::string_view name)
{
    if (m_soundCanvas != nullptr)
        m_soundCanvas->PlaySound(name);
}

// Does nothing without a script engine. Error text from the run goes into a local string and is
// dropped here.
void UIManager::ExecuteScript(std::u16string_view script, UIWidget* widget)
{
    if (m_scriptEngine == nullptr)
        return;
    std::string error;
    m_scriptEngine->Run(UIWideToNarrow(script), widget, error);
}

// Factories are asked in the order they were added, and the first that answers wins. Only the
// pointer is kept, so the factory has to outlive its use here.
void UIManager::AddLocalizedStringFactory(UILocalizedStringFactory* factory)
{
    if (factory != nullptr)
        m_stringFactories.push_back(factory);
}

// Text that does not start with '@' is copied as it is. For "@key" the factories are asked for
// "key"; if none knows it, the result is "[@key]", which keeps the '@' and makes the missing
// string visible on screen.
void UIManager::LocalizeString(std::u16string_view text, UIString& out) const
{
    // Written into out's own storage: a widget's localised text is set again and again.
    if (text.empty() || text[0] != u'@') {
        out.assign(text);
        return;
    }
    // The key is narrowed only for factories to be asked.
    if (!m_stringFactories.empty() && QueryLocalizedStringFactories(UIWideToNarrow(text.substr(1)), out))
        return;
    // The text may be out's own.
    if (text.data() >= out.data() && text.data() < out.data() + out.size()) {
        // The right-hand side is complete before out changes. Clearing out first, as the path
        // below does, would wipe the characters text points to.
        out = u"[" + UIString(text) + u"]";
        return;
    }
    out.clear();
    out += u'[';
    out += text;
    out += u']';
}

bool UIManager::QueryLocalizedStringFactories(std::string_view key, UIString& out) const
{
    for (UILocalizedStringFactory* factory : m_stringFactories) {
        if (factory->GetString(key, out))
            return true;
    }
    return false;
}

void UIManager::AddCanvasFactory(UICanvasFactory* factory)
{
    if (factory != nullptr)
        m_canvasFactories.push_back(factory);
}

// Splits the name at its first colon: "a:b:c" gives prefix "a" and image "b:c", while a name
// without a colon has an empty prefix. The cache is searched first, then the factories in the
// order they were added. The returned canvas is held by the cache's reference; the caller gets
// none of its own.
UICanvas* UIManager::GetCanvas(std::u16string_view name)
{
    const size_t colon = name.find(u':');
    const std::u16string_view prefix =
        colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
    const std::u16string_view imageName = colon == std::u16string_view::npos ? name : name.substr(colon + 1);

    const auto cachedPrefix = m_canvasCache.find(prefix);
    if (cachedPrefix != m_canvasCache.end()) {
        const auto cached = cachedPrefix->second.find(imageName);
        if (cached != cachedPrefix->second.end())
            return cached->second;
    }

    const UIString prefixText(prefix);
    const UIString imageText(imageName);
    for (UICanvasFactory* factory : m_canvasFactories) {
        UICanvas* canvas = factory->CreateCanvas(prefixText, imageText);
        if (canvas == nullptr)
            continue;
        // This is the cache's reference, which the destructor gives back.
        canvas->Attach(nullptr);
        // An empty prefix leaves no leading colon, so ":b" and "b" share one cache entry and the
        // same name.
        canvas->SetName(UIWideToNarrow(prefix.empty() ? imageText : prefixText + u":" + imageText));
        m_canvasCache[prefixText][imageText] = canvas;
        return canvas;
    }
    // A miss is not cached, so the factories are asked again next time and one added later can
    // still supply the canvas.
    return nullptr;
}

int UIManager::GetCachedCanvasCount() const
{
    size_t count = 0;
    for (const auto& [prefix, canvases] : m_canvasCache)
        count += canvases.size();
    return static_cast<int>(count);
}

// Appends to the caller's vector without clearing it. The pointers are borrowed from the cache.
void UIManager::GetCachedCanvases(std::vector<UICanvas*>& canvases) const
{
    for (const auto& [prefix, named] : m_canvasCache) {
        for (const auto& [name, canvas] : named)
            canvases.push_back(canvas);
    }
}

void UIManager::RefreshCanvases()
{
    // Refreshing works on a copied list, so a canvas that causes another to be cached does not
    // disturb the walk.
    std::vector<UICanvas*> canvases;
    GetCachedCanvases(canvases);
    for (UICanvas* canvas : canvases)
        canvas->Refresh();
}

// Queues the pair and holds a reference to both until it finishes or is cancelled. The same pair
// may be queued twice; the serial tells the entries apart and grows along the list, which
// StepEffectors depends on.
void UIManager::ExecuteEffector(UIEffector* effector, UIBaseObject* target)
{
    if (effector == nullptr || target == nullptr)
        return;
    effector->Attach(nullptr);
    target->Attach(nullptr);
    m_effectors.push_back({effector, target, m_nextEffectorSerial++});
}

// Stops only the first matching entry, so a pair queued twice keeps running once. A null target
// matches the effector on whatever target it runs.
void UIManager::CancelEffector(UIEffector* effector, UIBaseObject* target)
{
    if (m_destroying)
        return;
    for (size_t i = 0; i < m_effectors.size(); ++i) {
        if (m_effectors[i].effector == effector && (target == nullptr || m_effectors[i].target == target)) {
            StopEffectorAt(i);
            return;
        }
    }
}

void UIManager::CancelEffectors(UIBaseObject* target)
{
    if (m_destroying)
        return;
    // Collected first: detaching may destroy objects whose destructors change the list.
    std::vector<RunningEffector> stopped;
    std::erase_if(m_effectors, [&](const RunningEffector& running) {
        if (running.target != target)
            return false;
        stopped.push_back(running);
        return true;
    });
    for (const RunningEffector& running : stopped) {
        running.effector->Detach(nullptr);
        running.target->Detach(nullptr);
    }
}

// Drops the pairs in which the dying object is effector or target and returns the reference held
// on the other half. If a target dies, its effector is detached, and the other way round.
void UIManager::ForgetDestroyedObject(UIBaseObject* object)
{
    if (m_destroying)
        return;
    // The dying object is not detached again: that would destroy it a second time.
    std::vector<UIBaseObject*> others;
    std::erase_if(m_effectors, [&](const RunningEffector& running) {
        const bool isEffector = running.effector == object;
        const bool isTarget = running.target == object;
        if (!isEffector && !isTarget)
            return false;
        if (!isEffector)
            others.push_back(running.effector);
        if (!isTarget)
            others.push_back(running.target);
        return true;
    });
    for (UIBaseObject* other : others)
        other->Detach(nullptr);
}

// Steps each pair that was queued when the walk began, even when steps change the list. With A, B,
// C queued, if A stops itself, B moves to index 0 and is next; if B stops A, B is found again at
// index 0 and the walk goes on with C at 1.
void UIManager::StepEffectors()
{
    // Pairs started during the walk wait for the next tick; they are appended, so they end the walk.
    const uint64_t firstLater = m_nextEffectorSerial;
    size_t i = 0;
    while (i < m_effectors.size() && m_effectors[i].serial < firstLater) {
        // Copied, because a step that adds a pair can reallocate the vector and leave a reference
        // into it dangling.
        const RunningEffector running = m_effectors[i];
        const bool finished = running.effector->Step(running.target);
        // Stepping may have started or stopped pairs; find this one again.
        const auto it = std::find_if(m_effectors.begin(), m_effectors.end(),
                                     [&](const RunningEffector& r) { return r.serial == running.serial; });
        if (it == m_effectors.end())
            continue; // stopped during its own step; the pair now at i is next
        i = static_cast<size_t>(it - m_effectors.begin());
        if (finished)
            StopEffectorAt(i);
        else
            ++i;
    }
}

// The index must be valid. The entry is copied and erased before the references go, since a Detach
// may destroy an object whose destructor comes back to this list.
void UIManager::StopEffectorAt(size_t index)
{
    const RunningEffector running = m_effectors[index];
    m_effectors.erase(m_effectors.begin() + static_cast<std::ptrdiff_t>(index));
    running.effector->Detach(nullptr);
    running.target->Detach(nullptr);
}

// Time and ticks

UITimerResolution& UIManager::GetTimerResolution()
{
    static UITimerResolution resolution;
    return resolution;
}

void UIManager::Update()
{
    // Called only so that the shared object is constructed by the first Update; the result is not
    // used here.
    GetTimerResolution();
    UIClock& clock = UIClock::Instance();
    if (!clock.IsAttached(this)) {
        clock.UINotificationServer::Attach(static_cast<UINotification*>(this));
        g_listenedClock = &clock;
    }

    if (m_rootPage != nullptr) {
        const uint32_t now = Now();
        // Must be set before AdvanceClocks: Notify runs from there and compares this time to
        // refresh hover at most once per Update.
        m_lastUpdateTime = now;
        const uint32_t elapsed = now - m_timeBase;
        if (elapsed > kMaxTickGapMs) {
            // The time source stepped back (or was replaced): start counting again from now rather than
            // issuing the billions of ticks the wrapped difference stands for.
            m_timeBase = now;
            return;
        }
        // Sixty ticks make a second. After 40 ms, 40 * 0.06 = 2.4 gives 2 ticks; after 16 ms the
        // result is 0.96, so nothing happens yet and the time keeps adding up. That early return
        // also skips the update notification at the end.
        const int ticks = static_cast<int>(std::floor(static_cast<double>(elapsed) * 0.06));
        if (ticks < 1)
            return;
        AdvanceClocks(ticks);
        // Moves the base by the time the issued ticks stand for, not to now, so the remainder is
        // kept. For 2 ticks of a 40 ms gap it moves by 33 ms and leaves 7 ms for the next call.
        m_timeBase += static_cast<uint32_t>(std::nearbyint(ticks * 16.666666));
        // What the clocks ran may have removed the root page, which everything below uses.
        if (m_rootPage == nullptr)
            return;

        if (m_holdArmed) {
            m_holdCountdown -= ticks;
            // Tested after the subtraction, so the hold fires once the count goes below zero. A
            // countdown of 0, as ProcessMouseMove sets it, fires on the very next tick.
            if (m_holdCountdown < 0) {
                m_holdArmed = false;
                UIWidget* under = m_rootPage->GetWidgetFromPoint(m_hold, true);
                UIWidget* context = under != nullptr ? under->GetContextWidget() : nullptr;
                if (context != nullptr) {
                    // The message carries coordinates relative to the context widget: a hold at
                    // (120, 80) over a widget at world (100, 50) arrives as (20, 30).
                    const UIPoint world = context->GetWorldLocation();
                    UIMessage hold =
                        MessageAt(UIMessagePressAndHold, {m_hold.x - world.x, m_hold.y - world.y});
                    if (context->ProcessMessage(hold)) {
                        // Only when the hold was handled does the rest delay start over and the
                        // press get released outside the hold point.
                        m_restCountdown = m_restDelay;
                        m_rootPage->ReleasePressedOutside(m_hold);
                    }
                }
            }
        }

        // Stops at zero, the value at which tooltips are drawn; pointer movement sets it back to
        // the full delay.
        m_restCountdown = std::max(m_restCountdown - ticks, 0);
        if (m_restCountdown == 0 && IsDragging()) {
            UIWidget* under = m_rootPage->GetWidgetFromPoint(m_mouse, false);
            if (under != nullptr && under != m_dragObject && under->IsA(UITypeButton)) {
                // Resting a drag over a button presses it, so pages can be switched in mid-drag.
                // The countdown restarts, so the next press needs another full delay.
                static_cast<UIButton*>(under)->Press();
                m_restCountdown = m_restDelay;
            }
        }
    }
    // Called for its effect on m_dropAccepted: the widget under a still pointer, or its answer,
    // may have changed since the last move.
    if (IsDragging())
        FindDropTarget(m_mouse, m_dropAccepted);
    m_updateServer.Notify(0, nullptr, false);
}

// Runs when the listened clock notifies. The first call only records the time. After that, hover
// is refreshed if the update time has changed and no widget is pressed, so several notifications
// within one Update cost one hit test.
void UIManager::Notify(UINotificationServer*, UIBaseObject*, int)
{
    StepEffectors();
    if (!m_hoverTimeKnown) {
        m_hoverTimeKnown = true;
        m_hoverTime = m_lastUpdateTime;
    } else if (m_hoverUpdates && m_lastUpdateTime != m_hoverTime && m_pressedWidget == nullptr &&
               m_rootPage != nullptr) {
        m_rootPage->UpdateHover(m_mouse);
        m_hoverTime = m_lastUpdateTime;
    }
    if (!m_cursorVisible)
        m_hoverUpdates = false;
}

// Screen, pointer and cursor

void UIManager::SetScreenSize(int32_t width, int32_t height)
{
    if (m_rootPage == nullptr || m_rootPage->GetSize() == UIPoint{width, height})
        return;
    m_rootPage->Pack();
    m_rootPage->SetSize({width, height});
}

// Sends the last known position again so the tree reacts to what now lies under an unmoved
// pointer. The refresh flag bypasses the check that ignores moves to the same place. It also
// restarts the rest delay, which hides a tooltip.
bool UIManager::RefreshMousePosition()
{
    if (m_rootPage == nullptr)
        return false;
    return ProcessMouseMove(MessageAt(UIMessageMouseMove, m_mouse), true);
}

void UIManager::SetCursorVisible(bool visible)
{
    m_cursorVisible = visible;
    if (visible) {
        m_hoverUpdates = true;
        return;
    }
    if (m_pressedWidget != nullptr && m_rootPage != nullptr) {
        // The leave message goes out while the widget still counts as pressed; the move that
        // follows lets the tree settle with no press in effect.
        m_rootPage->ProcessMessage(MessageAt(UIMessageMouseLeave, m_mouse));
        SetPressedWidget(nullptr);
        m_rootPage->ProcessMessage(MessageAt(UIMessageMouseMove, m_mouse));
    }
    if (m_rootPage != nullptr) {
        m_hoverUpdates = false;
        m_rootPage->SetHover(false);
    }
}

// Takes the new reference before dropping the old one, so passing the same widget again is
// harmless. The member is already updated when Detach runs, so a destructor sees the new state.
void UIManager::SetPressedWidget(UIWidget* widget)
{
    if (widget != nullptr)
        widget->Attach(nullptr);
    UIWidget* previous = m_pressedWidget;
    m_pressedWidget = widget;
    if (previous != nullptr)
        previous->Detach(nullptr);
}

void UIManager::SetPressAndHoldTrigger(int32_t type, int32_t ticks)
{
    m_holdTrigger = type;
    m_holdDelay = ticks;
}

// Chooses the button that starts and ends a drag: 0 left, 1 right, 2 middle. Other values set both
// message types to the no-button type and leave no modifier, in which case DragModifiersHeld
// accepts every move.
void UIManager::SetDragButton(int button)
{
    m_dragModifiers = 0;
    switch (button) {
    case 0:
        m_dragDown = UIMessageLeftDown;
        m_dragUp = UIMessageLeftUp;
        m_dragModifiers = DragLeft;
        break;
    case 1:
        m_dragDown = UIMessageRightDown;
        m_dragUp = UIMessageRightUp;
        m_dragModifiers = DragRight;
        break;
    case 2:
        m_dragDown = UIMessageMiddleDown;
        m_dragUp = UIMessageMiddleUp;
        m_dragModifiers = DragMiddle;
        break;
    default:
        m_dragDown = UIMessageNoButton;
        m_dragUp = UIMessageNoButton;
        break;
    }
}

bool UIManager::DragModifiersHeld(const UIMessage& message) const
{
    if ((m_dragModifiers & DragLeft) != 0 && message.leftButton == 0)
        return false;
    if ((m_dragModifiers & DragRight) != 0 && message.rightButton == 0)
        return false;
    if ((m_dragModifiers & DragMiddle) != 0 && message.middleButton == 0)
        return false;
    return true;
}

// Context pop-ups

void UIManager::SetContextWidget(UIWidget* widget, int anchor, bool clamp)
{
    // Closing, and before opening another: the shown pop-up goes away with its page.
    if (m_contextPage != nullptr && m_contextPage->GetParent() != nullptr) {
        UIObjectList children;
        m_contextPage->GetWidgetChildren(children);
        for (UIBaseObject* child : children) {
            static_cast<UIWidget*>(child)->SetVisible(false);
            static_cast<UIWidget*>(child)->SetEnabled(false);
        }
        UIPage* page = m_contextPage;
        // Cleared before the page is removed, so code run by the removal finds no pop-up open. The
        // local pointer keeps the page reachable for the final Detach.
        m_contextPage = nullptr;
        page->GetParent()->RemoveChild(page);
        page->Detach(nullptr);
    }
    if (widget == nullptr || m_rootPage == nullptr)
        return;

    if (m_contextPage == nullptr) {
        m_contextPage = new UIPage;
        m_contextPage->Attach(nullptr);
        m_contextPage->SetSize(m_rootPage->GetSize());
        m_contextPage->SetNotCloneable(true);
        m_contextPage->SetName("InvisibleContextPage");
    }
    m_rootPage->ReleasePressedOutside({0, 0});
    m_rootPage->AddChild(m_contextPage);
    m_rootPage->MoveChild(m_contextPage, UIMoveToFront);
    if (!m_contextPage->AddChild(widget))
        return;
    m_contextPage->MoveChild(widget, UIMoveToFront);
    widget->SetVisible(true);
    widget->SetEnabled(true);
    widget->Link();
    widget->SetFocus();

    // The widget's own location is the anchor point, and the cases say which part of the widget
    // lands on it: 1 to 7 go clockwise from the top centre to the left middle, 8 is the centre,
    // and the default is the top left corner. A 40x20 widget at (100, 100) with anchor 5 moves to
    // (80, 80).
    UIPoint at = widget->GetLocation();
    const int32_t w = widget->GetWidth();
    const int32_t h = widget->GetHeight();
    switch (anchor) {
    case 1:
        at.x -= w / 2;
        break;
    case 2:
        at.x -= w;
        break;
    case 3:
        at.x -= w;
        at.y -= h / 2;
        break;
    case 4:
        at.x -= w;
        at.y -= h;
        break;
    case 5:
        at.x -= w / 2;
        at.y -= h;
        break;
    case 6:
        at.y -= h;
        break;
    case 7:
        at.y -= h / 2;
        break;
    case 8:
        at.x -= w / 2;
        at.y -= h / 2;
        break;
    default:
        break;
    }
    widget->SetLocation(at);
    if (clamp) {
        const UIPoint& page = m_contextPage->GetSize();
        if (at.y + h >= page.y)
            at.y = page.y - h;
        if (at.x + w >= page.x)
            at.x = page.x - w;
        // Applied last, so a widget larger than the page keeps its top left corner in view. In an
        // 800x600 page, a 40x20 widget at (780, 590) has been pulled to (760, 580) and is not
        // changed here.
        at.x = std::max(at.x, 0);
        at.y = std::max(at.y, 0);
        widget->SetLocation(at);
    }
}

// Drag and drop

void UIManager::SetDragObject(UIWidget* source, UIWidget* object)
{
    if (source != nullptr) {
        source->Attach(nullptr);
        const UIRect world = source->GetWorldRect();
        // The offset runs from the pointer to the source's corner, so the object is drawn where
        // the source stood. With the source at (100, 50) and the pointer at (110, 55) it is (-10,
        // -5). A separate object is shifted further by its location and half its size.
        m_dragOffset = {world.left - m_mouse.x, world.top - m_mouse.y};
        if (object != nullptr && object != source) {
            m_dragOffset.x -= object->GetLocation().x + object->GetWidth() / 2;
            m_dragOffset.y -= object->GetLocation().y + object->GetHeight() / 2;
        }
    }
    if (object != nullptr)
        object->Attach(nullptr);
    UIWidget* previousObject = m_dragObject;
    UIWidget* previousSource = m_dragSource;
    m_dragObject = object;
    m_dragSource = source;
    m_dropAccepted = false;
    if (previousObject != nullptr)
        previousObject->Detach(nullptr);
    if (previousSource != nullptr)
        previousSource->Detach(nullptr);
}

// Climbs from the widget under the point to the first one that takes the drag type. That widget
// ends the search even if it refuses this drop, so a result with accepted false is possible. A
// widget without FlagDropToParent stops the climb, and an object without a drag type has no
// target.
UIWidget* UIManager::FindDropTarget(const UIPoint& point, bool& accepted)
{
    accepted = false;
    if (m_dragObject == nullptr || m_rootPage == nullptr)
        return nullptr;
    UIString dragType;
    if (!m_dragObject->GetProperty("DragType", dragType) || dragType.empty())
        return nullptr;
    UIWidget* widget = m_rootPage->GetWidgetFromPoint(point, true);
    while (widget != nullptr) {
        if (widget->AcceptsDragType(dragType)) {
            const UIPoint world = widget->GetWorldLocation();
            accepted = widget->CanAcceptDrop(m_dragObject, dragType, {point.x - world.x, point.y - world.y});
            return widget;
        }
        if (!widget->HasFlag(UIWidget::FlagDropToParent))
            return nullptr;
        widget = widget->GetParentWidget();
    }
    return nullptr;
}

// One message is filled in first and sent to the receivers in order, so each gets the same source
// and object even if an earlier receiver ends the drag. Null receivers are skipped.
void UIManager::SendDragMessage(int32_t type, UIWidget* target, std::initializer_list<UIWidget*> receivers)
{
    UIMessage message;
    message.type = type;
    message.dragSource = m_dragSource;
    message.dragObject = m_dragObject;
    message.dropTarget = target;
    for (UIWidget* receiver : receivers) {
        if (receiver != nullptr)
            receiver->ProcessMessage(message);
    }
}

// Input routing

bool UIManager::ProcessMessage(const UIMessage& message)
{
    if (m_rootPage == nullptr)
        return false;
    const int32_t type = message.type;
    if (type == UIMessageMouseMove)
        return ProcessMouseMove(message, false);
    if (type >= 6 && type <= 22)
        return ProcessMouseButton(message);
    if (type == UIMessageKeyDown || type == UIMessageKeyRepeat)
        return ProcessKey(message);
    // While a drag hovers over an accepting target, other messages are withheld from the tree.
    if (!(IsDragging() && m_dropAccepted))
        m_rootPage->ProcessMessage(message);
    return false;
}

bool UIManager::ProcessMouseMove(const UIMessage& message, bool refresh)
{
    if (!refresh && message.x == m_mouse.x && message.y == m_mouse.y)
        return false;
    // The tree may be replaced by what the messages below run.
    UIPage* root = m_rootPage;
    root->Attach(nullptr);
    m_restCountdown = m_restDelay;

    if (m_holdArmed && m_pressedWidget != nullptr &&
        Distance(m_hold, message.x, message.y) > m_dragThreshold) {
        // Moving beyond the threshold settles what the press meant. If a drag may start, the hold
        // is given up; otherwise a widget with a context widget gets its hold on the next tick.
        if (m_dragArmed)
            m_holdArmed = false;
        else if (m_pressedWidget->GetContextWidget() != nullptr)
            m_holdCountdown = 0;
    }

    // While a pop-up is open, moves go straight to the tree and no drag is started or tracked.
    if (m_contextPage != nullptr) {
        const bool answer = root->ProcessMessage(message);
        m_mouse = {message.x, message.y};
        root->Detach(nullptr);
        return answer;
    }

    if (DragModifiersHeld(message)) {
        if (IsDragging()) {
            if (UIWidget* target = FindDropTarget({message.x, message.y}, m_dropAccepted))
                SendDragMessage(UIMessageDragOver, nullptr, {target});
        } else if (m_pressedWidget != nullptr && m_dragArmed &&
                   Distance(m_press, message.x, message.y) > m_dragThreshold) {
            UIWidget* source = m_pressedWidget->GetDraggableWidget();
            if (source == nullptr) {
                m_dragArmed = false;
            } else {
                // The source and the object are held through the start messages, which can run
                // code that lets go of them. SetDragObject takes its own references before these
                // are released.
                source->Attach(nullptr);
                const UIPoint world = source->GetWorldLocation();
                UIWidget* object = source->GetDragObject({world.x - message.x, world.y - message.y});
                if (object != nullptr)
                    object->Attach(nullptr);
                UIWidget* parent = source->GetParentWidget();
                // The start messages and the drag count need a parent. Without one, the object
                // still becomes the drag object.
                if (object != nullptr && parent != nullptr) {
                    ++m_dragCount;
                    const UIPoint parentWorld = parent->GetWorldLocation();
                    UIMessage start =
                        MessageAt(UIMessageDragStart, {message.x - parentWorld.x, message.y - parentWorld.y});
                    start.dragSource = source;
                    start.dragObject = object;
                    source->ProcessMessage(start);
                    parent->ProcessMessage(start);
                    root->ReleasePressedOutside({message.x, message.y});
                }
                if (object != nullptr) {
                    SetDragObject(source, object);
                    object->Detach(nullptr);
                }
                SetPressedWidget(nullptr);
                source->Detach(nullptr);
            }
        }
    }
    // Updated only now, so SetDragObject above measured its offset from the previous pointer
    // position.
    m_mouse = {message.x, message.y};
    if (root == m_rootPage)
        root->ProcessMessage(message);
    root->Detach(nullptr);
    return false;
}

bool UIManager::ProcessMouseButton(const UIMessage& message)
{
    UIPage* root = m_rootPage;
    root->Attach(nullptr);
    const int32_t type = message.type;
    const UIPoint point{message.x, message.y};
    m_holdArmed = false;
    bool consumed = false;
    if (m_contextPage != nullptr) {
        if (!root->ProcessMessage(message))
            SetContextWidget(nullptr, 0, false);
        // The tree has already had the message, whether the pop-up used it or was closed by it, so
        // it must not be sent again at the end.
        consumed = true;
    }
    if (type == m_holdTrigger && m_pressedWidget == nullptr) {
        m_hold = point;
        m_holdArmed = true;
        m_holdCountdown = m_holdDelay;
    }
    if (IsButtonDown(type)) {
        SetPressedWidget(root->GetWidgetFromPoint(point, true));
        m_press = point;
    } else if (IsButtonUp(type)) {
        SetPressedWidget(nullptr);
    }

    if (type == m_dragUp && IsDragging()) {
        // The target is looked up again at the release point, since the last move may have been
        // elsewhere. It decides between a drop and a cancel; the source, its parent and a
        // different target are told before the drag state is cleared.
        UIWidget* target = FindDropTarget(point, m_dropAccepted);
        UIWidget* source = m_dragSource;
        SendDragMessage(m_dropAccepted ? UIMessageDrop : UIMessageDragCancel, target,
                        {source, source->GetParentWidget(), target != source ? target : nullptr});
        SetDragObject(nullptr, nullptr);
        consumed = true;
    } else if (type == m_dragDown && m_pressedWidget != nullptr) {
        m_dragArmed = m_pressedWidget->IsDragable();
    }
    // Checked after the press was recorded above: the hold stays armed only if the pressed widget
    // has a context widget to open.
    m_holdArmed = m_holdArmed && m_pressedWidget != nullptr && m_pressedWidget->GetContextWidget() != nullptr;

    if (IsButtonDown(type)) {
        const int32_t now = UIClock::Instance().GetTicks();
        if (type != m_lastDownType) {
            m_lastDownType = type;
        } else if (m_lastDownTick + m_doubleClickTicks >= now) {
            UIMessage doubleClick = message;
            doubleClick.type = type + 2; // 9, 12 and 15 follow their button's down and up
            root->ProcessMessage(doubleClick);
        }
        m_lastDownTick = now;
    }

    // Skipped if the message was already used, the tree was replaced on the way, or a drag is over
    // an accepting target.
    if (!consumed && root == m_rootPage && !(IsDragging() && m_dropAccepted))
        root->ProcessMessage(message);
    root->Detach(nullptr);
    return consumed;
}

// An open pop-up takes every key: Escape, or a key the tree does not handle, closes it. Without
// one, Escape first cancels a drag and a press, and reaches the tree only when there was neither.
bool UIManager::ProcessKey(const UIMessage& message)
{
    m_holdArmed = false;
    UIPage* root = m_rootPage;
    if (m_contextPage != nullptr) {
        if (message.key == UIMessage::Escape || !root->ProcessMessage(message))
            SetContextWidget(nullptr, 0, false);
        return true;
    }
    if (message.key != UIMessage::Escape)
        return root->ProcessMessage(message);

    bool cancelled = false;
    if (m_dragObject != nullptr || m_dragSource != nullptr) {
        bool accepted = false;
        UIWidget* target = FindDropTarget({message.x, message.y}, accepted);
        UIWidget* source = m_dragSource;
        SendDragMessage(UIMessageDragCancel, target,
                        {target != source ? target : nullptr, source,
                         source != nullptr ? source->GetParentWidget() : nullptr});
        SetDragObject(nullptr, nullptr);
        cancelled = true;
    }
    if (m_pressedWidget != nullptr) {
        root->ProcessMessage(MessageAt(UIMessageMouseLeave, m_mouse));
        SetPressedWidget(nullptr);
    } else if (!cancelled) {
        return root->ProcessMessage(message);
    }
    // The move lets the tree work out hover again after the cancelled drag or press. The root page
    // is read afresh because the messages above may have replaced it.
    if (m_rootPage != nullptr)
        m_rootPage->ProcessMessage(MessageAt(UIMessageMouseMove, m_mouse));
    return true;
}

// Drawing

void UIManager::Render(UICanvas& canvas)
{
    if (m_rootPage == nullptr)
        return;
    m_rootPage->Render(canvas);
    if (!m_cursorVisible)
        return;

    if (IsDragging() && m_showDragObject) {
        UIWidget& object = *m_dragObject;
        canvas.Flush();
        canvas.PushState();
        canvas.Translate(m_mouse.x + m_dragOffset.x, m_mouse.y + m_dragOffset.y);
        // The clip is set before the scroll shift below, so it frames the object's own size and
        // the visible part of scrolled content falls inside it.
        canvas.ClipIntersect(0, 0, object.GetWidth(), object.GetHeight());
        UICanvasState& state = canvas.GetState();
        state.opacity = 0.5f;
        state.colorA = 127;
        canvas.Translate(-object.GetScrollLocation().x, -object.GetScrollLocation().y);
        state.colorR = object.GetColor().r;
        state.colorG = object.GetColor().g;
        state.colorB = object.GetColor().b;
        object.Render(canvas);
        // Undoes the shift, clip and half transparency together, so the cursor and tooltip are
        // drawn normally.
        canvas.PopState();
    }
    RenderCursorAndTooltip(canvas);
}

void UIManager::RenderCursorAndTooltip(UICanvas& canvas)
{
    // A pressed widget keeps its cursor and tooltip even when the pointer has left it. During a
    // drag, what lies under the pointer counts instead.
    UIWidget* under = m_pressedWidget != nullptr && !IsDragging()
                          ? m_pressedWidget
                          : m_rootPage->GetWidgetFromPoint(m_mouse, true);
    if (under == nullptr)
        under = m_rootPage;
    // The pointer is the nearest cursor from the widget under it up to the root, so a cursor set on the
    // root shows over every widget that sets none.
    UICursor* cursor = nullptr;
    UICursor* fallback = nullptr;
    for (UIBaseObject* object = under; object != nullptr; object = object->GetParent()) {
        if (!object->IsA(UITypeWidget))
            continue;
        UIWidget* widget = static_cast<UIWidget*>(object);
        if (fallback == nullptr)
            fallback = widget->GetCursor();
        // In a drag, the nearest good or bad cursor on the way up wins; if no widget has one, the
        // nearest ordinary cursor remembered in fallback is used.
        if (IsDragging()) {
            cursor = m_dropAccepted ? widget->GetDragGoodCursor() : widget->GetDragBadCursor();
            if (cursor != nullptr)
                break;
        }
    }
    if (cursor == nullptr)
        cursor = fallback;
    if (cursor != nullptr) {
        canvas.Flush();
        const UIPoint hotSpot = cursor->GetHotSpot();
        cursor->Render(canvas, {m_mouse.x - hotSpot.x, m_mouse.y - hotSpot.y});
    }

    if (m_restCountdown != 0)
        return;
    UIString text;
    UITooltipStyle* style = nullptr;
    bool decided = false;
    for (UIBaseObject* object = under; object != nullptr; object = object->GetParent()) {
        if (!object->IsA(UITypeWidget))
            continue;
        UIWidget* widget = static_cast<UIWidget*>(object);
        // The first widget with a tooltip text or a style decides the text, and ancestors cannot
        // replace it. The style may still come from higher up: a button with the text "Save" and
        // no style shows it in its panel's style. A deciding widget with only a style leaves the
        // text empty, which selects the template tooltip.
        if (!decided) {
            if (widget->GetLocalTooltip().empty() && widget->GetTooltipStyle() == nullptr)
                continue;
            decided = true;
            text = widget->GetLocalTooltip();
        }
        style = widget->GetTooltipStyle();
        if (style != nullptr)
            break;
    }
    if (style == nullptr)
        return;
    canvas.Flush();
    const UIPoint size = text.empty() ? style->GetTemplateSize() : style->GetTextSize(text);
    // Placed below the cursor. At the right edge it slides left: in an 800 wide page, a tooltip 60
    // wide at x 780 moves to 740. At the bottom edge it flips above the pointer, clear of the part
    // of the cursor over the hot spot.
    int32_t x = m_mouse.x;
    int32_t y = m_mouse.y + (cursor != nullptr ? cursor->GetSize().y : 0);
    if (x + size.x > m_rootPage->GetWidth())
        x = m_rootPage->GetWidth() - size.x;
    if (y + size.y > m_rootPage->GetHeight())
        y = m_mouse.y - size.y - (cursor != nullptr ? cursor->GetHotSpot().y : 0);
    canvas.Translate(x, y);
    if (text.empty())
        style->RenderTemplateTooltip(canvas, m_tooltipTick);
    else
        style->RenderTextTooltip(canvas, text, m_tooltipTick);
    // The shift is undone by hand, as no state was pushed for the tooltip.
    canvas.Translate(-x, -y);
}
