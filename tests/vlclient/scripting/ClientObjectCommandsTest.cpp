// The "ic_" commands on the client object manager that makes them: guids, placement on the ground,
// quantities, slots, armour letters, lookups by object number, events and the offline gate, with the texts
// they report.
#include "vlclient/scripting/ClientObjectCommands.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/InventoryObject.h"
#include "vlclient/scripting/ClientObjectCommandSession.h"

#include "../objects/support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The game session the commands see: offline unless a test says otherwise, a flat ground at a set height,
// an inspected object and the deletions asked of the server.
class FakeCommandSession final : public ClientObjectCommandSession {
public:
    FakeCommandSession() { Install(this); }
    ~FakeCommandSession() override { Install(nullptr); }
    bool IsOffline() override { return offline; }
    GameObject* GetInspectedObject() override { return inspected; }
    void DeleteAsServer(uint16_t guid) override { serverDeletes.push_back(guid); }
    float GroundHeightAt(const Vector3d& point) override
    {
        probes.push_back(point);
        return ground;
    }

    bool offline = true;
    GameObject* inspected = nullptr;
    float ground = 0.0f;
    std::vector<uint16_t> serverDeletes;
    std::vector<Vector3d> probes;
};

class ClientObjectCommandsTest : public ::testing::Test, protected testkit::ManagerFixture {
protected:
    ClientObjectCommandsTest()
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("kit").Set("type", "inventoryobject");
        definitions.Define("crate").Set("type", "generic");
        definitions.Define("jeep").Set("type", "vehicle");
    }
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        ASSERT_NE(manager->GetObjectCommands(), nullptr);
        manager->GetObjectCommands()->SetReportSink(
            [this](const std::string& text) { reports.push_back(text); });
    }

    void Run(const std::string& line) { CommandParser::Global()->ExecuteLine(line); }
    GameObject* Object(uint16_t guid) { return manager->GetObject(guid); }
    Avatar* Soldier(uint16_t guid) { return static_cast<Avatar*>(Object(guid)); }

    FakeCommandSession session;
    std::vector<std::string> reports;
};

TEST_F(ClientObjectCommandsTest, CreatePlacesTheObjectUnderItsGuid)
{
    struct Case {
        const char* line;
        uint16_t guid;
        Vector3d at;
        int32_t quantity;
        std::vector<std::string> reports;
    };
    session.ground = 0.0f;
    const Case cases[] = {
        // The guid is taken to 16 bits.
        {"ic_create crate 1 2 3 65537", 1, {1, 2, 3}, 1, {}},
        {"ic_create crate 1 2 3 -1", 65535, {1, 2, 3}, 1, {}},
        // Any z word holding "sur" puts the object on the ground, here none: 200.
        {"ic_create crate 5 6 surface 2", 2, {5, 6, 200}, 1, {}},
        {"ic_create kit 0 0 0 3 0",
         3,
         {0, 0, 0},
         1,
         {"ic_create: quantity must be >= 1, was 0.  Assuming quantity = 1\n"}},
        {"ic_create kit 0 0 0 4 5", 4, {0, 0, 0}, 5, {}},
        {"ic_create crate 0 0 0 5 5",
         5,
         {0, 0, 0},
         1,
         {"ic_create: quantity must be 1 for objects of type crate\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reports.clear();
        Run(c.line);
        GameObject* object = Object(c.guid);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->mPosition.x, c.at.x);
        EXPECT_EQ(object->mPosition.y, c.at.y);
        EXPECT_EQ(object->mPosition.z, c.at.z);
        EXPECT_NE(object->mFlags & GameObject::kFlagStateReceived, 0u);
        EXPECT_NE(object->mClientObject, nullptr);
        EXPECT_EQ(object->GetQuantity(), c.quantity);
        EXPECT_EQ(reports, c.reports);
    }
    // The ground under x and y where there is one.
    session.ground = 12.5f;
    Run("ic_create crate 40 50 sur 6");
    EXPECT_EQ(Object(6)->mPosition.z, 12.5f);
    ASSERT_FALSE(session.probes.empty());
    EXPECT_EQ(session.probes.back().x, 40.0f);
    EXPECT_EQ(session.probes.back().y, 50.0f);

    reports.clear();
    Run("ic_create nothing 0 0 0 7");
    Run("ic_create crate 0 0 0");
    EXPECT_EQ(reports, (std::vector<std::string>{"ic_create: could not create object of type nothing\n",
                                                 "ic_create <name> <x> <y> <z> <guid> [quantity]\n"}));
    EXPECT_EQ(Object(7), nullptr);
}

TEST_F(ClientObjectCommandsTest, AttachingTakesSlotsByNumberOrNameAndRefusesSlotsTheParentLacks)
{
    Run("ic_create soldier 0 0 0 1");
    Run("ic_create jeep 0 0 0 2");
    // Six tokens: the quantity from the fifth, the slot from the sixth.
    Run("ic_create_attach kit 10 1 7 3");
    GameObject* kit = Object(10);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->GetQuantity(), 7);
    EXPECT_EQ(kit->mParent, Object(1));
    EXPECT_EQ(kit->mSlotIndex, 3u);
    // A slot number ends at the first letter.
    Run("ic_create kit 0 0 0 11");
    Run("ic_attach 11 1 2nd");
    EXPECT_EQ(Object(11)->mParent, Object(1));
    EXPECT_EQ(Object(11)->mSlotIndex, 2u);
    // Moving to another parent leaves the first one's slot empty.
    Run("ic_create crate 0 0 0 3");
    Run("ic_attach_holster 11 3 1");
    EXPECT_EQ(Object(11)->mParent, Object(3));
    EXPECT_EQ(Object(1)->GetChildAt(2), nullptr);
    // A seat name the vehicle does not have, and a slot beyond 16 bits: refused, silently.
    reports.clear();
    Run("ic_attach 10 2 gunner");
    Run("ic_attach 10 2 70000");
    Run("ic_create_attach kit 12 2 1 gunner");
    EXPECT_EQ(kit->mParent, Object(1));
    ASSERT_NE(Object(12), nullptr);
    EXPECT_EQ(Object(12)->mParent, nullptr);
    EXPECT_TRUE(reports.empty());
    Run("ic_detach 10");
    EXPECT_EQ(kit->mParent, nullptr);
    Run("ic_attach 10 1");
    EXPECT_EQ(reports,
              (std::vector<std::string>{"Usage: ic_attach <child_guid> <parent_guid> <slotname>\n"}));
}

