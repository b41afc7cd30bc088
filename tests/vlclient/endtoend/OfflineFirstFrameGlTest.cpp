// Offline training as a player sees it: the program with its window (SDL's offscreen driver over Mesa) on a
// copy of the shipped data with the generated training map, the empire and the first mission chosen with the
// mouse, and frames after the map has loaded read back from the GL device: the first one, the player's
// soldier seen from behind, the flash at his rifle's muzzle as he fires it in first person, and the hot spots
// the staging lesson marks on the overhead map; and the same soldier walked with the keys in the headless
// program.
#include "support/OfflineOnGlTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "testkit/GlTestDevice.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "ui/core/UIWidget.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/FirstPersonFireWriter.h"
#include "vlengine/SoldierFigureWriter.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 400;
// Frames drawn after the load before the picture is taken: the first in-game frames, before the mission's
// script (five seconds later) may fade the view.
constexpr int kFramesAfterLoad = 3;

class OfflineFirstFrameGlTest : public endtoend::OfflineOnGlTest {
protected:
    void SetUp() override
    {
        OfflineOnGlTest::SetUp();
        ASSERT_TRUE(client.WriteTrainingMap());
    }

    // The menus clicked through until the map has loaded; true from then on.
    bool MapLoaded()
    {
        const uint64_t now = client.clock.ticks;
        const std::string page = client.ActivePage();
        const UIWidget* dialog = client.Widget("Dialogs.DefaultOKDialog");
        const bool mayClick = now >= lastClickAt + 1000;
        if (dialog != nullptr && dialog->IsVisible()) {
            if (mayClick) {
                client.Click("Dialogs.DefaultOKDialog.OK");
                lastClickAt = now;
            }
            return false;
        }
        if (page == "SplashScreen")
            client.Click("SplashScreen");
        if (mayClick && page == "selectempireoffline") {
            client.Click(empirePicked ? "selectempireoffline.FrontendBasic.NextButton"
                                      : "selectempireoffline.Logos.NC.Button");
            empirePicked = true;
            lastClickAt = now;
        }
        if (mayClick && page == "selectmissionoffline") {
            client.Click(missionPicked ? "selectmissionoffline.FrontendBasic.NextButton" : missionButton);
            missionPicked = true;
            lastClickAt = now;
        }
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsMapLoaded() && !game->IsMapLoadPending();
    }

    bool Frame()
    {
        if (!MapLoaded() || ++framesLoaded < kFramesAfterLoad)
            return false;
        read = picture.Read();
        return true;
    }

    static Vector3d PlayerAt()
    {
        VorlaneGame* game = VorlaneGame::Get();
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        return player != nullptr ? player->mPosition : Vector3d{};
    }

    // W held from one loaded frame to another: where the soldier stood then, two frames after it was let go
    // and once he has had time to stop.
    struct Walk {
        int pressed = 0;
        int released = 0;
        int still = 0;
        Vector3d from;
        Vector3d letGo;
        Vector3d rest;
        bool pushed = true;

        // The walk's step at this loaded frame; true at its last.
        bool Step(int frame)
        {
            if (frame == pressed) {
                from = PlayerAt();
                pushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true) && pushed;
            } else if (frame == released) {
                pushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false) && pushed;
            } else if (frame == released + 2) {
                letGo = PlayerAt();
            } else if (frame == still) {
                rest = PlayerAt();
                return true;
            }
            return false;
        }
        // He walked forward (he starts facing +x) and stopped when the key was let go.
        void Check() const
        {
            EXPECT_TRUE(pushed);
            EXPECT_GT(letGo.x - from.x, 2.0f) << "he walked from " << from.x << " to " << letGo.x;
            EXPECT_NEAR(letGo.y, from.y, 0.1f);
            EXPECT_NEAR(rest.x, letGo.x, 0.1f) << "and stopped when the key was let go";
        }
    };

    // The left mouse button pressed or let go, as the window's button would be.
    static bool HoldFire(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        return SDL_PushEvent(&event) == 1;
    }

    static bool GiveFocus()
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        return SDL_PushEvent(&event) == 1;
    }

    const char* missionButton = "selectmissionoffline.Mission0.Button";
    uint64_t lastClickAt = 0;
    bool empirePicked = false;
    bool missionPicked = false;
    int framesLoaded = 0;
    bool read = false;
    testkit::ProgramScreen picture;
};

