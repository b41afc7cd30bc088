// The key card of the player's vehicle on the shipped "KeyCard" page: its rows, the access boxes clicked
// through the UI manager, kicking and deconstructing, the switch to another owned vehicle, and the view's
// copy of the vehicle.
#include "ItemPaneHarness.h"

#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "messages/AttributeMessages.h"
#include "ui/core/UIData.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/terminals/HUDVehicleAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using hudtest::Narrow;

// The view's copies are plain objects of the class, with a client object each, noted in the journal.
class TestVehicleAccess final : public HUDVehicleAccess {
public:
    // The manager and the journal are kept as references, so both must outlive the pane. The
    // fixture passes its own, and the journal is the one the tests read back with Heard().
    TestVehicleAccess(GameObject* avatar, std::unique_ptr<ItemPaneServices> services,
                      testkit::TestObjectManager& manager, hudtest::Journal& journal)
        : HUDVehicleAccess(avatar, std::move(services)), mManager(manager), mJournal(journal)
    {
    }
    // The copy is released here because virtual calls made from the base destructor no longer
    // reach this class: DeleteViewObject would not be the override below, and mClients and its
    // client objects would already be destroyed.
    ~TestVehicleAccess() override { ReleaseViewObject(); }

protected:
    // Makes a local game object of the class and gives it a client object. When the manager makes
    // none, the result is null and nothing is noted, so a "view" line in the journal means a copy
    // really exists.
    ClientGameObject* CreateViewObject(const char* className) override
    {
        GameObject* copy = mManager.CreateLocalGameObject(InternedName(className), {}, {});
        if (copy == nullptr)
            return nullptr;
        // mClients owns the client object, while the game object and the caller hold plain
        // pointers to it. Those stay valid when the vector grows, since only the unique_ptrs move.
        mClients.push_back(std::make_unique<ClientGameObject>(copy));
        copy->mClientObject = mClients.back().get();
        mJournal.push_back(std::string("view ") + className);
        return mClients.back().get();
    }
    // Only notes the deletion; the client object stays in mClients until the pane is destroyed.
    // The game object must still exist here, because its empire is read to tell which copy went:
    // the jeep's reads "empire 1".
    void DeleteViewObject(ClientGameObject* object) override
    {
        mJournal.push_back("view gone, empire " + std::to_string(object->GetGameObject()->mEmpire));
    }

private:
    testkit::TestObjectManager& mManager;
    hudtest::Journal& mJournal;
    std::vector<std::unique_ptr<ClientGameObject>> mClients;
};

// The player owns a "jeep": a driver seat with a gun, a gunner seat, a passenger seat and a cargo bay.
class HUDVehicleAccessTest : public terminalstest::ItemPaneHarness {
protected:
    // The text table, the definitions and the pane factory are filled in before the base SetUp,
    // while the HUD, the player and the builder are used only after it. Keep new definitions in
    // the first half.
    void SetUp() override
    {
        table += "@EmptyVehicleSeat=(empty)\n";
        // The order of the points decides the card's rows: driver 0, gunner 1, passenger 2, then
        // the cargo bay 3. The tests select rows by these numbers.
        definitions.Define("jeep")
            .Set("type", "vehicle")
            .Set("maxhealth", "200")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint1_weaponmountpointindexes", "1")
            .Set("mountpoint2_name", "gunner")
            .Set("mountpoint2_isgunner", "true")
            .Set("mountpoint2_weaponmountpointindexes", "1")
            .Set("mountpoint3_name", "passenger")
            .Set("weaponpoint1_name", "front_gun")
            .Set("cargomountpoint1_name", "bay");
        // The only seat is neither a driver's nor a gunner's, so its row carries the "passenger"
        // icon although the seat is named "rider".
        definitions.Define("van").Set("type", "vehicle").Set("mountpoint1_name", "rider");
        paneClasses = [this](HUDClasses& classes) {
            // The manager is dereferenced when a pane is made, not when this function is
            // installed.
            classes.vehicleAccess = [this](HUD&, GameObject* avatar) {
                return std::make_unique<TestVehicleAccess>(avatar, std::make_unique<PaneServices>(*this),
                                                           *manager, journal);
            };
        };
        ItemPaneHarness::SetUp();
        hud->SetPlayerObject(player);
        player->SetName(u"Alpha");
        jeep = build->MakeVehicle("jeep", 50);
        ASSERT_NE(jeep, nullptr);
        jeep->SetEmpire(1);
        player->SetOwnedVehicle(jeep);
    }

