// The name plates as the game controller makes and runs them: made with its object manager, their clock run
// by the frame time of the object rendering, the user's display option reaching them, gone with the game.
#include "GameControllerFixture.h"
#include "vlclient/hud/NamePlateOptions.h"
#include "vlclient/hud/NamePlateRenderer.h"
#include "vlclient/shell/ViewState.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

class GameNamePlatesTest : public GameControllerTest {};

TEST_F(GameNamePlatesTest, TheControllerMakesTheNamePlatesAndRunsThemEachFrame)
{
    NamePlateRenderer* plates = nullptr;
    parts.makeLabels = [&](ClientGameObjectManager& objects) {
        auto made = std::make_unique<NamePlateRenderer>(&objects);
        plates = made.get();
        return made;
    };
    MakeGame();
    ASSERT_NE(plates, nullptr);
    EXPECT_EQ(NamePlateRenderer::Get(), plates);

    // The blink turns off once the frames' time passes 0.15 s.
    ViewState view;
    game->RenderObjects(view, 0.1f);
    game->DrawNameplates();
    EXPECT_TRUE(plates->IsBlinkOn());
    game->RenderObjects(view, 0.1f);
    game->DrawNameplates();
    EXPECT_FALSE(plates->IsBlinkOn());

    // The display type of the user options.
    NamePlateOptions option;
    option.SetDisplayType(2);
    EXPECT_EQ(plates->GetMode(), 2);
    option.SetDisplayType(5);
    EXPECT_EQ(plates->GetMode(), 0);

    game.reset();
    EXPECT_EQ(NamePlateRenderer::Get(), nullptr);
    option.SetDisplayType(1);
}

} // namespace
} // namespace gametest
