// The chat window: the input line with its channels and history, the status and chat areas with the display
// of every chat type, the receive and language filters, and the window's divider and size modes.
#pragma once

#include "utils/TypedTextFormat.h"
#include "utils/UIString.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/social/ChatCommandTable.h"
#include "vlclient/social/ChatLanguageFilter.h"

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ChatMessage;
struct ChatListCommand;
class SetChatFilterMessage;
class UICheckbox;
class UIButton;
class UIImage;
class UIListbox;
class UIScrollbar;
class UIText;
class UITextbox;
class Avatar;
class FriendsList;
class GameObject;
class OutfitManager;
class SquadManager;
class VlComm;

class HUDChat : public HUDWindow {
public:
    // The send channels.
    static constexpr int32_t kOpenChannel = 0;
    static constexpr int32_t kSquadChannel = 1;
    static constexpr int32_t kOutfitChannel = 2;
    static constexpr int32_t kCommandChannel = 3;
    static constexpr int32_t kAllianceChannel = 4;
    static constexpr int32_t kChannelCount = 5;
    // Display lines kept in each area, and the submitted lines and received messages kept.
    static constexpr int32_t kLineLimit = 100;
    static constexpr size_t kHistoryLimit = 100;
    static constexpr size_t kReceivedLimit = 100;
    // The console fallback takes at most this many characters of a line.
    static constexpr size_t kConsoleLineLimit = 1015;
    // Received notices with the sender's name put in, and printed keyed texts, at most so many units.
    static constexpr size_t kNoticeUnits = 1015;
    static constexpr size_t kPrintUnits = 2048;
    // A received inventory layout is saved only up to this size, under a plain file name of at most 100.
    static constexpr size_t kLayoutLimit = 64 * 1024;
    static constexpr size_t kLayoutNameLimit = 100;
    // The filter file, in the file database.
    static constexpr const char* kFilterFile = "filter_unicode.txt";
    // Commands the game menu runs by id.
    static constexpr int32_t kRecall = kCmdRecall;
    static constexpr int32_t kRespawn = kCmdRespawn;
    static constexpr int32_t kQuit = kCmdQuit;
    // The emotes by index, as their names' string-table keys.
    static constexpr int32_t kEmoteCount = 23;
    static const char* const kEmoteKeys[kEmoteCount];
    // The vehicles the create command knows by class name and by the text of "@" and the class name.
    static constexpr int32_t kVehicleCount = 18;
    static const char* const kVehicleClasses[kVehicleCount];
    // An empire's incentive line holds at most so many characters.
    static constexpr size_t kIncentiveLineLimit = 127;

    // The geometry of one size mode.
    struct ModeGeometry {
        int32_t alignment = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t dividerY = 0;
        bool operator==(const ModeGeometry&) const = default;
    };

    HUDChat();
    ~HUDChat() override;

    // HUDWindow: the page's widgets bound, the layout and its size modes.
    bool Attach(UIPage* page) override;
    void Detach() override;
    bool LoadSettings(const std::string& section, IniFile& file) override;
    bool SaveSettings(const std::string& section, IniFile& file) override;
    void OnFocusChanged(bool focused) override;
    void OnResizeStart() override;
    // UIEventCallback: keys, clicks and the divider drag; the lists, boxes and buttons.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnDeactivate(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnPagePacked(UIWidget* widget) override;

    // The input line: opened (with "/" when slash is set and it is empty) and closed; both end by setting the
    // window's focus.
    virtual void BeginInput(bool slash);
    virtual void EndInput();
    virtual bool IsInTextEntry() const { return mInputActive; }
    // Opens the input with the tell word and the name (the last tell's sender when empty).
    virtual void BeginTell(const UIString& name);
    // One line as if typed: sent on the current channel, or a slash command.
    virtual void SubmitLine(const UIString& text);
    // The game's frame: at most one queued message leaves.
    virtual void Update(float seconds);
    // One visible height of an area.
    void ScrollChatUp();
    void ScrollChatDown();
    void ScrollStatusUp();
    void ScrollStatusDown();
    // The looking-for-squad box, as the player's state changed elsewhere.
    virtual void SetLFSChecked(bool on);

    // Display. live is false while kept messages are shown again.
    virtual void AddMessage(ChatMessage& message, bool live);
    // A local line (type 48).
    virtual void PrintText(const UIString& text);
    // A string-table text filled with the typed arguments, as a local line.
    void PrintLocalized(const char* key, std::initializer_list<TextArgument> arguments = {});
    // "@ChatLocFormat" with the zone's name and the player's position, straight into the status area.
    void ShowLocation();
    // The kill line of a destroy notice.
    virtual void AddKillMessage(const HUD::KillReportParty& killer, const HUD::KillReportParty& weapon,
                                const HUD::KillReportParty& victim);
    // The chat area emptied and every kept message shown again, without dialogs or copies.
    void RedisplayHistory();
    // The character's session is over: the kept and queued messages, the typed lines and the last tell's
    // sender are forgotten, both areas emptied and the input closed.
    void EndSession();
    // The server's copy of the filter: channel, language filter and flags, then the lists and redisplay.
    virtual void ApplyChatSettings(SetChatFilterMessage& message);
    void SendChatFilter();
    void RefreshReceiveList();
    void LoadLanguageFilter();
    void ApplyLanguageFilter(UIString& text) const;
    // The language filter switched; the server is told and the chat area redisplayed. True when now on.
    bool ToggleLanguageFilter();

