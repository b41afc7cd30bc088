// The outfit pane's editors: the logo grid filled from the engine's "oi_decal" materials, the eight rank
// titles and the message of the day, each a named dialog whose OK sends through the outfit manager.
#include "vlclient/social/HUDOutfitPane.h"

#include "game_engine/core/Engine3d.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIGrid.h"
#include "utils/LogSink.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitDecalName.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/OutfitTextRules.h"

#include <string>

namespace {

// Widens each byte to one character, which is right for ASCII alone. It serves numbers, commas and
// material names; text in a multi-byte encoding would come out wrong.
UIString OutfitEditorAscii(const std::string& text)
{
    return UIString(text.begin(), text.end());
}

// Shows the named dialog and finds its two buttons; the dialog page, or null when it did not show.
UIPage* ShowOutfitEditor(const char* name, const char* ok, const char* cancel, UIWidget*& okOut,
                         UIWidget*& cancelOut)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr || !ui->ShowDialogByName(name))
        return nullptr;
    const std::string path = std::string("/Dialogs.") + name;
    auto* page = static_cast<UIPage*>(ui->FindObject(path, UITypePage));
    if (page == nullptr)
        return nullptr;
    // Either button may come back null, so callers test them before use. When the function returns
    // null, neither output has been written.
    okOut = static_cast<UIWidget*>(page->GetObjectFromPath(ok, UITypeButton));
    cancelOut = static_cast<UIWidget*>(page->GetObjectFromPath(cancel, UITypeButton));
    return page;
}

} // namespace

// Copies the names into strings of its own, so the caller does not depend on the engine's array.
// Without an engine the count is 0 and the list is empty.
std::vector<std::string> HUDOutfitPane::GetLogoMaterialNames()
{
    std::vector<std::string> names;
    Engine3d* engine = Engine3d::Get();
    const InternedName* found = nullptr;
    const int32_t count = engine != nullptr ? engine->FindMaterialNames("oi_decal", found) : 0;
    // A name without text becomes an empty string, because building a std::string from a null
    // pointer is undefined.
    for (int32_t at = 0; found != nullptr && at < count; ++at)
        names.emplace_back(found[at].Text() != nullptr ? found[at].Text() : "");
    return names;
}

// ---- the logo

bool HUDOutfitPane::AddLogoItem(int32_t index, int32_t columns, int32_t decal, const char* material,
                                UIDataSource* source)
{
    // Tested before the cell is created, so a refusal leaves nothing to free; it also guards the
    // division by the column count below.
    if (columns <= 0 || source == nullptr)
        return false;
    auto* cell = new UIData;
    cell->id = decal;
    // Column first, then row, both from 0. With 4 columns, index 7 gives "3,1": the fourth column
    // of the second row.
    cell->SetProperty(
        "L", OutfitEditorAscii(std::to_string(index % columns) + "," + std::to_string(index / columns)));
    cell->SetProperty("E", u"1,1");
    cell->SetProperty("T", u"/Icons.outfitlogo");
    if (material != nullptr)
        cell->SetProperty("artwork", OutfitEditorAscii(material));
    source->AddChild(cell);
    return true;
}

