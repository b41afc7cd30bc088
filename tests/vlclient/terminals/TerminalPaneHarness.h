// The HUD on the shipped markup with the real certification, implant and vehicle panes on terminals made by
// the client object manager, the player's soldier as their user, a world client that keeps what is sent,
// and a journal of what the panes ask of the program (help, sounds, the dismount).
#pragma once

#include "../hud/HUDHarness.h"
#include "../objects/support/FakeClientAvatarHost.h"
#include "../vehicles/support/TerminalFixture.h"

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "messages/InventoryMessages.h"
#include "messages/TerminalMessages.h"
#include "support/DefinitionsFixture.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/terminals/HUDCertification.h"
#include "vlclient/terminals/HUDImplant.h"
#include "vlclient/terminals/HUDInventory.h"
#include "vlclient/terminals/HUDVehicle.h"

#include <memory>
#include <string>
#include <vector>

namespace terminalstest {

// Runs real terminal panes against fakes: opening a terminal through the HUD calls a pane maker,
// which gives the pane a service object reaching back into this harness for the player, the clock,
// the flags and the connection. Tests act by clicking list rows, buttons and dialogs by path, then
// read the widgets, the messages sent and the journal of requests. Reading messages or journal
// also empties them, so each read covers what happened since the last. The texts, definitions and
// pane makers are in place before the base class sets up, while the manager and the player come
// after it.
class TerminalPaneHarness : public hudtest::HUDHarness {
protected:
    // Every pane owns its own instance, but all of them refer to the one harness, so their notes
    // land in a single journal in the order of the calls. The answers are read from the harness at
    // each call, so a test can change a flag or the clock while a pane is open.
    class Services final : public TerminalPaneServices {
    public:
        explicit Services(TerminalPaneHarness& test) : mTest(test) {}
        VlComm* GetVlComm() override { return &mTest.comm; }
        GameObject* GetPlayerObject() override { return mTest.player; }
        // The same object as the player: here he always controls himself, never a vehicle.
        GameObject* GetControlledObject() override { return mTest.player; }
        void PlaySound(const char* name) override { Note(std::string("sound ") + name); }
        void ShowHelp(std::string_view topic) override { Note("help " + std::string(topic)); }
        bool HasGame() override { return true; }
        bool IsOffline() override { return mTest.offline; }
        ClientGameObjectManager* GetObjectManager() override { return mTest.manager.get(); }
        uint32_t NowMilliseconds() override { return mTest.nowMs; }
        uint32_t StartLoop(const char* name) override
        {
            Note(std::string("loop ") + name);
            // One fixed handle for every loop, so a pane that keeps it and stops its loop is
            // journalled as "stop loop 7"; two loops running at once can't be told apart by
            // handle.
            return 7;
        }
        void StopLoop(uint32_t handle) override { Note("stop loop " + std::to_string(handle)); }
        void RequestDismount() override { Note("dismount"); }
        bool IsTrainingRestricted() override { return mTest.trainingRestricted; }

    private:
        void Note(const std::string& line) { mTest.heard.push_back(line); }
        TerminalPaneHarness& mTest;
    };

    static constexpr int32_t kRowHeight = 22;
    static constexpr int32_t kVehicleRowHeight = 40;

