// The performance page of the HUD: three bars that show how long the last frame's physics step, the
// engine's rendering of the objects and the client-object update took, 80 ms filling a bar.
#pragma once

#include "ui/core/UIEventCallback.h"

#include <array>
#include <cstdint>
#include <functional>

class UIPage;
class UIProgressbar;

class PerformancePane : public UIEventCallback {
public:
    enum Bar : int32_t { kPhysics = 0, kEngine3d = 1, kClientManager = 2 };
    static constexpr float kProgressPerMs = 0.0125f;

    // The milliseconds clock the bars are timed with: the platform's tick count unless a test gives one.
    explicit PerformancePane(std::function<uint32_t()> clock = {});
    ~PerformancePane() override = default;

    // Binds the named page under the parent (the HUD page's "Performance") and its bars "Physics",
    // "Engine3d" and "ClientManager"; a missing bar is skipped when timed.
    virtual void Initialize(UIPage* parent, const char* name);
    // Forgets the page and its bars (the HUD lets its page go).
    virtual void Release();

    // The start and the end of a step timed on a bar.
    void Begin(Bar bar);
    void End(Bar bar);

    // What the bar was last given: the time over 80 ms, above 1 for a longer step (the bar draws it full).
    float GetProgress(Bar bar) const { return mBars[bar].progress; }
    UIPage* GetPage() const { return mPage; }

private:
    struct Timing {
        UIProgressbar* widget = nullptr;
        uint32_t start = 0;
        uint32_t end = 0;
        float progress = 0.0f;
    };
    std::function<uint32_t()> mClock;
    UIPage* mPage = nullptr;
    std::array<Timing, 3> mBars{};
};

// Times one step on a bar of the HUD's pane from its construction to its end; nothing without a pane.
class PerformanceScope {
public:
    PerformanceScope(PerformancePane* pane, PerformancePane::Bar bar);
    ~PerformanceScope();
    PerformanceScope(const PerformanceScope&) = delete;
    PerformanceScope& operator=(const PerformanceScope&) = delete;

private:
    PerformancePane* mPane;
    PerformancePane::Bar mBar;
};
