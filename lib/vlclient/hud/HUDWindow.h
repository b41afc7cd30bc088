// The base of the HUD's windows and panes and of the front end's help and options windows: one handler bound
// to one UI page, shown, hidden and focused like a desktop window.
#pragma once

#include "ui/core/UIEventCallback.h"

#include <cstdint>
#include <string>
#include <vector>

class HUD;
class UIImage;
class UIPage;
class UIWidget;

// A window registers itself as a callback of its page, so it sees the page's messages before the page does.
// Derived windows set the behaviour members in their constructors, bind their widgets in Attach after the
// base's Attach, and call the base of every operation they override.
class HUDWindow : public UIEventCallback {
public:
    // Bits of mInputFlags.
    static constexpr int32_t kInputWhileFocused = 1;
    static constexpr int32_t kInputWhileVisible = 2;

    HUDWindow();
    ~HUDWindow() override;
    HUDWindow(const HUDWindow&) = delete;
    HUDWindow& operator=(const HUDWindow&) = delete;

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnMouseEnter(UIWidget* widget) override;
    void OnMouseLeave(UIWidget* widget) override;
    void OnGainFocus(UIWidget* widget) override;
    void OnLoseFocus(UIWidget* widget) override;

    // Binds the page: the window goes into the window list, holds a reference on the page, registers on it
    // and takes the focus. A null page only runs the focus step (which then does nothing).
    virtual bool Attach(UIPage* page);
    // Hides the page, unregisters from it and lets it go.
    virtual void Detach();
    // Hooks for derived windows; the base does nothing.
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void OnInputModeChanged(bool /*keyboardWanted*/) {}
    // Shows or hides the page; always true.
    virtual bool SetVisible(bool visible);
    void Hide() { SetVisible(false); }

    // The HUD controller, fetched again from the UI controller while there is none.
    HUD* GetHUD();
    void SetFocused(bool focused, bool releaseMouse);
    // The background at the hover opacity when on, else at the normal one.
    void SetHighlighted(bool on);
    bool WantsInput() const;
    bool IsVisible() const;
    bool IsFocused() const { return mFocused; }
    // Moves the page to the front of its parent page's children.
    void BringToFront();
    // Decides from every window whether the HUD page takes the mouse and the keyboard.
    void RefreshInputMode();

    UIPage* GetPage() const { return mPage; }
    const std::string& GetPageName() const { return mPageName; }

    // Every attached window, the most recently focused first.
    static const std::vector<HUDWindow*>& Windows() { return sWindows; }

protected:
    std::string mPageName;
    UIPage* mPage = nullptr;
    UIWidget* mFrame = nullptr;
    bool mLayoutDirty = false;
    bool mResizable = false;
    bool mMovable = false;
    bool mFocused = false;
    bool mMinimized = false;
    HUD* mHUD = nullptr;
    bool mUseFullScreen = false;
    bool mNoAutoPlace = false;
    // While visible the window needs the mouse cursor.
    bool mShowsCursor = false;
    int32_t mInputFlags = 0;
    bool mEscapeCloses = true;
    bool mMouseLookUnfocuses = true;
    // Guards against the UI library's focus events raised by the window's own focus change.
    bool mInFocusChange = false;
    bool mActivateTitle = true;
    bool mFocusFollowsPointer = false;
    float mHoverOpacity = 0.7f;
    float mNormalOpacity = 0.5f;
    UIImage* mBackground = nullptr;
    UIImage* mTitle = nullptr;

private:
    // Runs SetFocused under the focus guard.
    void SetFocusedGuarded(bool focused);
    void RemoveFromWindows();
    void SetBackgroundOpacity(float opacity);

    static std::vector<HUDWindow*> sWindows;
};
