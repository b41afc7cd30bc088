// The outfit panes as the player meets them: the shipped HUD markup and dialogs, the real outfit manager fed
// packed server messages through the world client's dispatcher, clicks and keystrokes through the UI
// manager, and the requests read back from the capturing world client.
#pragma once

#include "OutfitManagerFixture.h"

#include "testkit/ui/UIMessages.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitListPane.h"
#include "vlclient/social/HUDOutfitPane.h"

#include <memory>
#include <string>
#include <vector>

namespace outfittest {

class TestOutfitPane final : public HUDOutfitPane {
public:
    OutfitManager* outfits = nullptr;
    int32_t empire = 0;
    std::vector<std::string> materials;

protected:
    OutfitManager* GetOutfitManager() override { return outfits; }
    int32_t GetPlayerEmpire() override { return empire; }
    std::vector<std::string> GetLogoMaterialNames() override { return materials; }
};

class TestCreationPane final : public HUDOutfitCreationPane {
public:
    OutfitManager* outfits = nullptr;

protected:
    OutfitManager* GetOutfitManager() override { return outfits; }
};

// Templates of the pane's own keys, each showing its arguments.
inline constexpr const char* kOutfitPaneTemplates = "@OutfitPointsTotal=points %u\n"
                                                    "@OutfitKickConfirm=kick %s?\n"
                                                    "@OutfitPromoteLeaderConfirm=make %s %s?\n"
                                                    "@OutfitPromoteText=rank for %s\n"
                                                    
                                                    "@OutfitCreateRemainingTime=%u min %02u s\n"
                                                    "@OutfitCreateSuccess=founded\n"
                                                    "@OutfitCreateFailure=failed\n";

class OutfitPaneTest : public OutfitManagerTest {
protected:
    static constexpr const char* kOKCancel = "Dialogs.DefaultOKCancelDialog";
    static constexpr const char* kTextDialog = "Dialogs.DefaultTextDialog";
    static constexpr const char* kMembers = "hud.OutfitPane.OutfitListbox";

    OutfitPaneTest()
    {
        table += kOutfitPaneTemplates;
        auto managerClasses = moreClasses;
        moreClasses = [this, managerClasses](HUDClasses& classes) {
            managerClasses(classes);
            classes.outfitPane = [this](HUD&) {
                auto made = std::make_unique<TestOutfitPane>();
                outfitPane = made.get();
                return made;
            };
            classes.outfitCreationPane = [this](HUD&) {
                auto made = std::make_unique<TestCreationPane>();
                creation = made.get();
                return made;
            };
            classes.outfitListPane = [this](HUD&) {
                auto made = std::make_unique<HUDOutfitListPane>();
                listPane = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        OutfitManagerTest::SetUp();
        ASSERT_NE(outfitPane, nullptr);
        outfitPane->outfits = outfits.get();
        creation->outfits = outfits.get();
    }

    // The pane shown with the player (1, leader) and Ann (2, rank 3) in outfit 77.
    void OpenPane(int32_t playerRank = 7)
    {
        JoinOutfit(playerRank);
        outfitPane->SetVisible(true);
        comm.sent.clear();
        journal.clear();
    }
    // The member list's row of the member id clicked.
    bool SelectMember(int32_t id)
    {
        const auto& rows = outfits->GetOutfit() != nullptr
                               ? Source(OutfitManager::kMemberListPath)->GetItems()
                               : std::vector<UIData*>{};
        for (size_t at = 0; at < rows.size(); ++at)
            if (GetRowDatabaseId(rows[at]) == id)
                return ClickAt(kMembers, 30, static_cast<int32_t>(at) * 20 + 10);
        return false;
    }
    // A dialog's button pressed; its "ui_hidedialog" script, which the test's script engine only notes,
    // hides the dialog after the button's callbacks ran.
    bool Answer(const std::string& button)
    {
        if (!Click(button))
            return false;
        ui->HideDialog();
        return true;
    }
    UITextbox* Box(const std::string& path) const { return static_cast<UITextbox*>(Widget(path)); }
    std::string BoxText(const std::string& path) const { return Narrow(Box(path)->GetLocalText()); }
    std::string DialogText(const std::string& dialog) const
    {
        return Narrow(static_cast<UIText*>(ui->FindObject(dialog + ".Text", UIText::TypeId))->GetLocalText());
    }
    bool Enabled(const std::string& path) const { return Widget(path)->IsEnabled(); }
    UIDataSource* SourceOf(const std::string& listbox) const
    {
        return static_cast<UIListbox*>(Widget(listbox))->GetDataSource();
    }
    std::string Sorted(const std::string& listbox) const
    {
        UIDataSource* source = SourceOf(listbox);
        return source->GetSortProperty() + " " + std::to_string(source->GetSortOrder()) + " " +
               std::to_string(source->GetSortKind());
    }

    TestOutfitPane* outfitPane = nullptr;
    TestCreationPane* creation = nullptr;
    HUDOutfitListPane* listPane = nullptr;
};

} // namespace outfittest