void HUDOutfitPane::OpenLogoSelection()
{
    UIDataSource* source = mLogoGrid != nullptr ? mLogoGrid->GetDataSource() : nullptr;
    if (source == nullptr)
        return;
    // The cells are built on the first opening and reused while the flag is set, so the empire
    // filter applies as it stood at that time. The selection below is renewed on each opening.
    if (!mLogoListBuilt) {
        source->Clear();
        const int32_t columns = mLogoGrid->GetCellCount().x;
        if (columns <= 0) {
            LogWrite(LOG_INFO, "HUDOutfitPane", "OpenLogoSelection",
                     "The logo grid has no columns; it stays empty");
        } else {
            const std::vector<std::string> materials = GetLogoMaterialNames();
            const int32_t empire = GetPlayerEmpire();
            int32_t count = 0;
            // The empty logo, decal 0 without artwork, takes the first place, so a player can
            // choose to have none. It is left out when the engine gave no materials at all.
            if (!materials.empty() && AddLogoItem(count, columns, 0, nullptr, source))
                ++count;
            for (const std::string& material : materials) {
                OutfitDecalName parsed;
                if (!ParseOutfitDecalName(material, parsed))
                    continue;
                // A material without a suffix is listed for everybody. One with a suffix needs the
                // player's empire to be 0, 1 or 2 and equal to its own, so an unknown empire of -1
                // sees none of them.
                if (parsed.hasSuffix && (empire < 0 || empire > 2 || parsed.empire != empire))
                    continue;
                // The place comes from the count of cells added so far, not from the position in
                // the material list, so skipped materials leave no gaps in the grid.
                if (AddLogoItem(count, columns, static_cast<int32_t>(parsed.decal), material.c_str(), source))
                    ++count;
            }
            // Rounds the rows up so that a part-filled last row still fits: 10 cells in 4 columns
            // give (10 + 3) / 4 = 3 rows.
            mLogoGrid->SetCellCount(UIPoint{columns, (count + columns - 1) / columns});
        }
        // Set without columns too, so the empty grid is not tried again and the message is logged
        // once.
        mLogoListBuilt = true;
    }
    OutfitManager* outfits = GetOutfitManager();
    PlayerOutfit* outfit = outfits != nullptr ? outfits->GetOutfit() : nullptr;
    const int32_t held = outfit != nullptr ? outfit->GetDecal() : 0;
    // Clears what was picked last time, then marks the logo the outfit holds. Without an outfit
    // the number is 0, which is the empty logo's cell. If no cell has the number, nothing is
    // selected and Yes sends nothing.
    mLogoGrid->ClearSelection();
    if (UIData* cell = source->FindDataById(held))
        mLogoGrid->AddToSelection(cell);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowDialogByName("OutfitLogoSelection");
}

// ---- the rank titles

UITextbox* HUDOutfitPane::GetTitleInput(int32_t rank) const
{
    return rank >= 0 && rank < kRankCount ? mTitleInputs[rank] : nullptr;
}

void HUDOutfitPane::OpenTitleEditor()
{
    UIWidget* ok = nullptr;
    UIWidget* cancel = nullptr;
    UIPage* dialog = ShowOutfitEditor("OutfitTitleEditor", "OkButton", "CancelButton", ok, cancel);
    if (dialog == nullptr)
        return;
    // The dialog has eight inputs, more than the binding's single one, so it gets null here; the
    // inputs report to the pane through the callbacks added in Attach.
    mTitleEditor.Bind(dialog, ok, cancel, nullptr);
    OutfitManager* outfits = GetOutfitManager();
    for (int32_t rank = 0; rank < kRankCount; ++rank) {
        UIString title;
        if (outfits != nullptr)
            outfits->GetTitleText(rank, title, false);
        if (mTitleTexts[rank] != nullptr)
            mTitleTexts[rank]->SetLocalText(title);
        if (mTitleInputs[rank] != nullptr)
            mTitleInputs[rank]->SetLocalText(title);
        // The remembered title has to match the box from the start, since HandleEditorText puts it
        // back when the first keystroke is refused.
        mRememberedTitles[rank] = title;
    }
    if (mTitleInputs[0] != nullptr)
        mTitleInputs[0]->SetFocus();
    UpdateTitleEditorOk();
}

// One invalid title among the eight disables OK for them all, because they are sent together.
// Inputs the page lacks are passed over.
void HUDOutfitPane::UpdateTitleEditorOk()
{
    bool valid = true;
    for (UITextbox* input : mTitleInputs)
        if (input != nullptr && !IsValidOutfitTitle(input->GetLocalText()))
            valid = false;
    if (UIWidget* ok = mTitleEditor.GetOK())
        ok->SetEnabled(valid);
}

void HUDOutfitPane::SendTitles()
{
    OutfitManager* outfits = GetOutfitManager();
    if (outfits == nullptr)
        return;
    std::array<UIString, Outfit::kRankCount> titles;
    for (int32_t rank = 0; rank < kRankCount && rank < Outfit::kRankCount; ++rank) {
        UITextbox* input = mTitleInputs[rank];
        UIString title;
        // A missing input or a refused title is sent as empty, the same value that stands for the
        // default below.
        if (input == nullptr || !NormalizeOutfitTitle(input->GetLocalText(), title))
            title.clear();
        UIString defaultTitle;
        outfits->GetTitleText(rank, defaultTitle, true);
        // A title equal to the rank's default is sent as empty, so the outfit stores no title of
        // its own for that rank. Opening the editor and pressing OK unchanged therefore does not
        // turn defaults into custom titles.
        if (title == defaultTitle)
            title.clear();
        titles[rank] = title;
    }
    outfits->SetTitles(titles);
}

