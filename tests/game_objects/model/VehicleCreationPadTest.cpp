// The vehicle creation pad made by the object manager: its animation lengths and offset from raw keys, and
// the kill box it lays out from its extents and the points it holds.
#include "game_objects/model/VehicleCreationPad.h"

#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class VehicleCreationPadTest : public testkit::ObjectModelTest {
protected:
    VehicleCreationPadTest()
    {
        definitions.Define("pad_test")
            .Set("type", "vehicle_creation_pad")
            .Set("kill_extents_x", "10")
            .Set("kill_extents_y", "4")
            .Set("desired_anim_open_duration", "1.5");
        definitions.Define("square_pad")
            .Set("type", "vehicle_creation_pad")
            .Set("kill_extents_x", "2")
            .Set("kill_extents_y", "2")
            .Set("vehiclecreationzoffset", "-1");
        definitions.Define("no_x_pad").Set("type", "vehicle_creation_pad").Set("kill_extents_y", "4");
        definitions.Define("flat_pad")
            .Set("type", "vehicle_creation_pad")
            .Set("kill_extents_x", "0")
            .Set("kill_extents_y", "4");
        definitions.Define("dot_pad")
            .Set("type", "vehicle_creation_pad")
            .Set("kill_extents_x", "0")
            .Set("kill_extents_y", "0");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        manager->listener = &listener;
    }

    VehicleCreationPad* MakePad(const char* className, const Vector3d& position, int32_t turn = 0)
    {
        GameObject* object = manager->Create(className, static_cast<uint16_t>(++m_guid));
        if (object == nullptr || !object->IsKindOf(kGameObjectTypeVehicleCreationPad))
            return nullptr;
        object->SetPosition(position);
        object->SetOrientation({0, 0, turn});
        return static_cast<VehicleCreationPad*>(object);
    }

private:
    int m_guid = 100;
};

void ExpectPoint(const Vector3d& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
    EXPECT_NEAR(actual.z, z, 1e-3f);
}

TEST_F(VehicleCreationPadTest, APadOfItsOwnType)
{
    VehicleCreationPad* pad = MakePad("pad_test", {0, 0, 0});
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->mTypeCode, kGameObjectTypeVehicleCreationPad);
    EXPECT_TRUE(pad->IsKindOf(kGameObjectTypeMapObject));
    EXPECT_FALSE(pad->IsDestructible());
    EXPECT_EQ(pad->GetOpenDuration(), 1.5f);
    EXPECT_EQ(pad->GetCloseDuration(), 3.0f);
    EXPECT_EQ(pad->mCreationZOffset, 2.0f);
    // The extents are read only when the box is built.
    EXPECT_EQ(pad->mKillExtentX, 0.0f);
}

TEST_F(VehicleCreationPadTest, TheBoxAndThePointsItHolds)
{
    VehicleCreationPad* pad = MakePad("pad_test", {100, 200, 50});
    pad->BuildKillBox();
    const auto& corners = pad->GetKillBoxCorners();
    ExpectPoint(corners[0], 95, 198, 52);
    ExpectPoint(corners[1], 105, 198, 52);
    ExpectPoint(corners[2], 105, 202, 52);
    ExpectPoint(corners[3], 95, 202, 52);

    struct Case {
        Vector3d point;
        bool inside;
        const char* why;
    };
    const Case cases[] = {
        {{100, 200, 52}, true, "the centre"},
        {{100, 200, 57}, false, "5 above the box"},
        {{100, 200, 48}, true, "4 below the box"},
        {{106, 200, 52}, false, "past the second edge: more than a quarter turn at corner 2"},
        {{95.005f, 198, 52}, true, "within 0.01 of corner 0"},
        {{104, 201, 53}, true, "inside, a little above"},
        {{100, 203, 52}, false, "past the long side"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pad->IsInKillBox(c.point), c.inside) << c.why;

    // A quarter turn of the pad turns the box with it.
    VehicleCreationPad* turned = MakePad("pad_test", {0, 0, 0}, 4096);
    turned->BuildKillBox();
    EXPECT_TRUE(turned->IsInKillBox({0, 4, 2}));
    EXPECT_FALSE(turned->IsInKillBox({4, 0, 2}));
}

TEST_F(VehicleCreationPadTest, ExtentsOffsetsAndBoxesWithoutArea)
{
    // Without both extents no box is built: the corners stay at the origin they started from.
    VehicleCreationPad* unbuilt = MakePad("no_x_pad", {50, 50, 10});
    unbuilt->BuildKillBox();
    ExpectPoint(unbuilt->GetKillBoxCorners()[0], 0, 0, 0);
    EXPECT_FALSE(unbuilt->IsInKillBox({50, 50, 12}));

    // 2 x 2 one below the pad: a point 3 above the box's centre is within the height band but too far.
    VehicleCreationPad* square = MakePad("square_pad", {0, 0, 10});
    square->BuildKillBox();
    ExpectPoint(square->GetKillBoxCorners()[2], 1, 1, 9);
    EXPECT_FALSE(square->IsInKillBox({0, 0, 12}));
    EXPECT_TRUE(square->IsInKillBox({0, 0, 10}));

    // A side of 0 holds only the corners.
    VehicleCreationPad* flat = MakePad("flat_pad", {0, 0, 0});
    flat->BuildKillBox();
    EXPECT_FALSE(flat->IsInKillBox({0, 0, 2}));
    EXPECT_TRUE(flat->IsInKillBox({0, -2, 2}));
    VehicleCreationPad* dot = MakePad("dot_pad", {0, 0, 0});
    dot->BuildKillBox();
    EXPECT_TRUE(dot->IsInKillBox({0, 0, 2}));
    EXPECT_FALSE(dot->IsInKillBox({0.5f, 0, 2}));
}

} // namespace
