// The game-object view: where each framing mode places the shown object, that every message stops at the
// view, and that deleting the shown object clears the view.
#include "../vehicles/support/VehicleFixture.h"

#include "ui/core/UIMessage.h"
#include "vlclient/objects/GameObjectView.h"

#include <gtest/gtest.h>

namespace {

// Checks the view's framing arithmetic through the static Placement, which needs no engine, and
// the view's link to a real object that the fixture's manager creates and removes.
class GameObjectViewTest : public testing::Test, public testkit::VehicleFixture {};

TEST_F(GameObjectViewTest, TheFramingModesPlaceTheObjectBeforeTheCamera)
{
    // The offset enters as -1.2 times itself, so 0.5 gives -0.6, and 2 gives the distance 1.4 * 2
    // = 2.8. At scale 0.5, mode 0 halves the distance and takes half the offset's share again,
    // mode 1 halves the whole sum, and mode 2 halves the distance alone. Mode 7 yields the origin.
    const Vector3d offset{0.5f, 0.25f, 1.0f};
    const struct {
        int32_t mode;
        float scale;
        Vector3d expected;
    } cases[] = {
        {0, 1.0f, {1.4f * 2.0f - 0.6f, -0.3f, -1.2f}},
        {2, 1.0f, {1.4f * 2.0f - 0.6f, -0.3f, -1.2f}},
        {0, 0.5f, {1.4f - 0.6f - 0.3f, -0.3f - 0.15f, -1.2f - 0.6f}},
        {1, 0.5f, {0.5f * (2.8f - 0.6f), 0.5f * -0.3f, 0.5f * -1.2f}},
        {2, 0.5f, {1.4f - 0.6f, -0.3f, -1.2f}},
        {7, 0.5f, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " scale " << c.scale);
        const Vector3d at = GameObjectView::Placement(c.mode, 2.0f, c.scale, offset);
        EXPECT_NEAR(at.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(at.z, c.expected.z, 1e-5f);
    }
}

TEST_F(GameObjectViewTest, DeletingTheShownObjectClearsTheViewAndClicksStopThere)
{
    definitions.Define("trmdef").Set("type", "avatar");
    Start();
    GameObject* soldier = Create("trmdef");
    GameObjectView view;
    EXPECT_EQ(view.GetYaw(), GameObjectView::kStartYaw);
    view.SetGameObject(soldier->mClientObject);
    EXPECT_TRUE(view.ProcessMessage(UIMessage()));
    manager->RemoveObject(soldier, true);
    // The link is checked after this update; soldier must not be used once the manager has removed
    // it.
    manager->Update(0.1f);
    EXPECT_EQ(view.GetGameObject(), nullptr);
}

} // namespace