void HUDOutfitPane::OnTextboxFocusChanging(UIWidget* widget)
{
    for (int32_t rank = 0; rank < kRankCount; ++rank) {
        UITextbox* input = mTitleInputs[rank];
        if (input == nullptr || widget != input)
            continue;
        UIString title;
        // The result is not tested; what counts is whether a title is left. A box left empty gets
        // the rank's default title back. The remembered text follows, so a later refused keystroke
        // returns to what the box now shows.
        NormalizeOutfitTitle(input->GetLocalText(), title);
        if (title.empty())
            if (OutfitManager* outfits = GetOutfitManager())
                outfits->GetTitleText(rank, title, true);
        input->SetLocalText(title);
        mRememberedTitles[rank] = title;
        UpdateTitleEditorOk();
        return;
    }
}

void HUDOutfitPane::OnTextboxFocusChanged(UIWidget* widget)
{
    for (UITextbox* input : mTitleInputs) {
        if (input == nullptr || widget != input)
            continue;
        // Selects the whole title, so that typing replaces it: a title of 5 characters is selected
        // from 0 to 5. Boxes other than the title inputs are left alone.
        input->MoveCaretToEnd();
        input->SetSelection(0, static_cast<int32_t>(input->GetLocalText().size()));
        return;
    }
}

// ---- typing in the editors

void HUDOutfitPane::HandleEditorText(UITextbox* box)
{
    if (box == nullptr)
        return;
    for (int32_t rank = 0; rank < kRankCount; ++rank) {
        if (box != mTitleInputs[rank])
            continue;
        // A keystroke that breaks the title rule is undone.
        if (CheckOutfitNameForm(box->GetLocalText()))
            mRememberedTitles[rank] = box->GetLocalText();
        box->SetLocalText(mRememberedTitles[rank]);
        UpdateTitleEditorOk();
        return;
    }
    if (box == mMessageInput) {
        // Two rules apply: IsValidMessageOfTheDay decides whether a change is kept or undone, and
        // CheckMessageOfTheDay decides whether the kept text may be sent. The button is judged by
        // the remembered text, which is what the box holds after the line that writes it back.
        if (IsValidMessageOfTheDay(box->GetLocalText()))
            mRememberedMessage = box->GetLocalText();
        box->SetLocalText(mRememberedMessage);
        if (UIWidget* ok = mMessageEditor.GetOK())
            ok->SetEnabled(CheckMessageOfTheDay(mRememberedMessage));
    }
}

// ---- the message of the day

void HUDOutfitPane::OpenMessageEditor()
{
    UIWidget* ok = nullptr;
    UIWidget* cancel = nullptr;
    UIPage* dialog = ShowOutfitEditor("OutfitMessageEditor", "Ok", "Cancel", ok, cancel);
    if (dialog == nullptr)
        return;
    mMessageEditor.Bind(dialog, ok, cancel, nullptr);
    // Editing starts from the text shown in the pane's header, not from the manager, and this is
    // also the text a refused first keystroke goes back to. Without a header text it starts empty.
    mRememberedMessage = mMessageOfTheDay != nullptr ? mMessageOfTheDay->GetLocalText() : UIString();
    if (mMessageInput != nullptr) {
        mMessageInput->SetLocalText(mRememberedMessage);
        mMessageInput->SetFocus();
    }
    // Without an input there is nothing to send, so OK is disabled.
    if (ok != nullptr)
        ok->SetEnabled(mMessageInput != nullptr && CheckMessageOfTheDay(mMessageInput->GetLocalText()));
}

void HUDOutfitPane::SendMessageOfTheDay()
{
    OutfitManager* outfits = GetOutfitManager();
    UIString text;
    // The normalized text is sent, not the typed one. If normalizing fails, nothing is sent and
    // the outfit keeps its present message, although OnButtonPressed still releases the dialog's
    // binding.
    if (outfits != nullptr && mMessageInput != nullptr &&
        NormalizeMessageOfTheDay(mMessageInput->GetLocalText(), text))
        outfits->SetMessageOfTheDay(text);
}
