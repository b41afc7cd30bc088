// The hover vehicle: made by the client object manager for its classes, its rider queue and hull offset,
// its drive and its water and surface rules, on the fake engine and physics.
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "support/DrivingFixture.h"

#include <gtest/gtest.h>

namespace {

class ClientHoverVehicleTest : public testing::Test, public testkit::DrivingFixture {
protected:
    // A hover class with a driver's seat and a passenger's seat.
    testkit::DefinitionsFixture& DefineHover(const std::string& name = "skimmer")
    {
        return definitions.Define(name)
            .Set("type", "hovervehicle")
            .Set("usesphysics", "true")
            .Set("physics", name + "_phys")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "passenger");
    }
    ClientHoverVehicle* MakeHover(const char* className = "skimmer")
    {
        GameObject* generic = Create(className);
        return generic != nullptr ? dynamic_cast<ClientHoverVehicle*>(generic->mClientObject) : nullptr;
    }
};

TEST_F(ClientHoverVehicleTest, TheManagerMakesAHoverVehicleForHoverClassesOnly)
{
    DefineHover();
    DefineBuggy();
    Start();
    EXPECT_NE(MakeHover(), nullptr);
    ClientVehicle* buggy = MakeVehicle("buggy");
    ASSERT_NE(buggy, nullptr);
    EXPECT_EQ(dynamic_cast<ClientHoverVehicle*>(buggy), nullptr);
}

} // namespace
