// The UI library's singleton: the clocks it advances, the running effectors, the packing rule names, the time
// source and the host's services (sounds, scripts, localised texts, image canvases).
#pragma once

#include "ui/core/UINotification.h"
#include "ui/core/UIPackRules.h"
#include "ui/core/UIString.h"
#include "ui/core/UITypes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>
#include <vector>

class UICanvas;
class UICanvasFactory;
class UIBaseObject;
class UIClock;
class UIEffector;
class UILocalizedStringFactory;
class UIScriptEngine;
class UISoundCanvas;
class UIPage;
class UIWidget;
struct UIMessage;

// The timer resolution the program holds for its lifetime; Linux timers need no such request, so this only
// keeps the place where it is made.
class UITimerResolution {
public:
    UITimerResolution() = default;
    UITimerResolution(const UITimerResolution&) = delete;
    UITimerResolution& operator=(const UITimerResolution&) = delete;
    int GetPeriodMs() const { return 10; }
};

class UIManager : public UINotification {
public:
    // Milliseconds from an arbitrary start, wrapping at 32 bits.
    using TimeSource = std::function<uint32_t()>;

    // The singleton, created on first use.
    static UIManager& Instance();
    // The singleton when it exists, else null (never creates it).
    static UIManager* Existing();
    // Destroys the singleton at shutdown; a later Instance makes a new one.
    static void Release();

    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // The time the manager turns into ticks; null restores the platform's millisecond counter.
    void SetTimeSource(TimeSource source);
    uint32_t Now() const;

    // Every clock registers itself while it exists.
    void RegisterClock(UIClock* clock);
    void UnregisterClock(UIClock* clock);
    bool IsClockRegistered(const UIClock* clock) const;
    // Advances every registered clock by the same number of ticks, in address order. A clock unregistered by
    // a listener during the walk is skipped.
    void AdvanceClocks(int ticks);

    const UIPackRuleTable& GetPackRules() const { return m_packRules; }

    // The displayed tree: the new page is attached and the previous one detached (null clears it). The
    // pressed widget and any drag are dropped, and the time base starts again from now.
    void SetRootPage(UIPage* page);
    UIPage* GetRootPage() const { return m_rootPage; }
    static UITimerResolution& GetTimerResolution();

    // Once per frame: whole ticks of elapsed time advance every clock (the default clock steps the
    // effectors and hover), then press-and-hold, the pointer rest and the drop target are updated.
    void Update();
    // Once per frame: the tree, then (with the cursor shown) the dragged object, the cursor and the tooltip.
    void Render(UICanvas& canvas);
    // Where every input message enters; true when it was consumed. Refused without a root page.
    bool ProcessMessage(const UIMessage& message);
    // The default clock's tick: effectors step, and hover is recomputed once per Update.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // Told with code 0 at the end of every Update.
    UINotificationServer& GetUpdateServer() { return m_updateServer; }

    // Packs and resizes the root page when the size differs from it.
    void SetScreenSize(int32_t width, int32_t height);
    void SetMouseLocation(const UIPoint& point) { m_mouse = point; }
    const UIPoint& GetMouseLocation() const { return m_mouse; }
    // Sends a mouse move at the stored pointer position even though the pointer did not move.
    bool RefreshMousePosition();
    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return m_cursorVisible; }

    // Shows the widget in front of everything on an invisible full-screen page, placed by the anchor code
    // (0 top-left .. 8 centre) and clamped to the screen when asked; null closes the pop-up. An open pop-up
    // is closed before another opens.
    void SetContextWidget(UIWidget* widget, int anchor, bool clamp);
    UIPage* GetContextPage() const { return m_contextPage; }

    // Starts a drag from the source with the object drawn under the pointer; two nulls end it.
    void SetDragObject(UIWidget* source, UIWidget* object);
    UIWidget* GetDragObject() const { return m_dragObject; }
    UIWidget* GetDragSource() const { return m_dragSource; }
    bool IsDropAccepted() const { return m_dropAccepted; }
    // The widget under the point that takes the dragged object's "DragType", walking up through widgets
    // that pass drops to their parent; accepted tells whether it takes this object there.
    UIWidget* FindDropTarget(const UIPoint& point, bool& accepted);
    UIWidget* GetPressedWidget() const { return m_pressedWidget; }

    void ResetTimeBase() { m_timeBase = Now(); }
    uint32_t GetTimeBase() const { return m_timeBase; }
    void ResetHoverRest() { m_restCountdown = m_restDelay; }
    int32_t GetRestCountdown() const { return m_restCountdown; }
    void SetShowDragObject(bool show) { m_showDragObject = show; }
    // The message type that arms press-and-hold and the ticks it waits.
    void SetPressAndHoldTrigger(int32_t type, int32_t ticks);
    // 0 left, 1 right, 2 middle; any other value disables dragging.
    void SetDragButton(int button);

    // Starts an effector on a target: both are attached and the pair is appended (duplicates allowed). It is
    // stepped from the next tick on.
    void ExecuteEffector(UIEffector* effector, UIBaseObject* target);
    // Stops the first pair of that effector with that target (any target when null), detaching both.
    void CancelEffector(UIEffector* effector, UIBaseObject* target);
    // Stops every pair with that target, detaching both.
    void CancelEffectors(UIBaseObject* target);
    // Drops every pair that names an object being destroyed, detaching only the other member of the pair.
    // Called by the destructor of every UI object.
    void ForgetDestroyedObject(UIBaseObject* object);
    // One tick of the running effectors: each pair in start order is stepped, and a finished pair is removed
    // with both members detached.
    void StepEffectors();
    int GetRunningEffectorCount() const { return static_cast<int>(m_effectors.size()); }

    // Nothing plays without a sound canvas. The canvas is not owned.
    void SetSoundCanvas(UISoundCanvas* soundCanvas) { m_soundCanvas = soundCanvas; }
    void PlaySound(std::string_view name);

    // Runs an event script, narrowed to 8-bit text, with the widget as context; the result and the error text
    // are not used. Nothing runs without an engine. The engine is not owned.
    void SetScriptEngine(UIScriptEngine* engine) { m_scriptEngine = engine; }
    void ExecuteScript(std::u16string_view script, UIWidget* widget);

    // Factories are asked in the order added and are not owned.
    void AddLocalizedStringFactory(UILocalizedStringFactory* factory);
    // A text starting "@" names a key: the first factory that knows it gives the text; when none does, the
    // text comes back in brackets ("[@key]"). Any other text, the empty one included, is copied unchanged.
    void LocalizeString(std::u16string_view text, UIString& out) const;
    // Asks the factories in order; no brackets.
    bool QueryLocalizedStringFactories(std::string_view key, UIString& out) const;

    // Factories are asked in the order added and are not owned.
    void AddCanvasFactory(UICanvasFactory* factory);
    // The canvas of a named image: "prefix:name" or just "name". The first factory that makes one is asked
    // once per name; the canvas is kept (attached) until the manager is destroyed. Null when no factory can.
    UICanvas* GetCanvas(std::u16string_view name);
    int GetCachedCanvasCount() const;
    void GetCachedCanvases(std::vector<UICanvas*>& canvases) const;
    void RefreshCanvases();