    void SetUp() override
    {
        // Appended, so entries already in the table stay. The tank assault text has one key per
        // empire suffix with different words, which shows which empire a key was built for.
        table += "@CertificationIsPermanent=permanent\n"
                 "@CertificationIsPrerequisite=needed by %s\n"
                 "@CertificationHasPrerequisite=first learn %s\n"
                 "@CertificationNotEnoughPoints=too few points\n"
                 "@CertificationPrerequisiteMessage=required for:\n"
                 "@CertificationAvailableCredits=points %d\n"
                 "@CertificationUnlearnTimeRemaining=ends in %s\n"
                 "@ConfirmBuyCertification=learn %s?\n"
                 "@ConfirmNeutralizeCertification=%.1f hours to neutralize %s?\n"
                 "@Cert_Medical=Medical\n"
                 "@Cert_advanced_medical=Advanced Medical\n"
                 "@Cert_Repair=Repair\n"
                 "@Cert_combat_engineering=Engineering\n"
                 "@Cert_tank_assault_tr=TR tank\n"
                 "@Cert_tank_assault_nc=NC tank\n"
                 "@Cert_tank_assault_vs=VS tank\n"
                 "@CertDescription_Medical=heals\n"
                 "@CertDescription_advanced_medical=heals more\n"
                 "@CertDescription_Repair=mends\n"
                 "@CertDescription_combat_engineering=builds\n"
                 "@CertDescription_standard_assault=rifles\n"
                 "@ImplantAvailableCredits=free slots %d\n"
                 "@ConfirmBuyImplant=fit %s?\n"
                 "@ConfirmNeutralizeImplant=remove %s?\n"
                 "@surge=Surge\n"
                 "@surge_Descrip=runs fast\n"
                 "@flashinfo=a quad\n"
                 "@two_man_assault_buggyinfo=a buggy\n";
        // 90 minutes is 1.5 hours, a value that needs the one decimal in the neutralize text
        // above.
        definitions.Define("soldier").Set("type", "avatar").Set("cert_neutralization_minutes", "90");
        definitions.Define("bunker").Set("type", "building");
        definitions.Define("carrier").Set("type", "vehicle");
        definitions.Define("pad").Set("type", "vehicle_creation_pad");
        definitions.Define("certs").Set("type", "cert_terminal");
        definitions.Define("capture").Set("type", "capture_terminal");
        // Of the two names defined here without a type, only surge has entries in the text table
        // above; targeting has none.
        definitions.Define("surge");
        definitions.Define("targeting");
        definitions.Define("implants").Set("type", "implant_terminal_interface");
        // Each vehicle for sale is a key of "forsale", a number and the vehicle's name. Only
        // lightning carries the extra word tech_plant, and each of the three vehicles names a
        // different certification, so a test can tell the conditions apart.
        definitions.Define("vehicles")
            .Set("type", "vehicle_terminal")
            .Set("forsale1_flash", "ordertype_vehicle")
            .Set("forsale2_lightning", "ordertype_vehicle tech_plant")
            .Set("forsale3_two_man_assault_buggy", "ordertype_vehicle");
        definitions.Define("flash").Set("type", "vehicle").Set("certification", "quad_assault");
        definitions.Define("lightning").Set("type", "vehicle").Set("certification", "tank_light");
        definitions.Define("two_man_assault_buggy").Set("type", "vehicle").Set("certification", "buggy_light");
        moreClasses = [this](HUDClasses& classes) {
            // Read when the class table is filled, not when a pane opens, so a test that wants the
            // inventory must set the flag before the HUD is made.
            if (moreInventory)
                classes.inventory = [](HUD&, GameObject* avatar) -> std::unique_ptr<HUDObjectPane> {
                    return std::make_unique<HUDInventory>(avatar);
                };
            // The makers capture the harness and reach the manager only through the services,
            // which is why they can be set before the manager exists.
            classes.certification = [this](HUD&, GameObject* terminal) -> std::unique_ptr<HUDObjectPane> {
                return std::make_unique<HUDCertification>(terminal, std::make_unique<Services>(*this));
            };
            classes.implant = [this](HUD&, GameObject* terminal) -> std::unique_ptr<HUDObjectPane> {
                return std::make_unique<HUDImplant>(terminal, std::make_unique<Services>(*this));
            };
            classes.vehicleTerminal = [this](HUD&, GameObject* terminal) -> std::unique_ptr<HUDObjectPane> {
                return std::make_unique<HUDVehicle>(terminal, std::make_unique<Services>(*this));
            };
        };
        HUDHarness::SetUp();
        manager = std::make_unique<ClientGameObjectManager>();
        // The host learns of the manager before Initialize runs, and the definition sets are
        // handed over before it too.
        host.manager = manager.get();
        host.offlineTraining = true;
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        ASSERT_TRUE(manager->Initialize());
        // The cast relies on "soldier" being defined with type avatar. Guid 20 is taken from here
        // on, so a test must not give it to anything else.
        player = static_cast<Avatar*>(manager->CreateGameObject(InternedName("soldier"), 20, 0));
        ASSERT_NE(player, nullptr);
        // Empire 0 is the one Localized passes as well, so texts looked up there are those for the
        // player's own empire.
        player->SetEmpire(0);
    }
    void TearDown() override
    {
        // The interface goes first because its panes hold terminals and reach the manager through
        // their services; the manager then goes while the definitions it was given still exist.
        // The certification catalogue is not a member of the harness, so it is reset by hand to
        // keep one test's entries from the next.
        ui.reset();
        manager.reset();
        ResetCertificationCatalog();
        HUDHarness::TearDown();
    }

