// The base of the overhead map's folding tool pages: a title strip that unfolds into a body below it, or
// above it when the window sits too low on the screen, on hover or pinned open by a check box in the title.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <string>

class UICheckbox;
class UIPage;

// Markup: the page has the child pages "Title", "MainPage" (unfolded downwards) and "FlippedPage" (unfolded
// upwards) and the check box "Title.ToggleSize". The folded height is the title's, the unfolded height the
// main page's. The pinned state is kept under "mode" in the window's layout section.
class HUDMapPage : public HUDWindow {
public:
    HUDMapPage();
    ~HUDMapPage() override;

    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnMouseEnter(UIWidget* widget) override;
    void OnMouseLeave(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    bool Attach(UIPage* page) override;
    void Detach() override;
    bool LoadSettings(const std::string& section, IniFile& file) override;
    bool SaveSettings(const std::string& section, IniFile& file) override;
    void OnMoveStart() override { mTrackMoves = true; }
    void OnMoveEnd() override { mTrackMoves = false; }

    // The contents again after the map window's layers changed; every frame.
    virtual void Refresh() {}
    virtual void Update(uint32_t now) = 0;

    void SetPinned(bool pinned);
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return mExpanded; }
    bool IsPinned() const;
    // Which body shows: "MainPage" unfolded downwards, "FlippedPage" upwards.
    UIPage* GetMainPage() const { return mMainPage; }
    UIPage* GetFlippedPage() const { return mFlippedPage; }

protected:
    // The base's binding without the layout: derived pages find their controls, set their pinned state and
    // then load the layout.
    void ForgetPages();

    UIPage* mFlippedPage = nullptr;
    UIPage* mMainPage = nullptr;
    UIPage* mTitle = nullptr;
    UICheckbox* mPinBox = nullptr;
    bool mExpanded = false;
    bool mTrackMoves = false;
};
