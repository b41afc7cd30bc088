// The experience-event catalogue, gathered from a compiled definitions file of add_resource and add_property
// lines as the game loads them.
#include "vlclient/hud/XpEventCatalog.h"

#include "support/DefinitionsFixture.h"
#include "testkit/AdbWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "event=checklist,message" for every event, in the catalogue's order.
std::vector<std::string> Entries(const XpEventCatalog& catalog)
{
    // This walks the checklist and looks each event up among the messages. An event that has a
    // line but no message comes out as "xpe_x=@Line,?", so a half-stored event fails the
    // comparison. An event with only a message would not appear here at all.
    std::vector<std::string> entries;
    for (const auto& [event, checklist] : catalog.GetChecklist()) {
        const InternedName* message = catalog.FindMessage(event);
        entries.push_back(std::string(event.Text()) + "=" + checklist.Text() + "," +
                          (message != nullptr ? message->Text() : "?"));
    }
    // Sorting by text frees the expected lists from the order in which the catalogue iterates.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The definitions fixture is destroyed on return, so the tests read a catalogue whose source
// fixture is already gone.
XpEventCatalog Built(const testkit::AdbWriter& compiled)
{
    testkit::DefinitionsFixture definitions(compiled);
    definitions.Database().LoadAll();
    XpEventCatalog catalog;
    catalog.Build(definitions.Database());
    return catalog;
}

// The terminal group arrives with its active property first, the tower group with it last. In the
// tower, active therefore completes a group that already holds a message, a line and an event, and
// must not discard them.
TEST(XpEventCatalogTest, AGroupOfFourAddsItsEventWhenItIsCompleteInAnyOrder)
{
    testkit::AdbWriter compiled;
    compiled.Section("terminal")
        .Line("add_resource terminal")
        .Line("add_property terminal xp_active true")
        .Line("add_property terminal xp_event xpe_terminal")
        .Line("add_property terminal xp_checklist_description @TerminalLine")
        .Line("add_property terminal xp_message @TerminalMessage");
    // The message first, then the rest; the active property's value is never read.
    compiled.Section("tower")
        .Line("add_resource tower")
        .Line("add_property tower xp_message @TowerMessage")
        .Line("add_property tower xp_checklist_description @TowerLine")
        .Line("add_property tower xp_event xpe_tower")
        .Line("add_property tower xp_active no");
    // An incomplete group, a property without values and names without "xp_" add nothing.
    compiled.Section("door")
        .Line("add_resource door")
        .Line("add_property door xp_active true")
        .Line("add_property door xp_event xpe_door")
        .Line("add_property door xp_message")
        .Line("add_property door checklist_description @DoorLine")
        .Line("add_property door message @DoorMessage");
    // The door ends with only its active property and its event counted, two parts of four. If
    // names without the prefix were accepted, a third entry "xpe_door=@DoorLine,@DoorMessage"
    // would appear.
    EXPECT_EQ(Entries(Built(compiled)),
              (std::vector<std::string>{"xpe_terminal=@TerminalLine,@TerminalMessage",
                                        "xpe_tower=@TowerLine,@TowerMessage"}));
}

// Groups within one resource are told apart by where an active property falls. Without the restart
// at xp_3_active, the group would still hold xpe_lost and @LostLine, and xp_3_message would
// complete it as "xpe_lost=@LostLine,@ThirdMessage".
TEST(XpEventCatalogTest, MarkedGroupsShareAResourceAndASecondActiveRestartsTheGroup)
{
    testkit::AdbWriter compiled;
    compiled.Section("weapons")
        .Line("add_resource weapons")
        .Line("add_property weapons xp_1_active true")
        .Line("add_property weapons xp_1_event xpe_first")
        .Line("add_property weapons xp_1_checklist_description @FirstLine")
        .Line("add_property weapons xp_1_message @FirstMessage")
        // The event and line of this group are dropped by the second active before the message comes.
        .Line("add_property weapons xp_2_active true")
        .Line("add_property weapons xp_2_event xpe_lost")
        .Line("add_property weapons xp_2_checklist_description @LostLine")
        .Line("add_property weapons xp_3_active true")
        .Line("add_property weapons xp_3_message @ThirdMessage")
        .Line("add_property weapons xp_3_event xpe_third")
        .Line("add_property weapons xp_3_checklist_description @ThirdLine");
    EXPECT_EQ(Entries(Built(compiled)), (std::vector<std::string>{"xpe_first=@FirstLine,@FirstMessage",
                                                                  "xpe_third=@ThirdLine,@ThirdMessage"}));
}

// One catalogue is built twice here, so the test holds its own fixture and catalogue instead of
// calling Built.
TEST(XpEventCatalogTest, TheFirstResourceToDefineAnEventKeepsItAndABuildStartsAfresh)
{
    testkit::AdbWriter compiled;
    // Both resources define the same event with texts made from their own names, so the text that
    // is kept shows which resource it came from.
    for (const char* resource : {"alpha", "beta"})
        compiled.Section(resource)
            .Line(std::string("add_resource ") + resource)
            .Line(std::string("add_property ") + resource + " xp_active true")
            .Line(std::string("add_property ") + resource + " xp_event xpe_shared")
            .Line(std::string("add_property ") + resource + " xp_checklist_description @" + resource + "Line")
            .Line(std::string("add_property ") + resource + " xp_message @" + resource + "Message");
    testkit::DefinitionsFixture definitions(compiled);
    definitions.Database().LoadAll();
    XpEventCatalog catalog;
    catalog.Build(definitions.Database());
    // The line and the message must both be alpha's. Letting the later resource overwrite would
    // give "@betaLine,@betaMessage", and a mixed pair would fail too.
    EXPECT_EQ(Entries(catalog), (std::vector<std::string>{"xpe_shared=@alphaLine,@alphaMessage"}));

    // The second build gets a database with no sections, so whatever is left afterwards could only
    // come from the first build.
    testkit::DefinitionsFixture empty;
    catalog.Build(empty.Database());
    // Both tables are checked directly because Entries follows the checklist alone and would miss
    // a leftover message.
    EXPECT_TRUE(catalog.GetChecklist().empty());
    EXPECT_TRUE(catalog.GetMessages().empty());
}

} // namespace
