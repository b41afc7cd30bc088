// Carried items as the manager makes them: the fade with the player's distance, the drop and pickup sounds
// by size and surface, zoom levels and the avatar's pose, and ammunition that stays out of the frame and
// loads its meshes only when first drawn.
#include "vlclient/objects/ClientInventoryObject.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientAmmunition.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/objects/RenderContext.h"

#include "support/ClientWeaponFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks carried items made from definitions written inside each test. A test first sets the
// properties of its classes, then calls Make, which creates the object through the fixture and
// returns its client side. Results are read back from the item itself, from the engine's mesh
// counter or from the recorded engine calls. Definitions have to come before Make, because the
// item takes its range, size, zoom and pose from them. Update set membership is read from the
// client flags through InUpdateSet.
class ClientInventoryObjectTest : public testing::Test, public testkit::ClientWeaponFixture {
protected:
    ClientInventoryObject& Make(const char* className)
    {
        ClientInventoryObject* item = ClientInventoryObject::Of(Create(className));
        EXPECT_NE(item, nullptr);
        return *item;
    }
    bool InUpdateSet(ClientGameObject& object) const
    {
        return (object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet) != 0;
    }
};

TEST_F(ClientInventoryObjectTest, AnItemFadesWithThePlayersDistanceAndIsNotDrawnBeyondItsRange)
{
    // The range is given as a distance but compared as a square: 10 gives a limit of 100, and the
    // fade starts at half of that, 50.
    definitions.Define("kit").Set("type", "medkit").Set("render_range", "10");
    definitions.Define("plain").Set("type", "inventoryobject");
    GameObjectProperties playerDefinition;
    GameObject player(&playerDefinition, 900);
    // Render measures the distance from the host's player object, so it has to be set before the
    // first Render.
    host.playerObject = &player;
    struct Case {
        const char* item;
        float distanceSquared; // of the player from the item at the origin
        bool drawn;
        int32_t opacity;
    };
    // Between 50 and 100 the opacity falls in a straight line with the squared distance. At 75 it
    // is 255 x (100 - 75) / 50 = 127.5, expected as 128; at 87.5 it is 63.75, expected as 64.
    const Case cases[] = {
        {"kit", 0.0f, true, 255},     {"kit", 50.0f, true, 255}, // 0.5 r²: the clamp
        {"kit", 75.0f, true, 128},    {"kit", 87.5f, true, 64},
        {"kit", 100.5f, false, 255},  // beyond: not drawn, the opacity untouched
        {"plain", 1.0e6f, true, 255}, // no render range: no fade
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " at d2 " << c.distanceSquared);
        // Each row makes its own item, so the 255 of the undrawn row is the opacity the item
        // started with and not a value left by the row before.
        ClientInventoryObject& item = Make(c.item);
        // The table holds squared distances, so the root goes into the position: 75 puts the
        // player about 8.66 along x.
        player.mPosition = {std::sqrt(c.distanceSquared), 0.0f, 0.0f};
        // Time moves on between making the item and drawing it, so a stamp equal to the present
        // time has to come from this Render.
        Advance(40);
        journal.clear();
        // The engine's counter adds up over the whole test and must start from zero for each row.
        engine.meshesDrawn = 0;
        item.Render(RenderContext{});
        EXPECT_EQ(engine.meshesDrawn > 0, c.drawn);
        EXPECT_EQ(item.GetOpacity(), c.opacity);
        EXPECT_TRUE(item.GetClientFlags() & ClientGameObject::kFlagDrawn) << "counts as drawn either way";
        if (!c.drawn) {
            EXPECT_EQ(item.GetTimeStamp(), Timer::Instance()->GetMilliseconds()) << "stamped as seen now";
        }
    }
}