TEST_F(OfflineFirstFrameGlTest, TheTrainingMapShowsItsSkyAboveTheHorizonAndItsGroundBelow)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(read) << "the map loaded and its frame was read back";
    ASSERT_GT(picture.width, 0u);
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(keep);
    const int32_t w = int32_t(picture.width);
    const int32_t h = int32_t(picture.height);
    // The top fifth is sky, the bottom fifth the map's grass (two shades of it), HUD outlines aside.
    const int band = w * (h / 5);
    EXPECT_GT(picture.Matching({0, 0, w, h / 5}, TrainingMapWriter::kSkyColour, 24), band / 2);
    const UIRect bottom{0, h - h / 5, w, h};
    const int grass = picture.Matching(bottom, TrainingMapWriter::kGrassColour, 24) +
                      picture.Matching(bottom, TrainingMapWriter::kGrassLightColour, 24);
    EXPECT_GT(grass, band / 2);
}

// The player's soldier has a figure: not in his own first-person view, but in the third-person view that T
// turns on, where he stands in the middle of the picture in his red uniform.
TEST_F(OfflineFirstFrameGlTest, TheSoldierStandsInTheMiddleOfTheThirdPersonView)
{
    // Frames after the load: the focus at the first, T at the third, and the chase camera backed out by the
    // last, before the mission's script may fade the view.
    constexpr int kThirdPerson = kFramesAfterLoad;
    constexpr int kStanding = kThirdPerson + 30;
    testkit::ProgramScreen firstPerson;
    bool pushed = true;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            if (!MapLoaded())
                return false;
            ++framesLoaded;
            // The window is given the focus, as a player's click would: an offscreen window never gets it.
            if (framesLoaded == 1)
                pushed = GiveFocus();
            if (framesLoaded == kThirdPerson) {
                read = firstPerson.Read();
                client.TapKey(SDL_SCANCODE_T);
            } else if (framesLoaded == kStanding) {
                read = read && picture.Read();
                return true;
            }
            return false;
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(pushed);
    ASSERT_TRUE(read) << "both pictures were read back";
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        firstPerson.Keep(std::string(keep) + ".first");
        picture.Keep(std::string(keep) + ".standing");
    }
    const int32_t w = int32_t(picture.width);
    const int32_t h = int32_t(picture.height);
    // He stands below the middle of the picture: the camera looks at his eyes from behind and above.
    const UIRect middle{w * 2 / 5, h / 3, w * 3 / 5, h};
    const int someOfHim = (middle.right - middle.left) * (middle.bottom - middle.top) / 50;
    EXPECT_LT(firstPerson.Matching(firstPerson.Whole(), SoldierFigureWriter::kUniformColour, 24), someOfHim)
        << "his own figure does not cover the first-person view";
    EXPECT_GT(picture.Matching(middle, SoldierFigureWriter::kUniformColour, 24), someOfHim)
        << "the soldier stands in the middle of the third-person view";
    EXPECT_EQ(picture.Matching(picture.Whole(), SoldierFigureWriter::kUniformColour, 24),
              picture.Matching(middle, SoldierFigureWriter::kUniformColour, 24))
        << "and nowhere else";
}