private:
    struct RunningEffector {
        UIEffector* effector;
        UIBaseObject* target;
        uint64_t serial; // tells a pair apart from a later one of the same two objects
    };

    UIManager();
    ~UIManager() override;

    bool IsDragging() const { return m_dragObject != nullptr && m_dragSource != nullptr; }
    bool DragModifiersHeld(const UIMessage& message) const;
    void SetPressedWidget(UIWidget* widget);
    // Sends a drag-end message to each non-null receiver in turn.
    void SendDragMessage(int32_t type, UIWidget* target, std::initializer_list<UIWidget*> receivers);
    bool ProcessMouseMove(const UIMessage& message, bool refresh);
    bool ProcessMouseButton(const UIMessage& message);
    bool ProcessKey(const UIMessage& message);
    void RenderCursorAndTooltip(UICanvas& canvas);

    // Removes the pair at the index, then detaches its members (which may destroy them).
    void StopEffectorAt(size_t index);

    enum DragModifier : uint32_t { DragLeft = 1, DragRight = 2, DragMiddle = 4 };

    bool m_destroying = false;
    UIPage* m_rootPage = nullptr;
    UIPage* m_contextPage = nullptr;
    int32_t m_restCountdown = 60;
    int32_t m_restDelay = 60;
    int32_t m_tooltipTick = 0;
    UIPoint m_mouse;
    UIPoint m_press;
    UIWidget* m_pressedWidget = nullptr;
    UIWidget* m_dragObject = nullptr;
    UIWidget* m_dragSource = nullptr;
    float m_dragThreshold = 5.0f;
    UIPoint m_dragOffset;
    bool m_showDragObject = true;
    bool m_dropAccepted = false;
    bool m_dragArmed = false;
    // A gap past half the 32-bit range is the time source going backwards.
    static constexpr uint32_t kMaxTickGapMs = 0x7FFFFFFFu;
    uint32_t m_timeBase = 0;
    bool m_cursorVisible = true;
    bool m_hoverUpdates = true;
    int32_t m_holdTrigger = 7;
    int32_t m_holdDelay = 15;
    bool m_holdArmed = false;
    int32_t m_holdCountdown = 0;
    UIPoint m_hold;
    int32_t m_dragDown = 7;
    int32_t m_dragUp = 8;
    uint32_t m_dragModifiers = DragLeft;
    int32_t m_dragCount = 0;
    uint32_t m_lastUpdateTime = 0;
    bool m_listeningToClock = false;
    bool m_hoverTimeKnown = false;
    uint32_t m_hoverTime = 0;
    int32_t m_lastDownType = 0;
    int32_t m_lastDownTick = 0;
    int32_t m_doubleClickTicks = 24;
    UINotificationServer m_updateServer;
    TimeSource m_timeSource;
    std::set<UIClock*> m_clocks;
    UIPackRuleTable m_packRules;
    UISoundCanvas* m_soundCanvas = nullptr;
    UIScriptEngine* m_scriptEngine = nullptr;
    std::vector<UILocalizedStringFactory*> m_stringFactories;
    std::vector<UICanvasFactory*> m_canvasFactories;
    // prefix -> image name -> canvas; looked up by views of the name.
    std::map<UIString, std::map<UIString, UICanvas*, std::less<>>, std::less<>> m_canvasCache;
    std::vector<RunningEffector> m_effectors;
    uint64_t m_nextEffectorSerial = 0;
};