TEST_F(ClientInventoryObjectTest, DropSoundsFollowTheSizeClassAndTheSurfaceAndPickupsTheSize)
{
    // This makes six classes, item_small to gun_large. The item and weapon types differ in the
    // prefix of their drop sound, while both share the pickup sounds.
    for (const char* size : {"small", "medium", "large"}) {
        definitions.Define(std::string("item_") + size)
            .Set("type", "inventoryobject")
            .Set("size_class", size);
        definitions.Define(std::string("gun_") + size).Set("type", "weapon").Set("size_class", size);
    }
    definitions.Define("unsized").Set("type", "inventoryobject");
    struct Case {
        const char* className;
        int32_t surface;
        const char* drop;
        const char* pickup;
    };
    // Surfaces 0, 1 and 2 select grass, metal and concrete. Pickups have just two sounds, so large
    // shares the medium one, and a class without a size counts as small. Surfaces 3 and -1 lie
    // just outside the range on either side and give an empty name.
    const Case cases[] = {
        {"item_small", 0, "equipment_drop_small_grass.wav", "object_pickup_small.wav"},
        {"item_small", 2, "equipment_drop_small_concrete.wav", "object_pickup_small.wav"},
        {"item_medium", 1, "equipment_drop_medium_metal.wav", "object_pickup_medium.wav"},
        {"item_large", 2, "equipment_drop_large_concrete.wav", "object_pickup_medium.wav"},
        {"unsized", 1, "equipment_drop_small_metal.wav", "object_pickup_small.wav"},
        {"gun_small", 1, "weapon_drop_small_metal.wav", "object_pickup_small.wav"},
        {"gun_medium", 0, "weapon_drop_medium_grass.wav", "object_pickup_medium.wav"},
        {"gun_large", 2, "weapon_drop_large_concrete.wav", "object_pickup_medium.wav"},
        {"gun_large", 3, "", "object_pickup_medium.wav"}, // no such surface: no sound, no over-read
        {"item_large", -1, "", "object_pickup_medium.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " on " << c.surface);
        ClientInventoryObject& item = Make(c.className);
        EXPECT_STREQ(item.GetDropSound(c.surface).Text(), c.drop);
        EXPECT_STREQ(item.GetPickupSound().Text(), c.pickup);
    }
}

TEST_F(ClientInventoryObjectTest, AnItemsZoomLevelsGoRoundAndItsPoseIsTheBasePose)
{
    definitions.Define("binoculars")
        .Set("type", "inventoryobject")
        .Set("zoomlevel1", "4.0")
        .Set("basepose", "RifleHeld")
        .Set("equiptime", "250")
        .Set("holstertime", "750");
    ClientInventoryObject& item = Make("binoculars");
    EXPECT_EQ(item.GetAnimationClass(), 2);
    // The definition gives milliseconds and the item returns seconds, so 250 becomes 0.25.
    EXPECT_FLOAT_EQ(item.GetEquipTime(), 0.25f);
    EXPECT_FLOAT_EQ(item.GetHolsterTime(), 0.75f);
    item.NextZoomLevel();
    EXPECT_EQ(item.GetZoomStep(), 1);
    item.SetSmoothZoom(true);
    // With smooth zoom each UpdateZoom moves the factor 0.25 towards the level's 4.0, starting
    // from 1.0. Four calls reach 2.0, and the switch to direct zoom below then jumps the rest of
    // the way in one call.
    for (float expected : {1.25f, 1.5f, 1.75f, 2.0f}) {
        item.UpdateZoom();
        EXPECT_FLOAT_EQ(item.GetZoomFactor(), expected);
    }
    item.SetSmoothZoom(false);
    item.UpdateZoom();
    EXPECT_FLOAT_EQ(item.GetZoomFactor(), 4.0f);
    // One level is defined, so the step after 1 wraps round to 0.
    item.NextZoomLevel();
    EXPECT_EQ(item.GetZoomStep(), 0);
}

TEST_F(ClientInventoryObjectTest,
       AmmunitionWithoutTheDeployableFlagStaysOutOfTheFrameAndLoadsItsMeshWhenFirstDrawn)
{
    definitions.Define("clip").Set("type", "ammunition");
    definitions.Define("charge").Set("type", "ammunition").Set("deployable", "true");
    GameObject* holder = Create("crate");
    ClientInventoryObject& clip = Make("clip");
    EXPECT_NE(dynamic_cast<ClientAmmunition*>(&clip), nullptr);
    EXPECT_FALSE(InUpdateSet(clip));
    EXPECT_FALSE(engine.Saw("CreateMeshSequence clip")) << "no meshes until drawn";
    // Going into a container and out again is the moment an item could join the update set, so the
    // flag is checked again afterwards.
    holder->AddChild(clip.GetGameObject(), 0);
    holder->RemoveChild(clip.GetGameObject());
    EXPECT_FALSE(InUpdateSet(clip)) << "not even when dropped into the world";

    // Drawing twice separates loading from drawing: the mesh sequence is created by one of the
    // calls, yet both draw a mesh.
    clip.Render(RenderContext{});
    clip.Render(RenderContext{});
    EXPECT_EQ(EngineCalls("CreateMeshSequence clip").size(), 1u);
    EXPECT_EQ(engine.meshesDrawn, 2);

    ClientInventoryObject& charge = Make("charge");
    EXPECT_TRUE(InUpdateSet(charge));
    holder->AddChild(charge.GetGameObject(), 1);
    EXPECT_TRUE(InUpdateSet(charge)) << "it still wants its frames in a container";
}

} // namespace
