// The outfit pane: the HUD window of the player's outfit with its member list, header and membership
// actions, the dialog that names a new outfit, and the leader's editors of the logo, the rank titles and the
// message of the day.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/terminals/DialogBinding.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class OutfitManager;
class OutfitMember;
class UIDataSource;
class UIGrid;
class UIListbox;
class UIText;
class UITextbox;

// Bound to the HUD page "OutfitPane". It only presents and asks: the outfit manager fills its rows and
// header, decides every permission and sends every request. The shared default dialogs (create, invite and
// the three confirmations) are held through dialog bindings, so a dialog hidden any other way (Escape)
// leaves no registration behind.
class HUDOutfitPane : public HUDWindow {
public:
    static constexpr int32_t kRankCount = 8;
    static constexpr int32_t kLeaderRank = 7;

    HUDOutfitPane();
    ~HUDOutfitPane() override;

    bool Attach(UIPage* page) override;
    void Detach() override;

    // UIEventCallback.
    void OnButtonPressed(UIWidget* widget) override;
    // The member list and the promote dialog's rank list; also on a change of their data.
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDataChanged(UIWidget* widget) override { OnListboxSelectionChanged(widget); }
    void OnTextboxChanged(UIWidget* widget) override;
    void OnTextboxFocusChanged(UIWidget* widget) override;
    void OnTextboxFocusChanging(UIWidget* widget) override;

    // The header, as the outfit manager redraws it: each text set when it differs from the one shown. The
    // points are the outfit's already divided by 100; the date is a calendar time in seconds.
    virtual void SetOutfitName(const UIString& name);
    virtual void SetOutfitPoints(uint32_t points);
    virtual void SetMessageOfTheDay(const UIString& text);
    virtual void SetFormationDate(uint32_t date);
    virtual void ClearHeader();
    // The member whose row is selected in the member list: its "DatabaseID", 0 without one, and the held
    // outfit's member of that id, or null.
    int32_t GetSelectedMemberId() const;
    virtual OutfitMember* GetSelectedMember();

    // The membership dialogs and actions.
    virtual void OpenCreateDialog();
    void OpenInviteDialog();
    void KickSelected();
    void ConfirmLeaderPromotion(int32_t rank);
    void UpdateButtons();
    void OnMemberSelected();
    void SetPromoteText();
    void UpdateCreateOk();
    void UpdateInviteOk();

    // The editors.
    void OpenLogoSelection();
    void OpenTitleEditor();
    void OpenMessageEditor();
    void UpdateTitleEditorOk();
    // One logo cell: id the decal number, "L" its place among the columns, "E" one cell, "T" the cell
    // template, "artwork" the material (none for the empty logo). False, adding nothing, without columns.
    bool AddLogoItem(int32_t index, int32_t columns, int32_t decal, const char* material,
                     UIDataSource* source);

    bool IsLogoListBuilt() const { return mLogoListBuilt; }

protected:
    // What the pane reaches outside itself; each null or none when there is none.
    virtual OutfitManager* GetOutfitManager();
    virtual int32_t GetPlayerEmpire();
    // The engine's materials whose names begin with "oi_decal" (case ignored), in the material list's order.
    virtual std::vector<std::string> GetLogoMaterialNames();

private:
    // The pane's widgets found on its page whose events it takes.
    std::vector<UIWidget*> CallbackWidgets() const;
    void ForgetWidgets();
    void SortMembers(const char* property, int32_t firstOrder, int32_t kind);
    void OpenNameDialog(DialogBinding& binding, UIString& remembered, const char16_t* key);
    void ShowLeaveConfirmation();
    // A default OK/Cancel dialog without a text key whose text is the key's format filled with the arguments.
    bool ShowFormattedConfirmation(DialogBinding& binding, const UIString& text);
    void OnPromoteOk();
    void OnTitleListSelection();
    void SendTitles();
    void SendMessageOfTheDay();
    void HandleEditorText(UITextbox* box);
    UITextbox* GetTitleInput(int32_t rank) const;
    UIString Localize(const char* key);
    void SetHeaderText(UIText* text, const UIString& value);

    // The pane's page.
    UIWidget* mCloseButton = nullptr;
    UIWidget* mHelpButton = nullptr;
    UIWidget* mInviteButton = nullptr;
    UIWidget* mKickButton = nullptr;
    UIWidget* mPromoteButton = nullptr;
    UIWidget* mLeaveButton = nullptr;
    UIWidget* mDecalButton = nullptr;
    UIWidget* mTitleButton = nullptr;
    UIWidget* mMessageButton = nullptr;
    UIWidget* mOutfitListButton = nullptr;
    UIListbox* mMemberListbox = nullptr;
    UIWidget* mNameHeading = nullptr;
    UIWidget* mTitleHeading = nullptr;
    UIWidget* mPointsHeading = nullptr;
    UIWidget* mLastOnHeading = nullptr;
    UIText* mOutfitName = nullptr;
    UIText* mOutfitPoints = nullptr;
    UIText* mFormationDate = nullptr;
    UIText* mMessageOfTheDay = nullptr;
    // The promote dialog.
    UIWidget* mPromoteOk = nullptr;
    UIWidget* mPromoteCancel = nullptr;
    UIListbox* mTitleListbox = nullptr;
    UIText* mPromoteText = nullptr;
    // The logo selection.
    UIGrid* mLogoGrid = nullptr;
    UIWidget* mLogoYes = nullptr;
    // The title editor's texts and inputs by rank, and the message editor's input.
    std::array<UIText*, kRankCount> mTitleTexts{};
    std::array<UITextbox*, kRankCount> mTitleInputs{};
    UITextbox* mMessageInput = nullptr;

    // The shared dialogs: create, invite, leader promotion, kick and leave; the named editors' buttons.
    DialogBinding mCreateDialog{this};
    DialogBinding mInviteDialog{this};
    DialogBinding mRankConfirm{this};
    DialogBinding mKickConfirm{this};
    DialogBinding mLeaveConfirm{this};
    DialogBinding mTitleEditor{this};
    DialogBinding mMessageEditor{this};

    UIString mCreateText;
    UIString mInviteText;
    int32_t mRankConfirmRank = -1;
    int32_t mRankConfirmMember = 0;
    int32_t mKickConfirmMember = 0;
    int32_t mLastTitleRow = -1;
    bool mLogoListBuilt = false;
    std::array<UIString, kRankCount> mRememberedTitles;
    UIString mRememberedMessage;
    // Set while the pane moves the rank list's selection itself.
    bool mRestoringTitleRow = false;
};
