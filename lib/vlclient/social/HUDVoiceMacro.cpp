// The voice macro menu: its levels opened, placed and closed, rows chosen by mouse and by accelerator, the
// code of the chosen path sent with its rate limit, and received codes played.
#include "vlclient/social/HUDVoiceMacro.h"

#include "messages/ChatMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIPopupMenu.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/HUDChat.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Runs a menu of nested levels whose chosen rows spell a short code, and turns received codes back
// into a chat line, a sound and an emote. Attach binds a page and a menu per level; OnShow opens
// the first level, and ChooseItem either opens the next one or sends the path and hides the menu.
// mLevel names the deepest open level, and mChosenIndexes holds the row picked at each, which
// SendPath reads. The level sources are numbered copies of markup rows, held by a reference that
// SetLevelSource and ReleaseSource give back. PlayMacro is independent of the open menu.
constexpr int32_t kCentreOffset = 25;
constexpr float kMacroOpacity = 0.7f;

UIString MacroWiden(const std::string& text)
{
    UIString wide;
    wide.reserve(text.size());
    // The step through unsigned char keeps bytes from 0x80 up in the range U+0080 to U+00FF; a
    // signed char would be extended to 0xFFxx.
    for (char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

std::string MacroNarrow(const UIString& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(static_cast<char>(c & 0xFF));
    return narrow;
}

// The first argument is a plain prefix, not a printf format: "@VoiceL", 3 and "Msg_Help" give
// "@VoiceL3Msg_Help", with the suffix added last.
std::string MacroKey(const char* format, int32_t level, const std::string& name,
                     const std::string& suffix = {})
{
    std::string key = format;
    key += std::to_string(level);
    key += name.empty() ? std::string() : name;
    return key + suffix;
}

} // namespace

HUDVoiceMacro::HUDVoiceMacro() = default;

HUDVoiceMacro::~HUDVoiceMacro()
{
    // Returns the references still held if Detach has not run. ReleaseSource empties each slot, so
    // after a Detach this loop finds nothing to do.
    for (int32_t level = 0; level < kLevelSlots; ++level)
        ReleaseSource(level);
}

UIPage* HUDVoiceMacro::GetLevelPage(int32_t level) const
{
    return level >= 0 && level < kLevelSlots ? mLevelPages[level] : nullptr;
}

// Gives back the reference taken by Attach with a null owner. mCurrentSource is cleared first if
// it points to the same source, since the source may not outlive the Detach.
void HUDVoiceMacro::ReleaseSource(int32_t level)
{
    if (mLevelSources[level] != nullptr) {
        if (mCurrentSource == mLevelSources[level])
            mCurrentSource = nullptr;
        mLevelSources[level]->Detach(static_cast<UIBaseObject*>(nullptr));
    }
    mLevelSources[level] = nullptr;
}

// Takes over the reference the caller holds on the new source. The menu is switched before the old
// source is let go, so it does not point to a released one, and passing the same source again
// releases nothing.
void HUDVoiceMacro::SetLevelSource(int32_t level, UIDataSource* source)
{
    if (mLevelMenus[level] != nullptr)
        mLevelMenus[level]->SetDataSource(source);
    if (mLevelSources[level] != source) {
        UIDataSource* old = mLevelSources[level];
        mLevelSources[level] = source;
        if (old != nullptr)
            old->Detach(static_cast<UIBaseObject*>(nullptr));
    }
}

// Writes each row's zero-based position into the markup rows before BuildMenu fills the new source
// from them. Letters of the menu shown before are dropped first, or they would still lead to its
// row numbers.
void HUDVoiceMacro::NumberMenuItems(UIDataSource* source, UIDataSource* newSource, Accelerators* accelerators)
{
    if (source == nullptr || newSource == nullptr)
        return;
    for (int index = 0; index < source->GetChildCount(); ++index)
        if (UIData* item = source->GetDataAt(index)) {
            const std::string digits = std::to_string(index);
            item->SetProperty("MenuIndex", UIString(digits.begin(), digits.end()));
        }
    if (accelerators != nullptr)
        accelerators->clear();
    BuildMenu(source, newSource, accelerators);
}

// Binding ---------------------------------------------------------------------------------------------------

bool HUDVoiceMacro::Attach(UIPage* page)
{
    // A null page is accepted as nothing to bind and reported as success.
    if (page == nullptr)
        return true;
    HUDMenuWindow::Attach(page);
    mMacroPage = page;
    page->AddCallback(this);
    // Indexed by level number; the first two slots have no page.
    static constexpr const char* kLevelNames[kLevelSlots] = {nullptr, nullptr, "Level2", "Level3", "Level4"};
    for (int32_t level = kFirstLevel; level <= kLastLevel; ++level) {
        mLevelPages[level] = static_cast<UIPage*>(page->GetObjectFromPath(kLevelNames[level], UITypePage));
        // A level without a page gets no menu either, so later code can test the menu pointer
        // alone.
        mLevelMenus[level] =
            mLevelPages[level] != nullptr
                ? static_cast<UIPopupMenu*>(mLevelPages[level]->GetObjectFromPath("Menu1", UITypePopupMenu))
                : nullptr;
        if (mLevelPages[level] != nullptr)
            mLevelPages[level]->AddCallback(this);
        if (mLevelMenus[level] != nullptr)
            mLevelMenus[level]->AddCallback(this);
    }
    UIPage* first = mLevelPages[kFirstLevel];
    UIPopupMenu* firstMenu = mLevelMenus[kFirstLevel];
    if (firstMenu != nullptr) {
        UIDataSource* rows = firstMenu->GetDataSource();
        // Remembered so that Detach can put the markup's own rows back into the first menu.
        mFirstRows = rows;
        auto* made = new UIDataSource;
        made->Attach(static_cast<UIBaseObject*>(nullptr));
        // The markup's rows stay in the data tree; the menu shows the numbered copies.
        if (rows != nullptr && rows != made) {
            NumberMenuItems(rows, made, &mAccelerators[kFirstLevel]);
            SetLevelSource(kFirstLevel, made);
            SetMenu(firstMenu, made, &mAccelerators[kFirstLevel]);
        } else {
            // The copy did not go into a level slot, so its reference is given back here;
            // ReleaseSource would not find it.
            made->Detach(static_cast<UIBaseObject*>(nullptr));
        }
        mCurrentSource = mLevelSources[kFirstLevel];
    }
    if (first != nullptr && firstMenu != nullptr) {
        // The size is read after the numbered rows are in place, because the minimum depends on
        // the menu's content.
        const UIPoint minimum = firstMenu->GetMinimumSize();
        first->SetSize({minimum.x + kFirstLevelExtraWidth, minimum.y + kFirstLevelExtraHeight});
    }
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    RefreshInputMode();
    SetFrameWidget(first);
    mNormalOpacity = std::clamp(kMacroOpacity, 0.2f, 0.8f);
    mFocusFollowsPointer = true;
    LoadLayout();
    return true;
}

void HUDVoiceMacro::Detach()
{
    // Saved first, while the page and its widgets are still bound.
    SaveLayout();
    for (int32_t level = kFirstLevel; level <= kLastLevel; ++level) {
        if (mLevelMenus[level] != nullptr) {
            mLevelMenus[level]->RemoveCallback(this);
            // The first menu gets its markup rows back, for a later attach.
            mLevelMenus[level]->SetDataSource(level == kFirstLevel ? mFirstRows : nullptr);
        }
        if (mLevelPages[level] != nullptr)
            mLevelPages[level]->RemoveCallback(this);
    }
    if (mMacroPage != nullptr)
        mMacroPage->RemoveCallback(this);
    // The base lets its menu go; the first menu keeps its markup rows.
    mMenu = nullptr;
    HUDMenuWindow::Detach();
    mFirstRows = nullptr;
    // The copies are released after the menus have been pointed elsewhere, and before the page and
    // menu tables are emptied.
    for (int32_t level = 0; level < kLevelSlots; ++level)
        ReleaseSource(level);
    mLevelPages.fill(nullptr);
    mLevelMenus.fill(nullptr);
    mChosenItems.fill(nullptr);
    mChosenIndexes.fill(0);
    for (Accelerators& map : mAccelerators)
        map.clear();
    mMacroPage = nullptr;
    mCurrentSource = nullptr;
}

// Showing ---------------------------------------------------------------------------------------------------

void HUDVoiceMacro::OnShow(UIWidget* widget)
{
    HUDMenuWindow::OnShow(widget);
    // The level pages report to this object too; just the macro page itself opens the menu.
    if (widget == nullptr || widget != mMacroPage)
        return;
    const uint32_t now = NowSeconds();
    int32_t recent = 0;
    // A stamp of 100 with a window of 10 seconds counts up to second 109. Adding to the stamp
    // avoids the wrap that subtracting unsigned values could cause.
    for (uint32_t stamp : mSendTimes)
        if (stamp + kSendWindowSeconds > now)
            ++recent;
    // The limit is tested on opening and not on sending. That is enough because ChooseItem hides
    // the menu after a send, so the next macro has to pass through here.
    if (recent == kSendLimit) {
        if (HUD* hud = GetHUD()) {
            ChatMessage notice;
            notice.SetChannel(0);
            notice.SetWideText(hud->Localize("@VoiceSpam"));
            hud->AddChatMessage(notice);
        }
        Hide();
        return;
    }
    UIPoint point;
    if (IsHudCursorShown()) {
        // The levels are placed in the page's own space: a pointer at 400, 300 over a page at 100,
        // 50 gives 300, 250.
        const UIPoint pointer = GetPointer();
        const UIPoint origin = mMacroPage->GetWorldLocation();
        point = {pointer.x - origin.x, pointer.y - origin.y};
    } else {
        // Without a cursor the menu opens a little up and left of the centre: a page 800 wide
        // gives x = 375.
        point = {mMacroPage->GetWidth() / 2 - kCentreOffset, mMacroPage->GetHeight() / 2 - kCentreOffset};
    }
    OpenLevel(kFirstLevel, point);
    SetFocused(true, false);
    SetKeyboardCaptured(true);
}

void HUDVoiceMacro::OnHide(UIWidget* widget)
{
    HUDMenuWindow::OnHide(widget);
    // Hiding a single level also reports here, and the keyboard must stay captured while the menu
    // itself is still up.
    if (widget != nullptr && widget == mMacroPage)
        SetKeyboardCaptured(false);
}

void HUDVoiceMacro::OnInputModeChanged(bool keyboardWanted)
{
    SetKeyboardCaptured(keyboardWanted);
}

bool HUDVoiceMacro::OpenLevel(int32_t level, const UIPoint& point)
{
    if (level == kFirstLevel) {
        // Deeper levels left over from the last use are hidden, so the menu starts with its first
        // level alone.
        for (int32_t deeper : {3, 4})
            if (mLevelPages[deeper] != nullptr)
                mLevelPages[deeper]->SetVisible(false);
        UIPage* page = mLevelPages[kFirstLevel];
        if (page == nullptr)
            return false;
        if (UIPopupMenu* menu = mLevelMenus[kFirstLevel]) {
            mCurrentSource = menu->GetDataSource();
            if (mCurrentSource != nullptr)
                if (UIData* row = mCurrentSource->GetDataAt(kTacticalRow))
                    row->SetProperty("Enabled", IsInSquad() ? u"true" : u"false");
        }
        page->SetLocation(point);
        ClampToPage(page);
        page->SetVisible(true);
        SetFrameWidget(page);
    } else if (level == 3 || level == kLastLevel) {
        UIPage* page = mLevelPages[level];
        UIPage* previous = mLevelPages[level - 1];
        UIPopupMenu* menu = mLevelMenus[level];
        if (page == nullptr || previous == nullptr || menu == nullptr)
            return false;
        const int32_t x = previous->GetLocation().x + previous->GetWidth();
        // Only the y of the point is used; x is the right edge of the previous level.
        page->SetLocation(x, point.y);
        const UIPoint minimum = menu->GetMinimumSize();
        // The size has to be set before clamping, which reads the width and height.
        page->SetSize({minimum.x + kLevelExtraWidth, minimum.y + kLevelExtraHeight});
        ClampToPage(page);
        // It did not fit on the right: it opens on the left of the previous level.
        if (page->GetLocation().x < x)
            page->SetLocation(previous->GetLocation().x - page->GetWidth(), page->GetLocation().y);
        page->SetVisible(true);
        SetFrameWidget(page);
    } else {
        return false;
    }
    // Reached only when the level was opened; a failed call leaves mLevel as it was.
    mLevel = level;
    return true;
}

// Moves the page inside the macro page and tells whether it fits. With bounds of 300, a page 100
// wide at 250 moves to 200. One 400 wide at 10 ends at -100, since the far edge is corrected after
// the near one, and the result is false.
bool HUDVoiceMacro::ClampToPage(UIPage* page)
{
    if (page == nullptr || mMacroPage == nullptr)
        return false;
    // The levels lie in the menu page's own space: its rectangle starts at the origin.
    const int32_t boundsW = mMacroPage->GetWidth();
    const int32_t boundsH = mMacroPage->GetHeight();
    const int32_t w = page->GetWidth();
    const int32_t h = page->GetHeight();
    const int32_t oldX = page->GetLocation().x;
    const int32_t oldY = page->GetLocation().y;
    int32_t x = oldX;
    int32_t y = oldY;
    if (x < 0)
        x = 0;
    if (boundsW < oldX + w)
        x = boundsW - w;
    if (y < 0)
        y = 0;
    if (boundsH < oldY + h)
        y = boundsH - h;
    page->SetLocation(x, y);
    return x >= 0 && y >= 0 && x + w <= boundsW && y + h <= boundsH;
}

// Closes from the deepest level outwards, so mLevel ends on the one just above the last closed:
// from level 4, closing from 3 hides both and leaves the first. Closing from the first level hides
// the whole menu through the HUD. A number past the last level hides nothing.
bool HUDVoiceMacro::CloseFromLevel(int32_t level)
{
    if (level <= kLastLevel && mLevelPages[kLastLevel] != nullptr) {
        mLevelPages[kLastLevel]->SetVisible(false);
        mLevel = 3;
    }
    if (level <= 3 && mLevelPages[3] != nullptr) {
        mLevelPages[3]->SetVisible(false);
        mLevel = kFirstLevel;
    }
    if (level <= kFirstLevel)
        if (HUD* hud = GetHUD()) {
            hud->HideVoiceMacro();
            mLevel = kClosed;
        }
    // The current source follows the level that is left; the range test guards the table index.
    if (mLevel >= kClosed && mLevel <= kLastLevel && mLevelMenus[mLevel] != nullptr)
        mCurrentSource = mLevelMenus[mLevel]->GetDataSource();
    return true;
}

// Choosing --------------------------------------------------------------------------------------------------

int32_t HUDVoiceMacro::LevelOfMenu(const UIWidget* widget) const
{
    for (int32_t level = kFirstLevel; level <= kLastLevel; ++level)
        if (widget != nullptr && widget == mLevelMenus[level])
            return level;
    // Zero stands for a widget that is not one of the level menus.
    return 0;
}

// Gives the height at which a submenu opens beside its row. With a page at y 40, a menu at 5 and
// 120 high with 6 rows, row 3 lies at 40 + 5 + 3 * 20 = 105. x is left at zero because OpenLevel
// works it out from the previous level.
UIPoint HUDVoiceMacro::RowPoint(int32_t level, UIPopupMenu* menu, int32_t row) const
{
    const UIPage* page = mLevelPages[level];
    const int32_t rows = menu->GetItemCount();
    const int32_t rowHeight = rows > 0 ? menu->GetHeight() / rows : 0;
    return {0, (page != nullptr ? page->GetLocation().y : 0) + menu->GetLocation().y + row * rowHeight};
}

void HUDVoiceMacro::OnPopupMenuItemSelected(UIWidget* widget)
{
    const int32_t level = LevelOfMenu(widget);
    if (level == 0)
        return;
    auto* menu = static_cast<UIPopupMenu*>(widget);
    if (level == kFirstLevel || level == 3)
        mChosenItems[level] = nullptr;
    // A click in an outer menu closes the levels beneath it first. This brings mLevel back to the
    // clicked menu, which RowPoint and ChooseItem rely on below.
    if (level != mLevel)
        CloseFromLevel(level + 1);
    const int32_t row = menu->GetLastSelectedIndex();
    // Stored before ChooseItem, which may send at once and reads the index for the code.
    mChosenIndexes[level] = row;
    UIDataSource* rows = menu->GetDataSource();
    if (rows == nullptr)
        return;
    ChooseItem(rows->GetDataAt(row), RowPoint(mLevel, menu, row));
}

bool HUDVoiceMacro::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (message.type == UIMessageCharacter && mCurrentSource != nullptr) {
        char16_t key = static_cast<char16_t>(message.key);
        // Capital ASCII letters are folded, so a letter works with or without Shift.
        if (key >= u'A' && key <= u'Z')
            key = static_cast<char16_t>(key - u'A' + u'a');
        const int32_t level = mLevel;
        if (level < kFirstLevel || level > kLastLevel)
            return HUDWindow::OnMessage(widget, message);
        const auto found = mAccelerators[level].find(key);
        if (found == mAccelerators[level].end())
            return HUDWindow::OnMessage(widget, message);
        const int32_t row = found->second;
        mChosenIndexes[level] = row;
        UIPopupMenu* menu = mLevelMenus[level];
        UIData* item = menu != nullptr && menu->GetDataSource() != nullptr
                           ? menu->GetDataSource()->GetDataAt(row)
                           : nullptr;
        UIButton* button = menu != nullptr ? menu->GetItem(row) : nullptr;
        // A letter that belongs to a disabled row does nothing, but it still ends here and is not
        // passed on as an unknown key would be.
        if (mLevelPages[level] != nullptr && item != nullptr && button != nullptr && button->IsEnabled())
            ChooseItem(item, RowPoint(level, menu, row));
        return false;
    }
    if (message.type == UIMessageKeyDown) {
        if (message.key == UIMessage::Escape) {
            // Escape steps back one level, and on the first level that closes the menu. Tab below
            // closes it from any depth.
            CloseFromLevel(mLevel);
            return false;
        }
        if (message.key == UIMessage::Tab) {
            if (HUD* hud = GetHUD())
                hud->HideVoiceMacro();
            return false;
        }
    }
    return HUDWindow::OnMessage(widget, message);
}

