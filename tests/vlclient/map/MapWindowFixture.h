// An overhead map window over a small markup page: two templates pages, a global page with continent
// widgets for a continent and the NC sanctuary (and one without an id), and labels; the window's game
// services are absent and the player's zone is set by the test.
#pragma once

#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/shell/GameMarkupProperties.h"

#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <string>

namespace maptest {

// Loads a small markup tree, binds a real map window to it and gives tests access to the window's
// protected state. The subclass republishes those members and answers the service questions
// itself, so playerZone alone decides where the player is. The fixture loads the tree, binds
// templates and building pictures, then builds the continent maps and binds their labels. On the
// way out it detaches the window before it releases the tree, because both hold pointers into each
// other's objects.
class TestWindow : public HUDOverheadMap {
public:
    using HUDOverheadMap::mAllMaps;
    using HUDOverheadMap::mContinent;
    using HUDOverheadMap::mDefaultMap;
    using HUDOverheadMap::mDropContinent;
    using HUDOverheadMap::mDropPoint;
    using HUDOverheadMap::mDropPointChosen;
    using HUDOverheadMap::mGlobalPage;
    using HUDOverheadMap::mLayerMask;
    using HUDOverheadMap::mModes;
    using HUDOverheadMap::mPlayerMarker;
    using HUDOverheadMap::mStoredEmpire;
    using HUDOverheadMap::mStoredPosition;
    using HUDOverheadMap::mWidgetOfContinent;
    using HUDOverheadMap::mZoomLevel;

    // Starts on continent 1, the one of the Ravoro widget; set it before the call under test.
    int32_t playerZone = 1;

protected:
    VorlaneGame* GetGame() override { return nullptr; }
    int32_t GetPlayerZone() override { return playerZone; }
    BattlePlanManager* GetBattlePlans() override { return nullptr; }
    SquadManager* GetSquads() override { return nullptr; }
    ClientAvatar* GetPlayerAvatar() override { return nullptr; }
};

// Pictures of known sizes: the hack icon 20 x 10, the tech plant 40 x 20, the warp gate 30 x 30.
inline const char* const kMarkup =
    "<Page name='Root' Size='1024,768'>"
    "<Page name='OverheadMap' Size='1024,768'>"
    "<Page name='Templates' Visible='false'>"
    "<Namespace name='S'>"
    "<ImageStyle name='Pic'><ImageFrame><ImageFragment SourceRect='0,0,16,16'/></ImageFrame></ImageStyle>"
    "<ImageStyle name='Hack'><ImageFrame><ImageFragment SourceRect='0,0,20,10'/></ImageFrame></ImageStyle>"
    "<TextStyle name='Label' Leading='10'/>"
    "</Namespace>"
    "<Image name='Hack' Style='S.Hack'/><Image name='Generator' Style='S.Pic'/>"
    "<Image name='SpawnTube' Style='S.Pic'/><Image name='Soi' Style='S.Pic'/><Image name='SoiTR' "
    "Style='S.Pic'/>"
    "<Image name='SoiNC' Style='S.Pic'/><Image name='SoiVS' Style='S.Pic'/><Image name='Respawn' "
    "Style='S.Pic'/>"
    "<Image name='RespawnAms' Style='S.Pic'/><Image name='SelectionBrackets' Style='S.Pic'/>"
    "<Image name='AvatarBlip' Style='S.Pic'/><Image name='DeadAvatarBlip' Style='S.Hack'/>"
    "<Image name='WarpgateSelection' Style='S.Pic'/><Image name='Droppod' Style='S.Pic'/>"
    "<Text name='MapTextMedium' Font='S.Label'/><Text name='MapTextSmall' Font='S.Label'/>"
    "</Page>"
    "<Page name='Buildings' Visible='false'>"
    "<Namespace name='B'>"
    "<ImageStyle name='tech'><ImageFrame><ImageFragment SourceRect='0,0,40,20'/></ImageFrame></ImageStyle>"
    "<ImageStyle name='gate'><ImageFrame><ImageFragment SourceRect='0,0,30,30'/></ImageFrame></ImageStyle>"
    "</Namespace>"
    "<Image name='tech_plant' Style='B.tech'/><Image name='warpgate' Style='B.gate'/>"
    "</Page>"
    "<Page name='GlobalMap' Size='1024,768'>"
    "<OverheadMap name='Ravoro' ContinentId='1' Location='0,0' Size='256,256'/>"
    "<OverheadMap name='Sanctuary' ContinentId='11' Location='300,0' Size='256,256'/>"
    "<OverheadMap name='Nameless' Location='600,0' Size='256,256'/>"
    "<Page name='Text'><Text name='L1' ContinentId='1'/><Text name='L11' ContinentId='11'/></Page>"
    "</Page>"
    "</Page></Page>";

// By the time a test body runs, the window is fully bound. Tests reach pages from Root, map
// widgets from the global page and layers by continent id.
class MapWindowTest : public ::testing::Test {
protected:
    MapWindowTest()
    {
        // The names the game reads from markup ("ContinentId"), declared as the program declares them.
        DeclareGameMarkupProperties();
        // Both this and the property names must be known before loading: without the extension the
        // OverheadMap elements become placeholders, which FromWidget answers with null.
        loader.RegisterExtension(OverheadMap::kTag, &OverheadMap::LoaderExtension());
        // A constructor cannot use ASSERT, which returns from the function on failure, so a load
        // error is only recorded here.
        EXPECT_TRUE(loader.LoadFromBuffer(kMarkup, tops, false));
        root = static_cast<UIPage*>(tops.at(0));
        global = Page("OverheadMap.GlobalMap");
        window.BindTemplates(Page("OverheadMap.Templates"));
        window.BindBuildingImages(Page("OverheadMap.Buildings"));
        window.BuildContinentMaps(global);
        window.BindContinentLabels(global);
    }
    ~MapWindowTest() override
    {
        // The maps go while their widgets still exist. The window itself is destroyed after this
        // body, when the tree is already released, so its page pointer is cleared as well.
        window.ClearContinentMaps();
        window.mGlobalPage = nullptr;
        UILoader::ReleaseUnreferenced(tops);
    }

