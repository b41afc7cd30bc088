// The client class table: every row by the kind set of its object, and the choice for objects that the
// object model builds from their definitions' types.
#include "vlclient/objects/ClientClassTable.h"

#include "game_objects/model/GameObject.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Map = ClientDefinitionMap;

// Checks the choice of client class twice: once from bare sets of kind codes and once from real
// objects built from definitions. A row of the table pairs a kind set with the row number, class
// name and definition map expected for it. The sets overlap, so the order in which the chooser
// asks matters: {44, 1} must reach row 1 before the plain {1} of row 2 can claim it, and {5, 6,
// 25} must be caught before {5, 6} and {5}.
struct Row {
    std::vector<GameObjectTypeId> kinds; // the object's own code and its bases'
    // The position in the client class table, not an index into kRows: several entries share a
    // number, as the nine terminal entries all share 18.
    int row;
    const char* className;
    Map map;
};

// Kind sets as the object model's classes answer them (a weapon is an inventory object; a terminal, a
// building or a pad is a map object; a flight or hover vehicle is a vehicle).
const std::vector<Row> kRows = {
    {{44, 1}, 1, "ClientAvatarBot", Map::kAvatar},
    {{1}, 2, "ClientAvatar", Map::kAvatar},
    {{5, 6, 25}, 3, "ClientHeavyWeapon", Map::kWeapon},
    {{5, 6, 37}, 4, "ClientHandGrenade", Map::kWeapon},
    {{5, 6}, 5, "ClientWeapon", Map::kWeapon},
    {{5, 6, 24}, 5, "ClientWeapon", Map::kWeapon}, // nano dispenser
    {{5, 28}, 6, "ClientAmmunition", Map::kInventoryObject},
    {{5}, 7, "ClientInventoryObject", Map::kInventoryObject},
    {{5, 12}, 7, "ClientInventoryObject", Map::kInventoryObject}, // medkit
    {{7, 8}, 8, "ClientBuilding", Map::kBuilding},
    {{7, 10}, 9, "ClientDoor", Map::kDoor},
    {{7, 33}, 10, "ClientDoorLock", Map::kPlacedObject},
    {{7, 26}, 11, "ClientWarpgate", Map::kPlacedObject},
    {{7, 50}, 12, "ClientWarpZone", Map::kPlacedObject},
    {{7, 42}, 13, "ClientOrbitalShuttlePad", Map::kPlacedObject},
    {{7, 17}, 14, "ClientVehicleCreationPad", Map::kPlacedObject},
    {{7, 52}, 15, "ClientVehicleLandingPad", Map::kPlacedObject},
    {{7, 43}, 16, "ClientAnimatedBarrier", Map::kPlacedObject},
    {{7, 45}, 17, "ClientSpawnPoint", Map::kPlacedObject},
    {{7, 46}, 17, "ClientSpawnPoint", Map::kPlacedObject},
    {{7, 14, 15}, 18, "ClientCaptureTerminal", Map::kTerminal},
    {{7, 14, 18}, 18, "ClientOrderTerminal", Map::kTerminal},
    {{7, 14, 16}, 18, "ClientVehiclePurchaseTerminal", Map::kTerminal},
    {{7, 14, 20}, 18, "ClientMedicalTerminal", Map::kTerminal},
    {{7, 14, 35}, 18, "ClientMainTerminal", Map::kTerminal},
    {{7, 14, 36}, 18, "ClientImplantTerminalInterface", Map::kTerminal},
    {{7, 14, 51}, 18, "ClientCertificationTerminal", Map::kTerminal},
    {{7, 14, 49}, 18, "ClientSpawnTerminal", Map::kTerminal},
    {{7, 14, 39}, 18, "ClientTerminal", Map::kTerminal}, // a locker
    {{7, 22}, 19, "ClientGeneratorBase", Map::kPlacedObject},
    {{7, 23}, 20, "ClientGeneratorSub", Map::kPlacedObject},
    {{7, 38}, 21, "ClientBarrier", Map::kPlacedObject},
    {{7, 9}, 22, "ClientMapObject", Map::kPlacedObject}, // respawn tube
    {{7}, 22, "ClientMapObject", Map::kPlacedObject},
    {{11}, 23, "ClientProjectile", Map::kProjectile},
    {{7, 11}, 22, "ClientMapObject", Map::kPlacedObject}, // the placed test comes first
    {{2}, 24, "ClientShifter", Map::kShifter},
    {{3, 4}, 25, "ClientFlightVehicle", Map::kFlightVehicle},
    {{3, 27}, 26, "ClientHoverVehicle", Map::kVehicle},
    {{3}, 27, "ClientVehicle", Map::kVehicle},
    {{}, 28, "ClientGameObject", Map::kPlacedObject},
    {{0, 48}, 28, "ClientGameObject", Map::kPlacedObject}, // trade container
};

TEST(ClientClassTableTest, EachKindSetChoosesItsRow)
{
    for (const Row& row : kRows) {
        // Stands in for an object's kind query, so the chooser can be tested without building an
        // object.
        auto is = [&row](GameObjectTypeId type) {
            // The generic kind is answered with yes for each set, even the empty one. A chooser
            // that asked for it before the specific kinds would therefore send everything to row
            // 28.
            return type == kGameObjectTypeGeneric ||
                   std::find(row.kinds.begin(), row.kinds.end(), type) != row.kinds.end();
        };
        ClientClassChoice choice = ChooseClientClass(is);
        SCOPED_TRACE(row.className);
        EXPECT_EQ(choice.row, row.row);
        // The row alone is not enough: row 18 gives nine different names, depending on the
        // terminal's own kind.
        EXPECT_STREQ(choice.className, row.className);
        EXPECT_EQ(choice.map, row.map);
    }
}

TEST(ClientClassTableTest, ObjectsOfTheModelChooseByTheirClassesKinds)
{
    testkit::DefinitionsFixture definitions;
    // These pairs check that real classes answer the kinds that the table above assumes. For
    // example, a respawn tube has no row of its own and falls back to the map object, and a trade
    // container falls back to the generic client object.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"heavy_weapon", "ClientHeavyWeapon"},
        {"flightvehicle", "ClientFlightVehicle"},
        {"spawn_player", "ClientSpawnPoint"},
        {"respawn_tube", "ClientMapObject"},
        {"trade_container", "ClientGameObject"},
        {"hovervehicle", "ClientHoverVehicle"},
        {"vehicle_terminal", "ClientVehiclePurchaseTerminal"},
    };
    // All the classes are defined before the manager is built on the database. The prefix keeps a
    // class name such as test_heavy_weapon apart from its type.
    for (const auto& [type, expected] : cases)
        definitions.Define("test_" + type).Set("type", type);
    testkit::TestObjectManager manager(definitions.Database(), true);
    // Each object takes the next guid, so no two objects in the manager share one.
    uint16_t guid = 1;
    for (const auto& [type, expected] : cases) {
        GameObject* object = manager.CreateGameObject(InternedName(("test_" + type).c_str()), guid++, 0);
        ASSERT_NE(object, nullptr) << type;
        EXPECT_STREQ(ChooseClientClass(*object).className, expected) << type;
    }
}

} // namespace