void HUDVoiceMacro::OnMouseLeave(UIWidget* widget)
{
    HUDMenuWindow::OnMouseLeave(widget);
    // Leaving an outer menu is ignored while a deeper one is open, so the pointer can travel into
    // the submenu. Leaving the deepest open menu closes that level.
    if (mLevel >= kFirstLevel && mLevel <= kLastLevel && widget != nullptr && widget == mLevelMenus[mLevel])
        CloseFromLevel(mLevel);
}

// A row with a "menu" property opens that submenu one level down; a row without it ends the path
// and sends the macro.
bool HUDVoiceMacro::ChooseItem(UIData* item, const UIPoint& point)
{
    if (item == nullptr)
        return false;
    if (mLevel >= kFirstLevel && mLevel <= kLastLevel)
        mChosenItems[mLevel] = item;
    UIString submenu;
    if (item->GetProperty("menu", submenu)) {
        // With no level left or no menu bound for it, the choice is accepted but nothing opens and
        // nothing is sent.
        if (mLevel >= kLastLevel || mLevelMenus[mLevel + 1] == nullptr || mMacroPage == nullptr)
            return true;
        const int32_t next = mLevel + 1;
        UIBaseObject* found = mMacroPage->GetObjectFromPath(MacroNarrow(submenu), UITypeDataSource);
        auto* made = new UIDataSource;
        made->Attach(static_cast<UIBaseObject*>(nullptr));
        mCurrentSource = made;
        if (found != nullptr) {
            // The rows are numbered and built first, then the level takes over the copy, and
            // OpenLevel comes last because it sizes the page by the finished menu.
            NumberMenuItems(static_cast<UIDataSource*>(found), made, &mAccelerators[next]);
            SetLevelSource(next, made);
            SetMenu(mLevelMenus[next], made, &mAccelerators[next]);
            OpenLevel(next, point);
        } else {
            // The path led to no data source, so the unused copy's reference is given back and the
            // pointer to it cleared.
            made->Detach(static_cast<UIBaseObject*>(nullptr));
            mCurrentSource = nullptr;
        }
        return true;
    }
    // The path is sent before the menu is hidden, while mLevel still tells how deep the choice
    // went.
    SendPath();
    mSendTimes[mSendIndex] = NowSeconds();
    // The index wraps, so each new time replaces the oldest of the last kSendLimit sends, which
    // OnShow counts.
    mSendIndex = (mSendIndex + 1) % kSendLimit;
    if (HUD* hud = GetHUD())
        hud->HideVoiceMacro();
    return true;
}

