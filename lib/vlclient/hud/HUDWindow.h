// The base of the HUD's windows and panes and of the front end's help and options windows: one handler bound
// to one UI page, given the behaviour of a desktop window (shown, hidden, focused, minimised, moved and
// resized with the mouse) and a place, size and opacities kept per user in a layout file.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UITypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class HUD;
class IniFile;
class UIBaseObject;
class UICursor;
class UIImage;
class UIPage;
class UIWidget;

// A window registers itself as a callback of its page, so it sees the page's messages before the page does.
// Derived windows set the behaviour members in their constructors, bind their widgets in Attach after the
// base's Attach (ending with LoadLayout when they keep a layout), and call the base of every operation they
// override.
//
// Zones of the pointer in a window and anchors of a window in the HUD area share one numbering, in compass
// order: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left, 8 centre.
class HUDWindow : public UIEventCallback {
public:
    // Bits of mInputFlags.
    static constexpr int32_t kInputWhileFocused = 1;
    static constexpr int32_t kInputWhileVisible = 2;
    // The key-map action that gives the mouse back to the game ("Toggle Mouse Look").
    static constexpr int kActionToggleMouseLook = 72;

    // The area windows are placed in.
    struct Area {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    HUDWindow();
    // Saves a dirty layout and restores a minimised window before it lets the page go.
    ~HUDWindow() override;
    HUDWindow(const HUDWindow&) = delete;
    HUDWindow& operator=(const HUDWindow&) = delete;

    // UIEventCallback: mouse moves and resizes of the frame, the hover cursor, Escape and the mouse-look key.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnMouseEnter(UIWidget* widget) override;
    void OnMouseLeave(UIWidget* widget) override;
    void OnGainFocus(UIWidget* widget) override;
    void OnLoseFocus(UIWidget* widget) override;
    // Called on the window itself once when a user move or resize ends, with {left, top, right, bottom}.
    virtual void OnWindowRectChanged(UIWidget* /*widget*/, const UIRect& /*rect*/) {}

    // Binds the page: the window goes into the window list, holds a reference on the page, registers on it
    // and takes the focus. A null page only runs the focus step (which then does nothing).
    virtual bool Attach(UIPage* page);
    // Saves a dirty layout, restores a minimised window, hides the page, unregisters and lets it go.
    virtual void Detach();
    // The derived window's own keys in its layout section; the base keeps none.
    virtual bool LoadSettings(const std::string& /*section*/, IniFile& /*file*/) { return true; }
    virtual bool SaveSettings(const std::string& /*section*/, IniFile& /*file*/) { return true; }
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void OnInputModeChanged(bool /*keyboardWanted*/) {}
    virtual void OnMoveStart() {}
    virtual void OnMoveEnd() {}
    virtual void OnResizeStart() {}
    virtual void OnResizeEnd() {}
    // The HUD area changed and the window was placed again.
    virtual void OnAreaChanged() {}
    // Reads the window's section of the layout file; true.
    virtual bool LoadLayout();
    // Writes the window's section when its layout changed since the last save; true.
    virtual bool SaveLayout();
    // The window's section of an open layout file, read and applied, or written.
    void ReadLayout(IniFile& file);
    void WriteLayout(IniFile& file);
    // Shows or hides the page; always true.
    virtual bool SetVisible(bool visible);
    void Hide() { SetVisible(false); }

    // The HUD controller: the UI controller's while there is one.
    HUD* GetHUD();
    void SetFocused(bool focused, bool releaseMouse);
    // Into the HUD's minimise bar and out of it; the page hides while minimised.
    void SetMinimized(bool minimized);
    // The background at the hover opacity when on, else at the normal one.
    void SetHighlighted(bool on);
    // The widget moved and resized as the frame; null makes it the page again.
    void SetFrameWidget(UIWidget* widget);
    bool WantsInput() const;
    bool IsVisible() const;
    bool IsFocused() const { return mFocused; }
    bool IsMinimized() const { return mMinimized; }
    // Moves the page to the front of its parent page's children.
    void BringToFront();
    // Decides from every window whether the HUD page takes the mouse and the keyboard.
    void RefreshInputMode();
    // Moves the page to its anchor and offsets in the placement area, kept inside it; false without a page.
    bool ApplyLayoutPosition();
    // Takes the offsets from where the page is, and the anchor from where its centre lies.
    void UpdateAlignment();
    // Moves the window off the other visible windows: above, else below, right, left; at most 3 passes.
    void AutoPlace();

    UIPage* GetPage() const { return mPage; }
    const std::string& GetPageName() const { return mPageName; }
    int32_t GetAlignment() const { return mAlignment; }
    float GetNormalOpacity() const { return mNormalOpacity; }
    float GetHoverOpacity() const { return mHoverOpacity; }

    // The zone of a point in a rectangle of the page: 8 unless resizable; the page's "NoResizeX",
    // "NoResizeY" and "PreserveAspectRatio" take the zones that would change what they keep.
    int GetResizeZone(const UIPage& page, const UIRect& rect, const UIPoint& point) const;
    // The object at the path under the root, logged when missing.
    static UICursor* GetCursorHelper(UIBaseObject* root, const char* path);
    // Every attached window, the most recently focused first.
    static const std::vector<HUDWindow*>& Windows() { return sWindows; }
    // Places every window again after the HUD area changed.
    static void RepositionAll();
    static const Area& GetArea() { return sArea; }
    static void SetArea(const Area& area) { sArea = area; }
    // Set when the mouse-look key unfocused a window: the next pointer enter or leave of any window is
    // ignored.
    static bool sSuppressHover;

protected:
    std::string mPageName;
    UIPage* mPage = nullptr;
    UIWidget* mFrame = nullptr;
    // The layout changed since the last save.
    bool mLayoutDirty = false;
    bool mResizable = false;
    bool mMovable = false;
    bool mFocused = false;
    bool mMinimized = false;
    int32_t mAlignment = 0;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    HUD* mHUD = nullptr;
    bool mMoving = false;
    bool mResizing = false;
    UIPoint mDragAnchor;
    int32_t mDragZone = 0;
    // Placed against the whole root page instead of the HUD area.
    bool mUseFullScreen = false;
    // Never moved off other windows when shown, and never avoided by them.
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
    // The placement area: the root page's with mUseFullScreen (800 by 600 without a root), else sArea.
    Area PlacementArea() const;
    // Is the frame the widget under the pointer?
    bool FrameUnderPointer() const;
    void Drag(const UIPoint& pointer);
    void Resize(const UIPoint& pointer);
    // Lets the page go: the end of Detach and of the destructor.
    void Unbind();
    // Looks up the zone cursors under the page's root.
    void FindCursors();
    void ShowCursor(UICursor* cursor);

    // Zone cursors by zone, and the one shown while moving; not held (the cursor set lives with the root).
    std::array<UICursor*, 9> mZoneCursors{};
    UICursor* mGrabCursor = nullptr;

    static std::vector<HUDWindow*> sWindows;
    static Area sArea;
};
