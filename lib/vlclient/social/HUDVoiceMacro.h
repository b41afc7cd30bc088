// The voice macro menu: a cascade of up to three popup menus whose chosen rows become a short macro code
// sent as voice macro chat, and the player of received codes (a chat line, a voice sample and an emote).
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/UIString.h"
#include "vlclient/social/VoiceMacroCode.h"
#include "vlclient/terminals/HUDMenuWindow.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ChatMessage;
class UIData;
class UIDataSource;
class UIPage;
class UIPopupMenu;

class HUDVoiceMacro : public HUDMenuWindow {
public:
    // Levels: 1 closed, 2..4 the open menus.
    static constexpr int32_t kClosed = 1;
    static constexpr int32_t kFirstLevel = 2;
    static constexpr int32_t kLastLevel = 4;
    static constexpr int32_t kLevelSlots = kLastLevel + 1;
    // The chat type a macro code travels as.
    static constexpr int32_t kVoiceMacroChatType = 51;
    // At most so many macros in so many seconds.
    static constexpr int32_t kSendLimit = 3;
    static constexpr uint32_t kSendWindowSeconds = 10;
    // The extra room of the first level and of the deeper levels around their menus.
    static constexpr int32_t kFirstLevelExtraWidth = 99;
    static constexpr int32_t kFirstLevelExtraHeight = 66;
    static constexpr int32_t kLevelExtraWidth = 33;
    static constexpr int32_t kLevelExtraHeight = 39;
    // The row of the category only squads may use.
    static constexpr int32_t kTacticalRow = 7;
    // Received texts and the chat lines made of them hold at most so many units.
    static constexpr size_t kMacroTextUnits = 255;

    // What the receiver knows of a macro's sender.
    struct Sender {
        bool found = false;       // a soldier of the name exists in the world
        bool squadMember = false; // the name is a member of the player's squad
        bool destroyed = false;
        bool male = false;
        uint32_t voice = 1;
        uint16_t guid = 0;
        Vector3d position;
        // The sender's own definition's reach and loudness of voice macros.
        float range = 0.0f;
        float volume = 0.0f;
    };

    HUDVoiceMacro();
    ~HUDVoiceMacro() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnMouseLeave(UIWidget* widget) override;
    void OnPopupMenuItemSelected(UIWidget* widget) override;
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnInputModeChanged(bool keyboardWanted) override;
    // Rows are chosen by this window's own handlers.
    bool OnMenuChoice(int32_t /*menuIndex*/) override { return false; }

    // Acts on a chosen row: opens its submenu beside the point's height, or sends the macro of the path.
    bool ChooseItem(UIData* item, const UIPoint& point);
    bool OpenLevel(int32_t level, const UIPoint& point);
    bool CloseFromLevel(int32_t level);
    bool ClampToPage(UIPage* page);
    // Numbers the items of source ("MenuIndex" 0, 1, ...) and copies them as rows into the new source.
    static void NumberMenuItems(UIDataSource* source, UIDataSource* newSource, Accelerators* accelerators);

    // Plays a received macro code of the sender. False for an empty name or code, or without a HUD.
    bool PlayMacro(const UIString& senderName, const std::string& code);

    int32_t GetLevel() const { return mLevel; }
    UIPage* GetLevelPage(int32_t level) const;

protected:
    // What the window reaches outside itself; tests answer them.
    virtual uint32_t NowSeconds();
    virtual bool IsInSquad();
    // The character ids of the squad members the player has marked on the overhead map, in slot order.
    virtual std::vector<int32_t> CollectRecipients();
    // False while the player has no soldier; the player's character id.
    virtual bool GetPlayerCharacter(int32_t& characterId);
    virtual void SendMacro(const UIString& code);
    virtual void SetKeyboardCaptured(bool captured);
    virtual bool IsHudCursorShown();
    virtual UIPoint GetPointer();
    virtual Sender FindSender(const UIString& name);
    // The listener's own definition's reach and loudness; false without a soldier.
    virtual bool GetListenerVoice(float& range, float& volume);
    // Marks the sender as speaking for a second.
    virtual void StartSpeaking(uint16_t guid);
    virtual void PlaySample(const std::string& file, const Vector3d& position, float range, float volume);
    virtual void PlayEmote(uint16_t guid, int32_t emote);
    // The receiving side's HUD: whether there is one, the key's localised text (empty when the string table
    // has no such key), a chat line shown, and the emote of a localised emote name (-1 for none).
    virtual bool HasHud();
    virtual UIString LocalizeExisting(const std::string& key);
    virtual void ShowLine(ChatMessage& line);
    virtual int32_t FindEmote(const UIString& name);

private:
    int32_t LevelOfMenu(const UIWidget* widget) const;
    UIPoint RowPoint(int32_t level, UIPopupMenu* menu, int32_t row) const;
    void ReleaseSource(int32_t level);
    void SetLevelSource(int32_t level, UIDataSource* source);
    void SendPath();

    UIPage* mMacroPage = nullptr;
    std::array<UIPage*, kLevelSlots> mLevelPages{};
    std::array<UIPopupMenu*, kLevelSlots> mLevelMenus{};
    std::array<UIData*, kLevelSlots> mChosenItems{};
    std::array<int32_t, kLevelSlots> mChosenIndexes{};
    std::array<Accelerators, kLevelSlots> mAccelerators{};
    // The rows this window made for each level's menu; held until replaced or detached.
    std::array<UIDataSource*, kLevelSlots> mLevelSources{};
    int32_t mLevel = kFirstLevel;
    std::array<uint32_t, kSendLimit> mSendTimes{};
    int32_t mSendIndex = 0;
    UIDataSource* mCurrentSource = nullptr;
    // The first menu's rows as the markup gives them.
    UIDataSource* mFirstRows = nullptr;
};