// Builds a prefix letter and then one letter per level, A for row 0. Rows 2, 0 and 4 give "ECAE"
// by default. Given recipients 21 and 34 and player 17, the result is "SCAE 17 21 34".
void HUDVoiceMacro::SendPath()
{
    int32_t playerId = 0;
    if (!GetPlayerCharacter(playerId) || GetHUD() == nullptr)
        return;
    const std::vector<int32_t> recipients = CollectRecipients();
    std::string code = "E";
    // Recipients decide the prefix before the category is looked at; the category's name matters
    // only when there are none.
    if (!recipients.empty()) {
        code = "S";
    } else if (UIData* category = mChosenItems[kFirstLevel]) {
        if (category->GetName() == "VeryQuick")
            code = "N";
        else if (category->GetName() == "Tactical")
            code = "S";
    }
    // Stops at the current level, so indexes left from an earlier, deeper choice stay out of the
    // code.
    for (int32_t level = kFirstLevel; level <= mLevel && level <= kLastLevel; ++level)
        code.push_back(static_cast<char>('A' + mChosenIndexes[level]));
    if (!recipients.empty()) {
        code += " " + std::to_string(playerId);
        for (int32_t id : recipients)
            code += " " + std::to_string(id);
    }
    SendMacro(MacroWiden(code));
}