    UIPage* Page(const char* path)
    {
        // The path starts below Root, and the cast is unchecked, so it has to name a page.
        return static_cast<UIPage*>(root->GetObjectFromPath(path, UIPage::TypeId));
    }
    OverheadMap* Widget(const char* name)
    {
        // Names are looked up below the global page, so "Ravoro" is enough; a widget of another
        // kind gives null.
        return OverheadMap::FromWidget(static_cast<UIWidget*>(global->GetObjectFromPath(name, UITypeWidget)));
    }
    // The shown state of a layer path ("top_tower" or "top_building_text.building_hack") of a continent.
    bool Shown(int32_t continent, const std::string& path)
    {
        OHI_UIOverlayLayer* layer = window.GetContinentMap(continent);
        // Goes down one layer for each part of the path. For "ab.cd" the first dot is at 2, giving
        // "ab" and start 3; then no dot is found, giving "cd" and start 6, which is past the size
        // of 5 and ends the loop. A missing layer ends it early.
        for (size_t start = 0; layer != nullptr && start <= path.size();) {
            const size_t dot = path.find('.', start);
            const std::string part =
                path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            layer = layer->FindSubLayer(InternedName(part.c_str()));
            start = dot == std::string::npos ? path.size() + 1 : dot + 1;
        }
        // A missing layer fails the test here, so a misspelt path cannot pass for a hidden layer
        // in a test that expects false.
        EXPECT_NE(layer, nullptr) << path;
        // Reports the last layer's own state; a hidden layer further up the path does not change
        // the answer.
        return layer != nullptr && layer->IsShown();
    }

    // Declared first and so destroyed last: the loader, the tree and the window all go before the
    // UI manager.
    testkit::FreshUIManager manager;
    testkit::CapturingUILog log;
    UILoader loader;
    UIObjectList tops;
    UIPage* root = nullptr;
    UIPage* global = nullptr;
    TestWindow window;
};

} // namespace maptest