TEST_F(ClientObjectCommandsTest, AvatarSettersCheckTheirGuidAndKind)
{
    Run("ic_create soldier 0 0 0 1");
    Run("ic_create crate 0 0 0 2");
    Avatar* soldier = Soldier(1);
    // Only the first character of the armour letter counts; without one the soldier wears lite armour.
    Run("ic_setarmortype 1 stealth");
    EXPECT_EQ(soldier->GetArmorType(), 3);
    Run("ic_setarmortype 1");
    EXPECT_EQ(soldier->GetArmorType(), 0);
    Run("ic_setgender 1 female");
    EXPECT_EQ(soldier->GetSex(), Avatar::kSexFemale);
    Run("ic_setface 1 12x");
    EXPECT_EQ(soldier->GetFace(), 12u);
    Run("ic_setname 1 Ann");
    EXPECT_EQ(soldier->GetName(), u"Ann");
    Run("ic_sethealth 2 40.5");
    EXPECT_EQ(Object(2)->mHealth, 40.5f);
    Run("ic_setorient 2 90 0 -90");
    EXPECT_EQ(Object(2)->mOrientation.x, 4096);
    EXPECT_EQ(Object(2)->mOrientation.z, -4096);

    reports.clear();
    Run("ic_setarmortype 1 q");
    Run("ic_setarmortype 9 h");
    Run("ic_setarmortype 2 h");
    Run("ic_setgender 1 x");
    Run("ic_setstamina 2 5");
    Run("ic_sethealth 70000 1");
    Run("ic_restore 99");
    EXPECT_EQ(soldier->GetArmorType(), 0);
    EXPECT_EQ(reports,
              (std::vector<std::string>{
                  "ic_setarmortype: q is not a valid armor type, valid types are: [L]ite, [M]edium, [H]eavy, "
                  "[S]tealth, [N]one\n",
                  "ic_setarmortype: Invalid guid 9\n", "ic_setarmortype: Guid 2 is not an avatar\n",
                  "ic_setgender: x is not a valid gender type, valid types are: [M]ale, [F]emale, [N]one\n",
                  "ic_setstamina: guid 2 is not an avatar.\n", "ic_sethealth: Invalid guid 70000.\n",
                  "Guid 99 not found to trigger event."}));
}

TEST_F(ClientObjectCommandsTest, EmpireByGuidOrObjectNumber)
{
    Run("ic_create crate 0 0 0 1");
    Run("ic_create crate 0 0 0 12");
    Object(1)->mMapObjectId = 12;
    // "12M" looks the object up by its number, not by guid 12.
    Run("ic_setempire 12M nc");
    EXPECT_EQ(Object(1)->mEmpire, GameObject::kEmpireNC);
    EXPECT_EQ(Object(12)->mEmpire, GameObject::kEmpireNone);
    Run("ic_setempire 12 VS");
    EXPECT_EQ(Object(12)->mEmpire, GameObject::kEmpireVS);
    Run("ic_setempire 12");
    EXPECT_EQ(Object(12)->mEmpire, GameObject::kEmpireNone);
    reports.clear();
    Run("ic_setempire 40M tr");
    EXPECT_EQ(reports, (std::vector<std::string>{"ic_setempire: Invalid guid 40\n"}));
}

TEST_F(ClientObjectCommandsTest, DeleteRemovesByGuidOrAsTheServerForTheInspectedObject)
{
    Run("ic_create crate 0 0 0 5");
    Run("ic_create crate 0 0 0 6");
    Run("ic_delete 5");
    EXPECT_EQ(Object(5), nullptr);
    // T: the inspected object goes as if the server had deleted it; without one nothing happens.
    Run("ic_delete T");
    session.inspected = Object(6);
    Run("ic_delete t");
    EXPECT_EQ(session.serverDeletes, (std::vector<uint16_t>{6}));
    reports.clear();
    Run("ic_delete 5");
    EXPECT_EQ(reports, (std::vector<std::string>{"ic_delete: Invalid guid 5\n"}));
}

TEST_F(ClientObjectCommandsTest, OnlineEveryCommandReportsItsUsageAndChangesNothing)
{
    Run("ic_create soldier 0 0 0 1");
    session.offline = false;
    reports.clear();
    Run("ic_setgender 1 f");
    Run("ic_create crate 0 0 0 2");
    Run("ic_delete 1");
    EXPECT_NE(Object(1), nullptr);
    EXPECT_EQ(Object(2), nullptr);
    EXPECT_EQ(Soldier(1)->GetSex(), Avatar::kSexNone);
    EXPECT_EQ(reports, (std::vector<std::string>{"Usage: ic_setgender <guid> [gender]\n",
                                                 "ic_create <name> <x> <y> <z> <guid> [quantity]\n",
                                                 "Usage: ic_delete <guid>\n"}));
}

} // namespace