    GameObject* Make(const char* className, uint16_t guid)
    {
        GameObject* made = manager->CreateGameObject(InternedName(className), guid, 0);
        // A class the manager refuses comes back as null for the caller to check; whatever is made
        // counts as having received its state.
        if (made != nullptr)
            made->SetStateReceived(true);
        return made;
    }
    // The terminal of the class inside a new building of its own.
    GameObject* InBuilding(const char* terminalClass, uint16_t guid)
    {
        // The building takes the guid after the terminal's: terminal 30 stands in building 31, so
        // each call uses up two, and 19 would collide with the player. The member keeps only the
        // latest building.
        building = static_cast<Building*>(Make("bunker", guid + 1));
        GameObject* terminal = Make(terminalClass, guid);
        building->AddChild(terminal, 0);
        return terminal;
    }
    // The pane the HUD opens when the player uses the terminal.
    template <class T> T* Open(GameObject* terminal)
    {
        // Goes through the HUD rather than building the pane directly, so the makers set in SetUp
        // are what run. The result is null when there is no pane for the terminal or when it is of
        // another type than T.
        hud->OpenTerminal(player, terminal);
        return dynamic_cast<T*>(hud->FindPane(terminal));
    }
    // A pane's page shows (closing a pane hides it; looking the pane up would bring a closed one back).
    bool Shown(const std::string& page) const
    {
        // Asks the widget alone; a page that doesn't exist counts as not shown.
        UIWidget* widget = Widget("hud." + page);
        return widget != nullptr && widget->IsVisible();
    }
    // The display text of a certification in the HUD's table, for a terminal of the TR.
    UIString Localized(const std::string& name) const
    {
        return hud->Localize(GetCertificationTextKey(InternedName(name.c_str()), 0));
    }