    // Commands: run by id with their words (the command word first; none from the game menu), and their
    // queued messages. Nothing runs while the game has no player object.
    virtual void ExecuteCommand(int32_t id, const std::vector<UIString>& words);
    // Appends the words from first on, joined by single blanks.
    static void JoinWords(UIString& text, const std::vector<UIString>& words, size_t first);
    // The index of the emote whose localised name is the name (ASCII case ignored), or -1.
    int32_t FindEmote(const UIString& name);
    void DoFriends(const std::vector<UIString>& words);
    // Each fills the text and answers the chat type to queue, 0 for an argument error.
    int32_t DoFoes(const std::vector<UIString>& words, UIString& text);
    int32_t DoIgnore(const std::vector<UIString>& words, UIString& text);
    int32_t DoEmote(const std::vector<UIString>& words, UIString& text);
    // The game-master and test commands with checks of their own.
    int32_t DoCreateVehicle(const std::vector<UIString>& words, UIString& text);
    int32_t DoSetHealth(const std::vector<UIString>& words, UIString& text);
    int32_t DoEmpireIncentives(const std::vector<UIString>& words, UIString& text);
    int32_t DoSetBaseResources(const std::vector<UIString>& words, UIString& text);
    int32_t DoSetVehicleResources(const std::vector<UIString>& words, UIString& text);
    void QueueMessage(std::unique_ptr<ChatMessage> message);
    size_t GetQueuedCount() const { return mOutgoing.size(); }
    const ChatMessage* GetQueuedAt(size_t index) const
    {
        return index < mOutgoing.size() ? mOutgoing[index].get() : nullptr;
    }
    // The command id of a slash word ("/" included, any ASCII case), or -1.
    int32_t FindCommand(const UIString& word) const;

    // Macros, inventory layouts and first-time events.
    void DoCreateMacro(const std::vector<UIString>& words);
    int32_t DoInventoryLayout(const std::vector<UIString>& words);
    void SaveInventoryLayout(const std::string& text);
    int32_t DoFirstTimeEvent(const std::vector<UIString>& words, UIString& text);
    const std::string& GetLayoutFileName() const { return mLayoutFileName; }

    // Layout: the divider, the two size modes.
    void SetDividerPosition(int32_t x, int32_t y, bool keepScroll);
    void ApplySizeMode(bool mode, bool keep);
    bool GetSizeMode() const { return mSizeMode; }
    const ModeGeometry& GetModeGeometry(int slot) const { return mModeGeometry[slot & 1]; }

    // State read by the game and by tests.
    int32_t GetChannel() const { return mChannel; }
    void SetChannel(int32_t channel);
    bool GetReceiveFilter(int32_t row, int32_t column) const { return mReceiveFilter[row][column]; }
    bool IsLanguageFilterOn() const { return mLanguageFilterOn; }
    const UIString& GetLastTellSender() const { return mLastTellSender; }
    const std::vector<UIString>& GetHistory() const { return mInputHistory; }
    size_t GetKeptCount() const { return mReceived.size(); }
    const ChatLanguageFilter& GetLanguageFilter() const { return mLanguageFilter; }
    // Lines of damage feedback are dropped while set; received type 98 switches it.
    static bool IsDamageFeedbackOff() { return sDamageFeedbackOff; }
    static void SetDamageFeedbackOff(bool off) { sDamageFeedbackOff = off; }