    // Goes through the HUD's toggle, so the tests call it only while no card is open. The pane is
    // looked up by the player, not by the vehicle; the result is null if there is none or it is of
    // another class.
    HUDVehicleAccess* Open()
    {
        hud->ToggleVehicleAccessPane();
        auto* pane = dynamic_cast<HUDVehicleAccess*>(hud->FindPane(player));
        if (pane != nullptr)
            pane->BringToFront();
        return pane;
    }
    template <class T> T* Card(const char* name) { return Find<T>(std::string("KeyCard.") + name); }
    UIListbox* Occupants() { return Card<UIListbox>("OccupantsListbox"); }
    // Reads the list's data source rather than what is drawn. Each row becomes its four properties
    // joined by blanks: "Gus gunner 27,16 4,2" is the name, the icon, the icon's size and its
    // location. The value is a fresh string each time, so nothing carries over from the property
    // before.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (UIData* row : Occupants()->GetDataSource()->GetItems()) {
            std::string line;
            for (const char* property : {"DisplayName", "Icon", "Size", "Location"}) {
                UIString value;
                row->GetProperty(property, value);
                line += (line.empty() ? "" : " ") + Narrow(value);
            }
            rows.push_back(line);
        }
        return rows;
    }
    // One character per box in the order of the names below: "-x-x-" means squad access with the
    // trunk locked.
    std::string Checked()
    {
        std::string boxes;
        for (const char* name : {"NoAccess", "SquadAccess", "EmpireAccess", "TrunkLocked", "TrunkOpen"})
            boxes += Card<UICheckbox>(name)->IsChecked() ? "x" : "-";
        return boxes;
    }
    // The access messages sent, as "mount <access>" or "trunk <access>", and the others by type; forgotten.
    std::vector<std::string> AccessSent()
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < comm.sent.size(); ++i) {
            std::unique_ptr<GameMessage> message = comm.Received(i);
            auto* attribute = dynamic_cast<SetAttributeMessage*>(message.get());
            // An attribute message is written as its number and value, so choosing EmpireAccess
            // gives "10=2". A message of another class fails the cast and is written by its first
            // byte.
            lines.push_back(attribute != nullptr ? std::to_string(attribute->GetAttribute()) + "=" +
                                                       std::to_string(attribute->GetValue())
                                                 : "type " + std::to_string(comm.sent[i].bytes[0]));
        }
        // Cleared only after the loop, which still reads the sent bytes; the next call then
        // returns just what was sent since this one.
        comm.sent.clear();
        return lines;
    }

    Vehicle* jeep = nullptr;
};

TEST_F(HUDVehicleAccessTest, RowsListTheSeatsThenTheBaysWithTheirOccupants)
{
    Avatar* gunner = Soldier(kStandard, 30);
    gunner->SetName(u"Gus");
    // Seat takes the slot index, which is not the row number, so the seat is found by name first.
    build->Seat(jeep, static_cast<uint32_t>(jeep->FindSeatByName("gunner")->mSlotIndex), gunner);
    HUDVehicleAccess* pane = Open();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"(empty) driver 16,16 10,2", "Gus gunner 27,16 4,2",
                                        "(empty) passenger 17,16 12,2", "(empty) vehicle 30,17 2,5"}));
    // The view shows a copy of the vehicle's class in its empire, framed whole.
    auto* view = GameObjectView::FromWidget(Card<UIWidget>("3DVehicleView"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetFramingMode(), 0);
    ASSERT_NE(pane->GetViewObject(), nullptr);
    EXPECT_EQ(view->GetGameObject(), pane->GetViewObject());
    EXPECT_EQ(pane->GetViewObject()->GetGameObject()->mEmpire, 1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"view jeep"}));

    // A passenger getting in changes the rows; the gunner leaving too.
    Avatar* rider = Soldier(kStandard, 31);
    rider->SetName(u"Rae");
    build->Seat(jeep, static_cast<uint32_t>(jeep->FindSeatByName("passenger")->mSlotIndex), rider);
    jeep->RemoveChild(gunner);
    // Nothing is reopened and no frame is run in between: the rows follow the vehicle's occupants
    // at once, and an emptied seat keeps its place with the "(empty)" text.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"(empty) driver 16,16 10,2", "(empty) gunner 27,16 4,2",
                                                "Rae passenger 17,16 12,2", "(empty) vehicle 30,17 2,5"}));
}

