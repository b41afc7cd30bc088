// The UI library's singleton: the clocks it advances, the running effectors, the packing rule names, the time
// source and the host's services (sounds, scripts, localised texts, image canvases).
#pragma once

#include "ui/core/UIPackRules.h"
#include "ui/core/UIString.h"

#include <cstdint>
#include <functional>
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

class UIManager {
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

    // The displayed tree: the new page is attached and the previous one detached (null clears it).
    void SetRootPage(UIPage* page);
    UIPage* GetRootPage() const { return m_rootPage; }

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
    ~UIManager();

    // Removes the pair at the index, then detaches its members (which may destroy them).
    void StopEffectorAt(size_t index);

    bool m_destroying = false;
    UIPage* m_rootPage = nullptr;
    TimeSource m_timeSource;
    std::set<UIClock*> m_clocks;
    UIPackRuleTable m_packRules;
    UISoundCanvas* m_soundCanvas = nullptr;
    UIScriptEngine* m_scriptEngine = nullptr;
    std::vector<UILocalizedStringFactory*> m_stringFactories;
    std::vector<UICanvasFactory*> m_canvasFactories;
    std::map<UIString, std::map<UIString, UICanvas*>> m_canvasCache; // prefix -> image name -> canvas
    std::vector<RunningEffector> m_effectors;
    uint64_t m_nextEffectorSerial = 0;
};