    // The chat type a plain line leaves with on a channel.
    static int32_t ChannelChatType(int32_t channel);
    // The receive category of a chat type, -1 for none.
    static int32_t ChatCategory(int32_t type);

protected:
    // What the window reaches outside itself; tests answer them.
    virtual VlComm* GetComm();
    virtual bool IsOffline();
    // The player's soldier, whose first-time events the chat lists and changes; null without one.
    virtual Avatar* GetPlayerAvatar();
    // An unknown slash line on the engine's console (monitor commands only; never a format).
    virtual void RunConsoleLine(const std::string& line);
    // Offline recall (85), respawn (86) and quit (100).
    virtual void RunOfflineCommand(int32_t type);
    // The sender of a live message, when a squad member, blinks on the radar and speaks.
    virtual void HighlightSpeaker(const UIString& name);
    // What the commands reach (HUDChatCommandTargets.cpp); each answers null or nothing when it is missing.
    virtual GameObject* GetPlayerObject();
    virtual SquadManager* GetSquadManager();
    virtual OutfitManager* GetOutfitManager();
    virtual FriendsList* GetFriendsList();
    // The command uplink's request of a kind (0 friendly, 1 enemy, 2 jam, 3 strike).
    virtual void RequestUplink(int32_t kind);
    // The game's voice commands, with every word of the line narrowed.
    virtual void RunVoiceCommand(int32_t id, const std::vector<std::string>& words);
    // The player's soldier stops cloaking (recall, respawn and quit).
    virtual void DropPlayerCloak();
    // An emote played at once on the player's soldier and in the first-person view.
    virtual void PlayOwnEmote(int32_t emote);
    virtual void ShowHelpTopic(const char* topic);
    // The statistics option inverted and the HUD's statistics hidden.
    virtual void ToggleStatistics();
    // The world's time of day in seconds, and the local clock time.
    virtual float GetTimeOfDay();
    virtual void GetClockTime(uint32_t& hours, uint32_t& minutes, uint32_t& seconds);
    // The game's tracked target; an empire's incentive modifiers (experience, hit points).
    virtual GameObject* GetTargetObject();
    virtual void GetIncentives(int32_t empire, float& experience, float& hitPoints);
    // The game object manager's objects of a type code.
    virtual void GetObjectsOfType(int32_t type, std::vector<GameObject*>& objects);
    bool IsWorldConnected();
    UIString Localize(std::string_view key);
    UIString ExpandKeys(std::u16string_view text);

private:
    enum class Area { Status, Chat };

    // Binding.
    void BindWidgets(UIPage& page);
    void ForgetWidgets();
    void BuildCommandWords();
    // Output.
    void AppendLine(Area area, const UIString& line);
    void ScrollArea(UIText* area, bool up);
    UIString ComposeLine(const char16_t* colour, const char* prefixKey, const UIString& name, UIString text);
    void Keep(ChatMessage& message);
    void ClearChatArea();
    // Lists.
    void SelectChannelRow(int32_t channel);
    void OnSendRowChosen();
    void OnReceiveRowChosen();
    void FilterChanged();
    // Keys.
    void TakeInput();
    void RecallHistory(bool up);
    void ShowInputText(const UIString& text);
    // Divider.
    void CaptureDividerPath(bool capture);
    void DragDivider(const UIMessage& message);
    int32_t ClampDivider(int32_t y) const;
    void SetModeDefaults(int slot);

    // Queues the result of a command.
    void QueueResult(int32_t type, const UIString& text, const UIString& target);
    int32_t RunListCommand(const ChatListCommand& command, const std::vector<UIString>& words,
                           UIString& text);
    void RunSquadCommand(int32_t id, const std::vector<UIString>& words);
    void RunOutfitCommand(int32_t id, const std::vector<UIString>& words);
    void ShowTime();
    bool SubWordIs(const UIString& word, const char* key);
    // Fills text with the error key's text; answers 0.
    int32_t ErrorText(UIString& text, const char* key);

    UIPage* mControlPage = nullptr;
    UIText* mStatusArea = nullptr;
    UIScrollbar* mStatusScroll = nullptr;
    UIWidget* mDivider = nullptr;
    UIText* mChatArea = nullptr;
    UIScrollbar* mChatScroll = nullptr;
    UITextbox* mInput = nullptr;
    UIImage* mInputBar = nullptr;
    UICheckbox* mToggleSize = nullptr;
    UIButton* mMinimize = nullptr;
    UICheckbox* mSendCheck = nullptr;
    UICheckbox* mReceiveCheck = nullptr;
    UICheckbox* mLFSCheck = nullptr;
    UIPage* mSendPage = nullptr;
    UIListbox* mSendList = nullptr;
    UIPage* mReceivePage = nullptr;
    UIListbox* mReceiveList = nullptr;

    std::deque<std::unique_ptr<ChatMessage>> mReceived;
    bool mInputActive = false;
    bool mReplaying = false;
    UIString mLastTellSender;
    std::map<UIString, int32_t> mCommandWords;
    std::deque<std::unique_ptr<ChatMessage>> mOutgoing;
    bool mDividerDragging = false;
    UIPoint mDragOrigin;
    int32_t mStatusMinHeight = 32;
    int32_t mChatMinHeight = 32;
    int32_t mStatusBottom = -1;
    int32_t mChatBottom = -1;
    bool mReceiveFilter[kChannelCount][kChannelCount] = {};
    int32_t mChannel = kOpenChannel;
    bool mLanguageFilterOn = true;
    ChatLanguageFilter mLanguageFilter;
    std::vector<UIString> mInputHistory;
    uint32_t mHistoryCursor = 0;
    bool mSizeMode = true;
    std::array<ModeGeometry, 2> mModeGeometry{};
    std::string mLayoutFileName;
    // The statistics the toggle command shows.
    bool mStatisticsShown = false;
    // Guards the list handlers against the selection changes the window makes itself.
    bool mUpdatingLists = false;

    static bool sDamageFeedbackOff;
};