TEST_F(HUDVehicleAccessTest, TheAccessBoxesMoveTheChoiceAndSendOneMessagePerClick)
{
    jeep->SetMountAccess(HUDVehicleAccess::kMountSquad);
    jeep->SetTrunkAccess(HUDVehicleAccess::kTrunkLocked);
    ASSERT_NE(Open(), nullptr);
    // Setting the boxes from the vehicle sends nothing.
    EXPECT_EQ(Checked(), "-x-x-");
    EXPECT_TRUE(AccessSent().empty());

    // Clicking the box that is already chosen neither unchecks it nor sends anything, so one box
    // of the group stays checked.
    ClickMiddle(Card<UICheckbox>("SquadAccess"));
    EXPECT_EQ(Checked(), "-x-x-");
    EXPECT_TRUE(AccessSent().empty());

    ClickMiddle(Card<UICheckbox>("EmpireAccess"));
    EXPECT_EQ(Checked(), "--xx-");
    EXPECT_EQ(AccessSent(), std::vector<std::string>{"10=2"});
    // The vehicle takes the new value as soon as the box is clicked, without waiting for an answer
    // from the server.
    EXPECT_EQ(jeep->GetMountAccess(), HUDVehicleAccess::kMountEmpire);

    ClickMiddle(Card<UICheckbox>("TrunkOpen"));
    EXPECT_EQ(Checked(), "--x-x");
    EXPECT_EQ(AccessSent(), std::vector<std::string>{"11=1"});
    EXPECT_EQ(jeep->GetTrunkAccess(), HUDVehicleAccess::kTrunkOpen);

    // A refresh, here for someone getting in, sets the boxes from the vehicle again and sends nothing.
    jeep->SetMountAccess(HUDVehicleAccess::kMountNobody);
    build->Seat(jeep, static_cast<uint32_t>(jeep->FindSeatByName("passenger")->mSlotIndex),
                Soldier(kStandard, 31));
    // Mount access was just set to nobody, which checks the first box; the trunk is still open
    // from the earlier click, which checks the last.
    EXPECT_EQ(Checked(), "x---x");
    EXPECT_TRUE(AccessSent().empty());
}