// Receiving -------------------------------------------------------------------------------------------------

UIString HUDVoiceMacro::LocalizeExisting(const std::string& key)
{
    HUD* hud = GetHUD();
    if (hud == nullptr)
        return {};
    UIString text = hud->Localize(key);
    // A text that opens with a parenthesis is taken as a missing key and becomes empty, so a real
    // voice text must not begin with one.
    if (!text.empty() && text[0] == u'(')
        text.clear();
    return text;
}

bool HUDVoiceMacro::HasHud()
{
    return GetHUD() != nullptr;
}

void HUDVoiceMacro::ShowLine(ChatMessage& line)
{
    if (HUD* hud = GetHUD())
        hud->AddChatMessage(line);
}

int32_t HUDVoiceMacro::FindEmote(const UIString& name)
{
    HUD* hud = GetHUD();
    HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr;
    return chat != nullptr ? chat->FindEmote(name) : -1;
}

// False means that the sender's name, the code or the HUD is missing. A code that cannot be
// decoded, or is too short, still returns true but shows and plays nothing.
bool HUDVoiceMacro::PlayMacro(const UIString& senderName, const std::string& code)
{
    if (senderName.empty() || code.empty() || !HasHud())
        return false;
    VoiceMacroCode decoded;
    if (!VoiceMacroCode::Decode(code, decoded) || decoded.length < VoiceMacroCode::kLowestLevel)
        return true;
    const Sender sender = FindSender(senderName);
    const int32_t n = decoded.length;

    // The chat line: the deepest level's message put into each outer level's template in turn.
    const bool deepestKnown = !decoded.name[n].empty();
    UIString text =
        deepestKnown ? LocalizeExisting(MacroKey("@VoiceL", decoded.levelNumber[n], "Msg_" + decoded.name[n]))
                     : UIString();
    // The conditional applies to the whole test: prefix S or a sender in the squad gives channel
    // 5, everything else 4.
    const int32_t channel = decoded.prefix == 'S' || sender.squadMember ? 5 : 4;
    if (!text.empty()) {
        if (text.size() > kMacroTextUnits)
            text.resize(kMacroTextUnits);
        // Works outwards from the deepest message: an inner "Armor" put into an outer "Enemy %s"
        // style of template becomes the argument for the next one out. A level without a name or a
        // template is passed over and the text goes on unchanged.
        for (int32_t k = n - 1; k >= VoiceMacroCode::kLowestLevel; --k) {
            if (decoded.name[k].empty())
                continue;
            const UIString outer = LocalizeExisting(
                MacroKey("@VoiceL", decoded.levelNumber[k], "Msg_" + decoded.name[k], decoded.suffix[k]));
            if (!outer.empty())
                text = FormatTypedText(outer, {TextArgument(text)}, kMacroTextUnits);
        }
        ChatMessage line;
        line.SetChannel(channel);
        line.SetWideText(text);
        line.SetName(senderName);
        ShowLine(line);
    }

    // The chat line above needs just a name; voice and emote need the sender's object, so they end
    // here when it is not found or is destroyed.
    if (!sender.found || sender.destroyed)
        return true;
    StartSpeaking(sender.guid);

    // The sample, in the sender's own voice.
    {
        std::string sample = "V";
        bool deepestSound = false;
        // Runs from the outer level to the deepest, so pieces "A" and "B" make "VAB". deepestSound
        // is true at the end only if the last level gave a piece; outer pieces alone do not make a
        // playable name.
        for (int32_t k = VoiceMacroCode::kLowestLevel; k <= n; ++k) {
            if (decoded.name[k].empty())
                continue;
            const UIString piece =
                LocalizeExisting(MacroKey("@VoiceL", decoded.levelNumber[k], "Sound_" + decoded.name[k]));
            if (piece.empty())
                continue;
            sample += MacroNarrow(piece);
            deepestSound = k == n;
        }
        float range = sender.range;
        float volume = sender.volume;
        const bool fromSender = decoded.prefix == 'N' && channel == 4;
        // A macro with prefix N on channel 4 uses the sender's own range and volume, and
        // GetListenerVoice is then not called. Otherwise that call decides whether the sample is
        // heard.
        const bool audible = fromSender || GetListenerVoice(range, volume);
        if (deepestSound && audible) {
            char file[300] = {};
            // The voice number is padded to two digits, so "VAB" with male voice 3 gives
            // "VAB_male_03.wav". A name too long for the buffer is cut off, not written past its
            // end.
            std::snprintf(file, sizeof file, sender.male ? "%s_male_%02u.wav" : "%s_female_%02u.wav",
                          sample.c_str(), sender.voice);
            PlaySample(file, sender.position, range, volume);
        }
    }

    // The emote the message names.
    if (!decoded.name[n].empty()) {
        const UIString emoteName =
            LocalizeExisting(MacroKey("@VoiceL", decoded.levelNumber[n], "Emote_" + decoded.name[n]));
        // A missing emote text and an unknown emote both end in -1, and the macro then goes
        // without one.
        const int32_t emote = emoteName.empty() ? -1 : FindEmote(emoteName);
        if (emote != -1)
            PlayEmote(sender.guid, emote);
    }
    return true;
}
