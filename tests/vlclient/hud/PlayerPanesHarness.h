// The HUD on the shipped markup with the real statistics and character panes, the help popup and a
// drag-and-drop manager that notes the shortcuts it is asked to drag, over an object model of soldiers; the
// game's player is the test's soldier.
#pragma once

#include "HUDHarness.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDStatisticsPane.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hudtest {

// Notes the shortcuts it is asked to drag and the drags it clears; it can be made to hold an item.
class NotingDragAndDrop final : public HUDDragAndDropManager {
public:
    GameObject* GetDraggedObject() const override { return item; }
    void ClearDrag() override { noted.push_back("clear"); }
    void StartShortcutDrag(const Avatar::Shortcut& shortcut) override
    {
        noted.push_back("drag " + std::to_string(shortcut.kind) + " " + shortcut.text1 + " " +
                        std::to_string(shortcut.slot));
    }
    GameObject* item = nullptr;
    std::vector<std::string> noted;
};

class PlayerPanesHarness : public HUDHarness {
protected:
    PlayerPanesHarness()
    {
        testkit::ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("game_properties");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*manager);
        moreClasses = [this](HUDClasses& classes) { AddClasses(classes); };
    }

    virtual void AddClasses(HUDClasses& classes)
    {
        classes.statisticsPane = [this](HUD& owner) {
            auto made = std::make_unique<HUDStatisticsPane>(&owner);
            statistics = made.get();
            return made;
        };
        classes.characterPane = [this](HUD& owner) {
            auto made = std::make_unique<HUDCharacterPane>(&owner, [this] { return now; });
            character = made.get();
            return made;
        };
        classes.exclamation = [](HUD&) { return std::make_unique<HUDExclamation>(); };
        classes.dragAndDrop = [this](HUD&) {
            auto made = std::make_unique<NotingDragAndDrop>();
            drag = made.get();
            return made;
        };
    }

    void SetUp() override
    {
        HUDHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    }
    void TearDown() override
    {
        // The panes as each test left them, drawn once: their rows' templates log nothing either.
        Frame();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ui.reset();
        build.reset();
        manager.reset();
        HUDHarness::TearDown();
    }

    // A soldier of the empire that the game answers as its player; the object model tells the observers.
    Avatar* Player(int32_t empire)
    {
        Avatar* soldier = build->Soldier({.empire = empire});
        frontEndParts.game->player = soldier;
        hud->SetPlayerObject(soldier);
        ControlledObjectChangedEvent event(soldier, nullptr);
        manager->NotifyEventObservers(event);
        return soldier;
    }

    UIDataSource* Rows(const std::string& listbox) const
    {
        auto* list = Find<UIListbox>(listbox);
        return list != nullptr ? list->GetDataSource() : nullptr;
    }
    static std::string Property(const UIData& row, const char* name)
    {
        std::string value;
        return row.GetPropertyNarrow(name, value) ? value : "-";
    }
    // One property of every row of a list.
    std::vector<std::string> Column(const std::string& listbox, const char* name) const
    {
        std::vector<std::string> values;
        if (UIDataSource* rows = Rows(listbox))
            for (UIData* row : rows->GetItems())
                values.push_back(Property(*row, name));
        return values;
    }

    testkit::CapturingUILog log;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::optional<testkit::ObjectBuilder> build;
    HUDStatisticsPane* statistics = nullptr;
    HUDCharacterPane* character = nullptr;
    NotingDragAndDrop* drag = nullptr;
    uint32_t now = 1000;
};

} // namespace hudtest
