// The HUD of the shipped markup with panes made by the test, over a test object manager whose objects the
// panes watch.
#pragma once

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDClasses.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/HUDObjectPane.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

// Starts a front end whose HUD gets its panes from the test: four pane classes share one hook,
// which is asked with a kind and an object whenever a pane is wanted. Definitions and the object
// manager are set up before the start, so objects can be made as soon as the HUD is there. Taking
// down runs the other way, the interface before the objects its panes watch.
class PaneHarness : public FrontEndHarness {
protected:
    using PaneMaker = HUDClasses::PaneMaker;

    void SetUp() override
    {
        FrontEndHarness::SetUp();
        definitions.Define("thing").Set("type", "generic");
        definitions.Define("order_terminal").Set("type", "order_terminal");
        definitions.Define("cert_terminal").Set("type", "cert_terminal");
        objects = std::make_unique<TestObjectManager>(definitions.Database());
        frontEndParts.makeHud = [this] {
            HUDClasses classes;
            classes.inventory = Maker(HUDObjectPane::kInventory);
            classes.equipment = Maker(HUDObjectPane::kObject);
            // The same kind as equipment, so the hook can tell these two apart only by the object
            // it is given.
            classes.certification = Maker(HUDObjectPane::kObject);
            classes.vehicleAccess = Maker(HUDObjectPane::kVehicleAccess);
            return std::make_unique<HUD>(std::move(classes));
        };
        Start();
        hud = frontEndParts.realHud;
        ASSERT_NE(hud, nullptr);
    }
    void TearDown() override
    {
        ui.reset();
        objects.reset();
        FrontEndHarness::TearDown();
    }

    GameObject* Make(const char* className)
    {
        return objects->CreateLocalGameObject(InternedName(className), Vector3d{}, EulerAngles16{});
    }

    // What each kind makes: set by the test before it opens a pane.
    std::function<std::unique_ptr<HUDObjectPane>(int32_t kind, GameObject* object)> makePane;

    DefinitionsFixture definitions;
    std::unique_ptr<TestObjectManager> objects;
    HUD* hud = nullptr;

private:
    PaneMaker Maker(int32_t kind)
    {
        // The hook is read at each call, not when the maker is built, so a test may set or swap it
        // after SetUp; while unset, the maker returns null.
        return [this, kind](HUD&, GameObject* object) -> std::unique_ptr<HUDObjectPane> {
            return makePane ? makePane(kind, object) : nullptr;
        };
    }
};

} // namespace testkit