TEST_F(HUDVehicleAccessTest, KickNeverTheDriverAndDeconstructOnlyWithoutOne)
{
    Avatar* driver = Soldier(kStandard, 30);
    Avatar* rider = Soldier(kStandard, 31);
    build->Seat(jeep, static_cast<uint32_t>(jeep->FindSeatByName("driver")->mSlotIndex), driver);
    build->Seat(jeep, static_cast<uint32_t>(jeep->FindSeatByName("passenger")->mSlotIndex), rider);
    Vehicle* carried = build->MakeVehicle("van", 60);
    // The slot comes from the last cargo mount point; a null entry there gives slot 0 instead of
    // being dereferenced.
    ASSERT_TRUE(jeep->AddChild(carried, static_cast<uint32_t>(jeep->mCargoMountPoints.back() != nullptr
                                                                  ? jeep->mCargoMountPoints.back()->mSlotIndex
                                                                  : 0)));
    // The driver taking the seat made the jeep his: the player owns it again.
    player->SetOwnedVehicle(jeep);
    ASSERT_NE(Open(), nullptr);
    auto* kick = Card<UIButton>("KickPassenger");
    auto* deconstruct = Card<UIButton>("Deconstruct");
    EXPECT_FALSE(deconstruct->IsEnabled());

    // The driver's row: kick stays off, and a press sends nothing.
    Occupants()->SetSelectedIndex(0);
    EXPECT_FALSE(kick->IsEnabled());
    // Pressed directly on the button instead of by a pointer click, so this also covers a press
    // that arrives while kick is off.
    Find<UIButton>("KeyCard.KickPassenger")->Press();
    EXPECT_TRUE(Sent().empty());

    const struct {
        int32_t row;
        bool enabled;
        std::string sent;
    } cases[] = {{1, false, ""}, {2, true, "type 15"}, {3, true, "type 63"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Occupants()->SetSelectedIndex(c.row);
        EXPECT_EQ(kick->IsEnabled(), c.enabled);
        if (c.enabled) {
            ClickMiddle(kick);
            EXPECT_EQ(Sent(), std::vector<std::string>{c.sent});
        }
    }

    // The driver leaves: Deconstruct asks the server to take the vehicle apart.
    jeep->RemoveChild(driver);
    // Removing the driver enables the button at once, with no frame run and the card still open.
    // The 50 in the message is the id the jeep was made with.
    EXPECT_TRUE(deconstruct->IsEnabled());
    ClickMiddle(deconstruct);
    EXPECT_EQ(Sent(), std::vector<std::string>{"destroy 50"});
}

TEST_F(HUDVehicleAccessTest, TheCardFollowsTheOwnedVehicleAndClosesWithoutOne)
{
    HUDVehicleAccess* pane = Open();
    ASSERT_NE(pane, nullptr);
    // Drops the "view jeep" line from opening, so the next check sees only what the switch caused.
    Heard();
    Vehicle* van = build->MakeVehicle("van", 60);
    van->SetEmpire(2);
    player->SetOwnedVehicle(van);
    EXPECT_EQ(pane->GetVehicle(), van);
    EXPECT_EQ(Rows(), std::vector<std::string>{"(empty) passenger 17,16 12,2"});
    // The order matters: the jeep's copy is released before the van's is made, so the view never
    // has two copies at a time.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"view gone, empire 1", "view van"}));

    // Switched to a vehicle being taken apart, or to none: the pane closes and its copy goes.
    for (const bool wreck : {true, false}) {
        SCOPED_TRACE(wreck ? "a vehicle being taken apart" : "no vehicle");
        pane = wreck ? pane : Open();
        ASSERT_NE(pane, nullptr);
        Heard();
        Vehicle* next = nullptr;
        if (wreck) {
            next = build->MakeVehicle("van", 61);
            // Flagged before it becomes the owned vehicle, so the card already finds it being
            // taken apart when it is told of the switch.
            next->mVehicleFlags |= Vehicle::kVehicleFlagDeconstructing;
        }
        player->SetOwnedVehicle(next);
        // The pane is hidden at once but leaves the HUD only in UpdateFrame, so its pointer must
        // not be used after that call.
        EXPECT_FALSE(pane->IsVisible());
        hud->UpdateFrame(0.016f);
        EXPECT_EQ(hud->FindPane(player), nullptr);
        const std::vector<std::string> heard = Heard();
        ASSERT_FALSE(heard.empty());
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the empire number open.
        EXPECT_EQ(heard.back().rfind("view gone", 0), 0u) << heard.back();
        if (!wreck)
            player->SetOwnedVehicle(van);
    }
}

TEST_F(HUDVehicleAccessTest, TheViewsCopyGoesWithThePane)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Heard(), std::vector<std::string>{"view jeep"});
    ClickMiddle(Card<UIButton>("Close"));
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(hud->FindPane(player), nullptr);
    // Exactly one line: closing the card and destroying the pane together release the copy once,
    // not twice.
    EXPECT_EQ(Heard(), std::vector<std::string>{"view gone, empire 1"});
}

} // namespace