// The training look goes when its conditions stop holding (here the cloak look, as a cloaking device gives
// it): the object keeps only the look's second pass, which the shipped materials list defines, and stays
// drawn in its own colours.
TEST_F(OfflineFirstFrameGlTest, TheSoldierStaysDrawnWhenHeLosesTheTrainingLook)
{
    constexpr int kThirdPerson = kFramesAfterLoad;
    constexpr int kStanding = kThirdPerson + 30;
    constexpr int kLookLost = kStanding + 5;
    bool pushed = true;
    bool hadLook = false;
    bool lostLook = false;
    testkit::ProgramScreen withLook;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            if (!MapLoaded())
                return false;
            ++framesLoaded;
            VorlaneGame* game = VorlaneGame::Get();
            GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
            ClientGameObject* own = player != nullptr ? player->mClientObject : nullptr;
            if (framesLoaded == 1)
                pushed = GiveFocus();
            if (framesLoaded == kThirdPerson)
                client.TapKey(SDL_SCANCODE_T);
            if (framesLoaded == kStanding && own != nullptr) {
                hadLook = (own->GetClientFlags() & ClientGameObject::kFlagVrEffect) != 0;
                read = withLook.Read();
                own->SetClientFlags(ClientGameObject::kFlagCloakLook, true);
            } else if (framesLoaded == kLookLost && own != nullptr) {
                lostLook = (own->GetClientFlags() & ClientGameObject::kFlagVrEffect) == 0;
                read = read && picture.Read();
                return true;
            }
            return false;
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(pushed);
    ASSERT_TRUE(read) << "both pictures were read back";
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        withLook.Keep(std::string(keep) + ".look");
        picture.Keep(std::string(keep) + ".lost");
    }
    EXPECT_TRUE(hadLook) << "in training the soldier wears the training look";
    EXPECT_TRUE(lostLook);
    const int32_t w = int32_t(picture.width);
    const int32_t h = int32_t(picture.height);
    const UIRect middle{w * 2 / 5, h / 3, w * 3 / 5, h};
    const int someOfHim = (middle.right - middle.left) * (middle.bottom - middle.top) / 50;
    const int before = withLook.Matching(middle, SoldierFigureWriter::kUniformColour, 24);
    EXPECT_GT(before, someOfHim);
    EXPECT_GT(picture.Matching(middle, SoldierFigureWriter::kUniformColour, 24), before * 9 / 10)
        << "he is still drawn in his uniform without the look";
}

// The pixels of the area that differ between two pictures of the same size by more than a small tolerance.
int Differing(const testkit::ProgramScreen& a, const testkit::ProgramScreen& b, const UIRect& area)
{
    int differing = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            if (!testkit::Near(a.At(uint32_t(x), uint32_t(y)), b.At(uint32_t(x), uint32_t(y)), 8))
                ++differing;
    return differing;
}

// A key held in the window walks the soldier, seen from behind: the ground moves past him while he stays in
// the middle of the picture, and letting go stops him. The keys come as the window's key events, with the
// focus given to the window as a player's click would.
TEST_F(OfflineFirstFrameGlTest, HoldingForwardInTheWindowWalksTheSoldierPastTheGround)
{
    constexpr int kThirdPerson = kFramesAfterLoad;
    Walk walk;
    walk.pressed = kThirdPerson + 20;
    walk.released = walk.pressed + 20;
    walk.still = walk.released + 10;
    testkit::ProgramScreen standing;
    testkit::ProgramScreen walked;
    bool focused = false;
    bool readAll = true;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            if (!MapLoaded())
                return false;
            ++framesLoaded;
            if (framesLoaded == 1)
                focused = GiveFocus();
            else if (framesLoaded == kThirdPerson)
                client.TapKey(SDL_SCANCODE_T);
            // The pictures before the key goes down and before it is let go.
            else if (framesLoaded == walk.pressed)
                readAll = standing.Read();
            else if (framesLoaded == walk.released)
                readAll = walked.Read() && readAll;
            return walk.Step(framesLoaded);
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(focused);
    ASSERT_TRUE(readAll) << "both pictures were read back";
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        standing.Keep(std::string(keep) + ".standing");
        walked.Keep(std::string(keep) + ".walked");
    }
    walk.Check();

    ASSERT_EQ(walked.width, standing.width);
    ASSERT_EQ(walked.height, standing.height);
    const int32_t w = int32_t(walked.width);
    const int32_t h = int32_t(walked.height);
    const UIRect middle{w * 2 / 5, h / 3, w * 3 / 5, h};
    const int someOfHim = (middle.right - middle.left) * (middle.bottom - middle.top) / 50;
    EXPECT_GT(walked.Matching(middle, SoldierFigureWriter::kUniformColour, 24), someOfHim)
        << "he is still in the middle of the view after walking";
    // The ground beside him, left and right of the middle, moved past him.
    const UIRect groundLeft{0, h * 3 / 5, w * 2 / 5, h};
    const UIRect groundRight{w * 3 / 5, h * 3 / 5, w, h};
    const int ground = (groundLeft.right - groundLeft.left) * (groundLeft.bottom - groundLeft.top) * 2;
    EXPECT_GT(Differing(standing, walked, groundLeft) + Differing(standing, walked, groundRight), ground / 50)
        << "the ground moved past him";
}

