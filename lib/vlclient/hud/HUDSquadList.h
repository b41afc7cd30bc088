// The squad list: the player's squad across the full width of the screen, docked at its top or bottom edge,
// shown while asked for or while the squad-list key is held; the number keys start a private message to a
// member.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class SquadManager;
class HUDChat;
class UIButton;
class UIListbox;

class HUDSquadList : public HUDWindow {
public:
    // The key-map actions of the number keys 1 to 0.
    static constexpr int32_t kFirstTellAction = 94;
    static constexpr int32_t kLastTellAction = 103;

    HUDSquadList();
    ~HUDSquadList() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    bool LoadSettings(const std::string& section, IniFile& file) override;
    bool SaveSettings(const std::string& section, IniFile& file) override;
    void OnAreaChanged() override;
    void OnWindowRectChanged(UIWidget* widget, const UIRect& rect) override;
    // Only note the window's own request; the page follows UpdateVisibility.
    bool SetVisible(bool visible) override;

    // Every frame: the page shows while requested or while the key is held.
    void UpdateVisibility();
    // A number key's action (94..103): a private message to that member of the squad.
    void TellMember(int32_t action);
    // Docked at the top of the screen (else at the bottom).
    bool IsAtTop() const { return mAtTop; }
    bool IsDockedTop() const { return IsAtTop(); }
    // The squad-list key is held (set every frame by the HUD).
    virtual void SetKeyHeld(bool held) { mKeyHeld = held; }
    bool IsKeyHeld() const { return mKeyHeld; }
    bool IsRequested() const { return mRequested; }

protected:
    // The squad's members and the chat a private message starts in: the game's and the HUD's.
    virtual SquadManager* GetSquadManager();
    virtual HUDChat* GetChat();
    // The player's own character id, skipped by the number keys.
    virtual int32_t GetPlayerCharacterId();

    bool mKeyHeld = false;

private:
    // Moves the page to its edge.
    void Dock();
    int32_t ScreenHeight() const;

    UIPage* mListPage = nullptr;
    UIButton* mMaximizeButton = nullptr;
    UIListbox* mListbox = nullptr;
    bool mAtTop = true;
    bool mRequested = false;
};