    // The player's clicks, each a while after the last so that none makes a double click.
    bool Press(const std::string& path)
    {
        Frame(500);
        return Click("hud." + path);
    }
    void ClickRow(const std::string& list, int32_t row, int32_t height = kRowHeight)
    {
        Frame(500);
        // Aims at the middle of the row: row 2 at height 22 gives 2 * 22 + 11 = 55, vehicle row 1
        // at height 40 gives 60. No scroll offset is added, so the row must be in view with the
        // list at its top. Vehicle lists need kVehicleRowHeight passed in, or the click lands on
        // the wrong row.
        ClickAt("hud." + list, 20, row * height + height / 2);
    }
    void DoubleClickRow(const std::string& list, int32_t row, int32_t height = kRowHeight)
    {
        // An ordinary click comes first, then the double-click message and its release at the same
        // point, with no frame in between. The list therefore sees the row selected before it is
        // activated.
        ClickRow(list, row, height);
        SendAt(UIMessageLeftDoubleClick, "hud." + list, 20, row * height + height / 2);
        SendAt(UIMessageLeftUp, "hud." + list, 20, row * height + height / 2);
    }
    UIListbox* List(const std::string& path) const { return Find<UIListbox>(path); }
    bool Enabled(const std::string& path) const { return Find<UIButton>(path)->IsEnabled(); }
    // The rows of a list as their names, with "*" for the selected one.
    std::vector<std::string> Names(const std::string& list) const
    {
        std::vector<std::string> names;
        UIListbox* box = List(list);
        const auto& rows = box->GetDataSource()->GetItems();
        // With rows Medical and Repair and selected index 1 this gives "Medical" and "*Repair".
        // The row is cast to a signed number so that a negative index matches no row.
        for (size_t row = 0; row < rows.size(); ++row)
            names.push_back((static_cast<int32_t>(row) == box->GetSelectedIndex() ? "*" : "") +
                            rows[row]->GetName());
        return names;
    }
    int32_t RowOf(const std::string& list, const std::string& name) const
    {
        const auto& rows = List(list)->GetDataSource()->GetItems();
        for (size_t row = 0; row < rows.size(); ++row)
            if (rows[row]->GetName() == name)
                return static_cast<int32_t>(row);
        // The first row of that name wins, and the name is given without the "*" that Names adds.
        // Check for -1 before clicking: ClickRow would turn it into a point 11 above the list.
        return -1;
    }
    static std::string Prop(const UIBaseObject& row, const std::string& key)
    {
        // Starts empty, so a property that the lookup doesn't write reads as an empty string.
        std::string value;
        row.GetPropertyNarrow(key, value);
        return value;
    }
    std::string ShownText(const std::string& path) const { return hudtest::Narrow(Text(path)->GetLocalText()); }
    // The item transactions sent, as "type slot name data guid"; forgotten.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < comm.sent.size(); ++i) {
            // The message lives only for this turn of the loop, so its fields are copied into text
            // here. Type 1, slot 0, name surge, data 0 and guid 30 become "1 0 surge 0 30"; any
            // other message keeps its place as "other", so counts and order still hold.
            std::unique_ptr<GameMessage> message = comm.Received(i);
            if (auto* deal = dynamic_cast<ItemTransactionMessage*>(message.get()))
                lines.push_back(std::to_string(deal->GetTransactionType()) + " " +
                                std::to_string(deal->GetTransactionSlotIndex()) + " " + deal->GetItemName() +
                                " " + std::to_string(deal->GetTransactionData()) + " " +
                                std::to_string(deal->GetItemGuid()));
            else
                lines.push_back("other");
        }
        comm.sent.clear();
        return lines;
    }
    std::vector<std::string> Heard()
    {
        std::vector<std::string> lines;
        // Swapping hands over the notes and leaves the journal empty in one step, so the next call
        // returns only newer ones.
        lines.swap(heard);
        return lines;
    }
    UIPage* Dialog(const char* name) const
    {
        // The cast depends on the type asked for in the lookup; the two must be changed together.
        return static_cast<UIPage*>(ui->FindObject(std::string("Dialogs.") + name, UITypePage));
    }
    std::string DialogText(const char* name) const
    {
        auto* text = static_cast<UIText*>(ui->FindObject(std::string("Dialogs.") + name + ".Text", UITypeText));
        // A dialog without a Text widget gives an empty string, the same as one whose text is
        // empty.
        return text != nullptr ? hudtest::Narrow(text->GetLocalText()) : std::string();
    }
    bool ConfirmShown() const { return Dialog("DefaultOKCancelDialog")->IsVisible(); }
    // A button of the confirmation dialog pressed; the dialog is then put away as its script does.
    bool PressDialog(const char* button)
    {
        Frame(500);
        // The click's result is kept before the dialog is hidden, since it tells whether the
        // button was hit, not whether the dialog closed. Hiding is skipped when handling the click
        // has already closed it.
        const bool clicked = Click(std::string("Dialogs.DefaultOKCancelDialog.") + button);
        if (ConfirmShown())
            ui->HideDialog(Dialog("DefaultOKCancelDialog"));
        return clicked;
    }

    testkit::FakeClientObjectHost host;
    // Built from the journal of the host above, so it must stay declared after it: members are
    // initialized in the order they are declared.
    testkit::FakeClientTerminalHost terminalHost{host.journal};
    testkit::FakeClientAvatarHost avatarHost;
    testkit::DefinitionsFixture definitions;
    testkit::DefinitionsFixture global;
    // Holds the addresses of both definition sets, so it stays declared after them and is
    // destroyed first even if TearDown doesn't get to reset it.
    std::unique_ptr<ClientGameObjectManager> manager;
    testkit::CapturingVlComm comm;
    Avatar* player = nullptr;
    Building* building = nullptr;
    bool offline = false;
    bool trainingRestricted = false;
    // The HUD makes the player's inventory pane too.
    bool moreInventory = false;
    // Stands still unless a test changes it: the pauses between clicks don't advance it, so
    // remaining times are exact.
    uint32_t nowMs = 100000;
    std::vector<std::string> heard;
};

} // namespace terminalstest