// Holding W walks the soldier forward over the training map (he starts facing +x), and he stops when it is
// let go. The headless program, whose keyboard has the focus from the start.
TEST_F(OfflineFirstFrameGlTest, HoldingForwardWalksTheSoldierAndLettingGoStopsHim)
{
    client.headless = true;
    client.commandLine = "-off -headless";
    Walk walk;
    walk.pressed = 5;
    walk.released = walk.pressed + 30;
    walk.still = walk.released + 10;
    const int code = client.Run(
        "",
        [&] {
            if (!MapLoaded())
                return false;
            return walk.Step(++framesLoaded);
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    walk.Check();
}

// A shot fired in first person shows its muzzle flash. The lesson puts the training rifle in the soldier's
// holster; 2 draws it, and the left button held fires. The round is made in the frame's update, which fires
// the arms' fire action and with it the flash, and the frame then draws it: the picture read in the next frame
// is the shot's. Pixels of the flash's orange lie about the muzzle of the rifle in his hands there, where the
// picture before the shot had none, and are gone again a few frames on, as the flash's short life ends.
TEST_F(OfflineFirstFrameGlTest, AShotInFirstPersonShowsTheMuzzleFlash)
{
    ASSERT_TRUE(client.RewriteStartupFile("training_moving.txt",
                                          "$begin welcome\n$add_inventory training_rifle\n$wait 60000\n$end\n"));
    // The frames after the shot that are read at most: the flash lives a tenth of a second, two or three.
    constexpr int kFramesAfterShot = 12;
    testkit::ProgramScreen before;
    testkit::ProgramScreen ofShot;
    testkit::ProgramScreen later;
    int flashBefore = -1;
    std::vector<int> flashAfterShot;
    int drawnAt = 0;
    int firedAt = 0;
    bool pushed = true;
    // The rifle is held in the lower right quarter of the view, its muzzle toward the middle.
    auto flashIn = [](const testkit::ProgramScreen& picture) {
        const int32_t w = int32_t(picture.width), h = int32_t(picture.height);
        return picture.Matching(UIRect{w / 2, h / 2, w, h}, FirstPersonFireWriter::kFlashColour, 40);
    };
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            if (!MapLoaded())
                return false;
            ++framesLoaded;
            if (framesLoaded == 1)
                pushed = GiveFocus();
            VorlaneGame* game = VorlaneGame::Get();
            ClientGameObject* player = game != nullptr ? game->GetControlledObject() : nullptr;
            if (player == nullptr)
                return false;
            if (drawnAt == 0) {
                if (player->GetHeldWeapon() != nullptr)
                    drawnAt = framesLoaded;
                else if (framesLoaded % 20 == 10)
                    client.TapKey(SDL_SCANCODE_2);
                return false;
            }
            // The rifle drawn and settled: the picture before the shot, then the button.
            if (framesLoaded < drawnAt + 40)
                return false;
            if (firedAt == 0) {
                std::vector<GameObject*> rounds;
                GameObjectManager::Instance()->GetObjectsOfType(kGameObjectTypeProjectile, rounds);
                if (framesLoaded == drawnAt + 40) {
                    flashBefore = before.Read() ? flashIn(before) : -1;
                    pushed = HoldFire(true) && pushed;
                } else if (!rounds.empty()) {
                    firedAt = framesLoaded;
                    pushed = HoldFire(false) && pushed;
                }
                return framesLoaded > drawnAt + 200;
            }
            testkit::ProgramScreen& picture = flashAfterShot.empty() ? ofShot : later;
            flashAfterShot.push_back(picture.Read() ? flashIn(picture) : -1);
            // Done once the flash has shown and gone again.
            const bool gone = flashAfterShot.size() > 1 && flashAfterShot.back() == 0;
            return gone || int(flashAfterShot.size()) >= kFramesAfterShot;
        },
        kMaxFrames + 400, kFrameMs);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(pushed);
    ASSERT_NE(drawnAt, 0) << "the rifle was drawn";
    ASSERT_NE(firedAt, 0) << "a round was fired";
    ASSERT_FALSE(flashAfterShot.empty());
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        before.Keep(std::string(keep) + ".before.ppm");
        ofShot.Keep(std::string(keep) + ".shot.ppm");
    }
    EXPECT_EQ(flashBefore, 0);
    EXPECT_GT(flashAfterShot.front(), 20) << "no flash at the muzzle in the frame of the shot";
    EXPECT_EQ(flashAfterShot.back(), 0) << "the flash still shows " << flashAfterShot.size() << " frames on";
}

