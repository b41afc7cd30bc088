// The performance pane, as the HUD binds it to its page and lets it go.
#pragma once

class UIPage;

class PerformancePane {
public:
    virtual ~PerformancePane() = default;
    // Binds the pane under the page (the HUD page's "Performance").
    virtual void Initialize(UIPage* /*page*/, const char* /*name*/) {}
    virtual void Release() {}
};