// The staging lesson marks the area to search on the overhead map: its key location and three decoys beside it
// go to the zone data of the zone the lesson plays in, and with M the map shows them, each a pulsing marker.
// The map is read back with the hot-spot layer shown and with its filter turned off.
TEST_F(OfflineFirstFrameGlTest, TheStagingLessonShowsItsHotSpotsOnTheOverheadMap)
{
    {
        // The first lesson done, as its player's progress file says: the staging lesson is open.
        std::ofstream progress(client.dir.File("training.bin"), std::ios::binary);
        progress.write("\x02\x00\x00\x00\x00", 5);
    }
    missionButton = "selectmissionoffline.Mission1.Button";
    std::vector<Vector3d> spots;
    int staged = 0;
    int mapShown = 0;
    testkit::ProgramScreen withSpots;
    testkit::ProgramScreen without;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            if (!MapLoaded())
                return false;
            ++framesLoaded;
            if (framesLoaded == 1)
                GiveFocus();
            VorlaneGame* game = VorlaneGame::Get();
            HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
            HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
            if (game == nullptr || map == nullptr)
                return false;
            if (staged == 0) {
                const ClientZoneDataManager::HotSpotRecord* record =
                    ClientZoneDataManager::Instance()->FindHotSpotRecord(game->GetZoneId());
                if (record == nullptr || record->points.empty())
                    return framesLoaded > 1200;
                for (const auto& point : record->points)
                    spots.push_back({point->x, point->y, 0.0f});
                staged = framesLoaded;
                return false;
            }
            if (mapShown == 0) {
                if (map->IsVisible())
                    mapShown = framesLoaded;
                else if ((framesLoaded - staged) % 20 == 1)
                    client.TapKey(SDL_SCANCODE_M);
                return framesLoaded > staged + 200;
            }
            // A second for the map to settle, then the picture with the hot spots and without them.
            if (framesLoaded == mapShown + 20) {
                withSpots.Read();
                map->ToggleLayerFilter(HUDOverheadMap::kFilterHotSpots);
            } else if (framesLoaded == mapShown + 24) {
                without.Read();
                return true;
            }
            return false;
        },
        kMaxFrames + 1600, kFrameMs);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(spots.size(), 4u) << "three decoys and the key location";
    EXPECT_EQ(spots.back().x, 600.0f);
    EXPECT_EQ(spots.back().y, 600.0f);
    for (size_t i = 0; i + 1 < spots.size(); ++i) {
        EXPECT_GE(spots[i].x, 600.0f);
        EXPECT_LE(spots[i].x, 1600.0f);
        EXPECT_GE(spots[i].y, 600.0f);
        EXPECT_LE(spots[i].y, 1600.0f);
    }
    ASSERT_NE(mapShown, 0) << "M opened the map";
    ASSERT_FALSE(withSpots.pixels.empty());
    ASSERT_FALSE(without.pixels.empty());
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        withSpots.Keep(std::string(keep) + ".spots.ppm");
        without.Keep(std::string(keep) + ".nospots.ppm");
    }
    // The map fills the middle of the screen, where only the markers change between the two pictures.
    const int32_t w = int32_t(withSpots.width), h = int32_t(withSpots.height);
    int changed = 0;
    for (int32_t y = h / 10; y < h * 9 / 10; ++y)
        for (int32_t x = w / 5; x < w * 4 / 5; ++x)
            if (withSpots.At(uint32_t(x), uint32_t(y)) != without.At(uint32_t(x), uint32_t(y)))
                ++changed;
    EXPECT_GT(changed, 4 * 50) << "four markers of 16 pixels a side, each with its pulse";
}

} // namespace
