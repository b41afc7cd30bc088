// The customer-service request and bug report forms on the shipped HUD markup, over a world client that
// keeps what it sends.
#include "../comm/SenderFixture.h"
#include "HUDHarness.h"

#include "messages/BugReportMessage.h"
#include "messages/ServiceMessages.h"
#include "testkit/ui/CapturingUILog.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIDropdownbox.h"
#include "vlclient/hud/CSCategoryTree.h"
#include "vlclient/hud/HUDBugReport.h"
#include "vlclient/hud/HUDCSNewRequest.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

// Overrides the two hooks through which the request form reaches the rest of the client. The
// category text comes from a plain field and the sending side is a comm held inside the form, so a
// test feeds the form before it opens and reads what it sent afterwards.
class TestCSNewRequest final : public HUDCSNewRequest {
public:
    // Read through GetCategoryText when the form loads its categories. Set it before
    // ShowCSNewRequest or LoadCategories, since assigning it changes no list by itself.
    UIString categories;
    // Lives and dies with the form. SetUp calls Init on it before a test presses OK.
    sendertest::WatchedComm comm;

protected:
    UIString GetCategoryText() override { return categories; }
    VlComm* GetComm() override { return &comm; }
};

// Supplies the zone, position and empire that the report is built from, and passes the finished
// record to a comm of its own. The checks and the choice of location codes stay those of
// HUDBugReport.
class TestBugReport final : public HUDBugReport {
public:
    // Packed value: the tests put a kind into the bits above the low 16 and a number into the low
    // 16. With the upper bits zero, as in 12, it is a plain zone number.
    int32_t zone = 1;
    // Decides which sanctuary a report names: with 1 the sanctuary entry of the list goes out as
    // location index 11.
    int32_t empire = 1;
    sendertest::WatchedComm comm;

protected:
    int32_t GetCurrentZoneValue() override { return zone; }
    // A fixed position that is found on each call, so a report of the current location carries 1,
    // 2, 3. Three different values also show up a swapped axis.
    bool GetPlayerPosition(MessageVector& out) override
    {
        out = {1.0f, 2.0f, 3.0f};
        return true;
    }
    int32_t GetPlayerEmpire() override { return empire; }
    // The record is packed by the comm, so tests unpack the sent bytes and thereby check what
    // survives the message format as well as what the form filled in.
    void SendReport(const BugReportMessage::Record& record) override { comm.SendBugReport(record); }
};

// Copies one char to one UTF-16 unit without decoding, which is right for ASCII only. The texts of
// these tests keep to that.
UIString Wide(std::string_view text)
{
    return UIString(text.begin(), text.end());
}

// Three categories for the three outcomes. Harassment has no flag and is listed, Hidden is dropped
// with its sub-category because of 'TRUE', and Stuck stays because of 'fAlSe', so the case of the
// letters must not matter. The sub-category without an id is dropped alone, leaving Terrain/31 and
// Vehicle/32 under Stuck.
const char* const kThreeCategories = "<csa:categories>"
                                     "<csa:category name='Harassment' id='10'>"
                                     "<csa:subCategory name='Chat' id='11'/>"
                                     "</csa:category>"
                                     "<csa:category name='Hidden' id='20' invalid='TRUE'>"
                                     "<csa:subCategory name='Never' id='21'/>"
                                     "</csa:category>"
                                     "<csa:category name='Stuck' id='30' invalid='fAlSe'>"
                                     "<csa:subCategory name='Terrain' id='31'/>"
                                     "<csa:subCategory name='NoId'/>"
                                     "<csa:subCategory name='Vehicle' id='32'/>"
                                     "</csa:category>"
                                     "</csa:categories>";

class HUDFormsTest : public HUDHarness {
protected:
    // The hook and the extra string must be in place before SetUp, which builds the string table
    // and the HUD from them. Set later, they would come too late and the two form pointers would
    // stay null.
    HUDFormsTest()
    {
        moreClasses = [this](HUDClasses& classes) {
            classes.csNewRequest = [this](HUD&) {
                // The raw pointer is taken before the return hands ownership to the HUD. It is
                // valid for as long as the HUD keeps the window.
                auto made = std::make_unique<TestCSNewRequest>();
                request = made.get();
                return made;
            };
            classes.bugReport = [this](HUD&) {
                auto made = std::make_unique<TestBugReport>();
                report = made.get();
                return made;
            };
        };
        // The chat line the first test expects after OK comes from this key, so the entry has to
        // be in the table before the string map is made.
        table += "@appeal_submitting=Sending your request\n";
    }
    // The base runs first because it builds the HUD, and with it the two forms. What follows
    // relies on their pointers.
    void SetUp() override
    {
        HUDHarness::SetUp();
        // The log member exists before SetUp starts, so it also holds what loading the markup
        // wrote. This is an EXPECT: a bad markup line fails the test but lets it run on.
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        // Fatal checks, because the Init calls below and the tests dereference both pointers.
        ASSERT_NE(request, nullptr);
        ASSERT_NE(report, nullptr);
        request->comm.Init(false);
        report->comm.Init(false);
    }
    // Returns the items in list order as "name/id", for example "Stuck/30". A dropdown with no
    // data source gives the same empty vector as one with an empty source, so a test cannot tell
    // these two apart here. The dropdown itself must exist in the markup.
    std::vector<std::string> Names(const char* dropdown) const
    {
        std::vector<std::string> names;
        UIDataSource* source = Find<UIDropdownbox>(dropdown)->GetDataSource();
        if (source == nullptr)
            return names;
        for (UIData* item : source->GetItems()) {
            UIString name;
            item->GetProperty("Name", name);
            names.push_back(Narrow(name) + "/" + std::to_string(item->id));
        }
        return names;
    }
    // Fills the form as the player does: the choices by index and the texts.
    void Fill(int type, int repeat, const char* brief, const char* detailed)
    {
        // Index 0 is the entry that counts as no choice, so real choices start at 1. In the sent
        // record they are numbered from 0: type 1 and repeat 2 go out as bugType 0 and repeat 1.
        Find<UIDropdownbox>("BugReportPane.BugTypeDropdown")->SetSelectedItemIndex(type);
        Find<UIDropdownbox>("BugReportPane.RepeatableDropdown")->SetSelectedItemIndex(repeat);
        Find<UITextbox>("BugReportPane.BriefDescription")->SetLocalText(Wide(brief));
        Find<UITextbox>("BugReportPane.DetailedDescription")->SetLocalText(Wide(detailed));
    }
    // Takes the name without its pane, as the prefix is the same for the boxes of the bug report
    // form.
    void Check(const char* box)
    {
        auto* check = Find<UICheckbox>(std::string("BugReportPane.") + box);
        check->Toggle(true);
    }
    // The item index of the location list with the property value.
    int LocationIndex(const char* property, const char* value) const
    {
        UIDataSource* source = Find<UIDropdownbox>("BugReportPane.OtherLocationDropdown")->GetDataSource();
        // The first match wins. An item that lacks the property is skipped before the comparison,
        // which matters because list entries carry either a zone name or a location name to search
        // by.
        for (size_t i = 0; i < source->GetItems().size(); ++i) {
            std::string found;
            if (source->GetItems()[i]->GetPropertyNarrow(property, found) && found == value)
                return static_cast<int>(i);
        }
        // No match. The callers pass the result straight on as the selected index, so a renamed
        // entry in the markup shows up as a failed submission.
        return -1;
    }

    testkit::CapturingUILog log;
    // Not owned. Null until the HUD has built its windows, and checked in SetUp.
    TestCSNewRequest* request = nullptr;
    TestBugReport* report = nullptr;
};

// Selects by position in the filtered list. Stuck is the third category of the text but index 1 of
// the dropdown, so its sub-categories appear only if Hidden was dropped from both the names and
// the sub-category sources.
TEST_F(HUDFormsTest, CategoriesListTheValidOnesWithTheirOwnSubCategories)
{
    request->categories = Wide(kThreeCategories);
    hud->ShowCSNewRequest();
    EXPECT_EQ(Names("CSNewRequest.Category0"), (std::vector<std::string>{"Harassment/10", "Stuck/30"}));
    EXPECT_EQ(Names("CSNewRequest.Category1"), (std::vector<std::string>{"Chat/11"}));
    Find<UIDropdownbox>("CSNewRequest.Category0")->SetSelectedItemIndex(1);
    // The handler is called directly, so the switch of the second list does not depend on whether
    // setting the index raises an event.
    request->OnDropdownboxSelectionChanged(Find<UIDropdownbox>("CSNewRequest.Category0"));
    EXPECT_EQ(Names("CSNewRequest.Category1"), (std::vector<std::string>{"Terrain/31", "Vehicle/32"}));

    // OK sends the appeal with both ids, closes and tells the chat.
    Find<UIDropdownbox>("CSNewRequest.Category1")->SetSelectedItemIndex(1);
    Find<UITextbox>("CSNewRequest.Body")->SetLocalText(u"Stuck under the bridge");
    // Drops what was noted while the form opened, so that the whole journal can be compared with
    // one line below.
    journal.clear();
    Find<UIButton>("CSNewRequest.OkButton")->Press();
    ASSERT_EQ(request->comm.sent.size(), 1u);
    EXPECT_TRUE(request->comm.sent[0].reliable);
    auto message = sendertest::Unpacked<CSAssistMessage>(request->comm.sent[0].bytes);
    EXPECT_EQ(message->GetRequestType(), 3);
    EXPECT_EQ(message->GetId(), 0);
    EXPECT_EQ(Narrow(message->GetText()), "Stuck under the bridge");
    EXPECT_EQ(message->GetCategory(), 30);
    // Index 1 of the second list is Vehicle with id 32, because the entry without an id between
    // Terrain and Vehicle takes no place in it.
    EXPECT_EQ(message->GetSubCategory(), 32);
    EXPECT_FALSE(request->IsVisible());
    EXPECT_EQ(journal, Journal{"chat Sending your request"});
}

// Two degrees of bad input: single bad entries are left out while the rest loads, whereas a text
// that is refused as a whole must leave both lists empty.
TEST_F(HUDFormsTest, BadCategoryTextsListNothingOrSkipTheirBadEntries)
{
    // A category without a name or a whole id goes with its sub-categories: the lists stay aligned.
    request->categories =
        Wide("<r><csa:category id='1'><csa:subCategory name='a' id='2'/></csa:category>"
             "<csa:category name='x' id='12z'/><csa:category name='y' id='99999999999'/>"
             "<csa:category name='Ok' id=' 7'><csa:subCategory name='b' id='8'/></csa:category>"
             "<csa:category name='n'/></r>");
    hud->ShowCSNewRequest();
    // Of five categories one is left. The others lack a name, end their id in a letter, exceed 32
    // bits or have no id, while the leading space in ' 7' is accepted.
    EXPECT_EQ(Names("CSNewRequest.Category0"), (std::vector<std::string>{"Ok/7"}));
    EXPECT_EQ(Names("CSNewRequest.Category1"), (std::vector<std::string>{"b/8"}));
    // There is one sub-category source per listed category. A source left behind by a dropped one
    // would shift the pairing by index.
    EXPECT_EQ(request->GetSubCategorySourceCount(), 1u);

    std::string deep;
    // Ten thousand nested elements that are never closed, so the parser has to give up on a text
    // that is both deep and malformed.
    for (int i = 0; i < 10000; ++i)
        deep += "<a>";
    std::string large = "<r>";
    // Adds valid entries until the text reaches a million characters. It is well formed, so its
    // size is what gets it refused.
    while (large.size() < 1000000)
        large += "<csa:category name='c' id='1'/>";
    large += "</r>";
    // The first text follows a successful load that listed Ok/7, so the empty lists show that a
    // failed load also clears what an earlier one left.
    for (const std::string& text : {std::string("<r><csa:category"), deep, large, std::string("")}) {
        request->categories = Wide(text);
        EXPECT_FALSE(request->LoadCategories());
        EXPECT_TRUE(Names("CSNewRequest.Category0").empty());
        EXPECT_EQ(request->GetSubCategorySourceCount(), 0u);
    }
    // Without a choice OK sends nothing.
    request->comm.sent.clear();
    Find<UIButton>("CSNewRequest.OkButton")->Press();
    EXPECT_TRUE(request->comm.sent.empty());
}

// Too many entries are no error: parsing succeeds and the surplus is cut. The 300 entries must
// stay above kMaxEntries for this test to show the bound.
TEST_F(HUDFormsTest, CategoryCountsAreBounded)
{
    std::string text = "<r>";
    for (int i = 0; i < 300; ++i)
        text += "<csa:category name='c' id='" + std::to_string(i) + "'/>";
    text += "</r>";
    std::vector<CSCategory> categories;
    ASSERT_TRUE(CSCategoryTree::Parse(Wide(text), categories));
    EXPECT_EQ(categories.size(), CSCategoryTree::kMaxEntries);
}

// Validate reports the first check that fails. The steps share one form and build on each other,
// so each repairs the previous complaint and exposes the next; they cannot be reordered or run
// alone.
TEST_F(HUDFormsTest, ValidationChecksInOrder)
{
    hud->ShowBugReport();
    // An empty expected key stands for a form that passes.
    struct Case {
        const char* expected;
        std::function<void()> step;
    };
    std::string key;
    const std::vector<Case> steps = {
        {"@Bug_Err_InvalidBugType", [] {}},
        {"@Bug_Err_InvalidRepeatableOption", [&] { Fill(1, 0, "", ""); }},
        {"@Bug_Err_LocationNotSpecified", [&] { Fill(1, 1, "", ""); }},
        {"@Bug_Err_InvalidLocationCoordinate",
         [&] {
             // Stays checked for the remaining steps. With a list entry chosen and the coordinate
             // boxes not yet filled, the complaint moves from the missing location to the
             // coordinates.
             Check("OtherLocationCheck");
             Find<UIDropdownbox>("BugReportPane.OtherLocationDropdown")->SetSelectedItemIndex(1);
         }},
        {"@Bug_Err_InvalidBriefDescription",
         [&] {
             for (const char* box : {"OtherLocationX", "OtherLocationY", "OtherLocationZ"})
                 Find<UITextbox>(std::string("BugReportPane.") + box)->SetLocalText(u"5");
             // Spaces and tabs alone count as an empty description, although the box is not empty.
             Fill(1, 1, "  \t ", "");
         }},
        {"@Bug_Err_InvalidDetailedDescription", [&] { Fill(1, 1, "brief", " \n "); }},
        {"", [&] { Fill(1, 1, "brief", "detail"); }},
    };
    for (const Case& c : steps) {
        c.step();
        // Cleared before each call, so the last step also shows that a passing form writes no key.
        key.clear();
        // The result must be true exactly when no key is expected, so a key together with success
        // would fail too.
        EXPECT_EQ(report->Validate(key), std::string(c.expected).empty());
        EXPECT_EQ(key, c.expected);
    }
    // A location from the list without its choice fails before the coordinates.
    Find<UIDropdownbox>("BugReportPane.OtherLocationDropdown")->SetSelectedItemIndex(0);
    key.clear();
    // The texts and the three coordinates are still valid from the last step, so the missing list
    // choice is the one thing left to reject.
    EXPECT_FALSE(report->Validate(key));
    EXPECT_EQ(key, "@Bug_Err_InvalidLocation");
}

// The upper half of the zone value picks the location code and a set upper half gives index 0. A
// plain zone number is sent as the index itself.
TEST_F(HUDFormsTest, TheCurrentLocationIsReportedByTheZoneKind)
{
    struct Case {
        int32_t zone;
        int32_t location;
        int32_t index;
    };
    // Kinds 1, 2 and 3 map to locations 4, 5 and 3. The low number 5 in the last two cases must
    // not leak into the index. Without a kind, 12 gives location 2 with index 12, 15 gives
    // location 1 with index 15, and 4 gives location 0 with index 4.
    for (const Case& c : {Case{1 << 16, 4, 0}, Case{12, 2, 12}, Case{15, 1, 15}, Case{4, 0, 4},
                          Case{(2 << 16) | 5, 5, 0}, Case{(3 << 16) | 5, 3, 0}}) {
        SCOPED_TRACE(c.zone);
        report->comm.sent.clear();
        hud->ShowBugReport();
        // Set after the form has opened, so the expected codes hold only if the zone is read later
        // than that.
        report->zone = c.zone;
        Fill(1, 2, "brief", "detail");
        Check("CurrentLocationCheck");
        ASSERT_TRUE(report->Submit());
        ASSERT_EQ(report->comm.sent.size(), 1u);
        auto message = sendertest::Unpacked<BugReportMessage>(report->comm.sent[0].bytes);
        EXPECT_EQ(message->GetRecord().location, c.location);
        EXPECT_EQ(message->GetRecord().locationIndex, c.index);
        EXPECT_EQ(message->GetRecord().bugType, 0);
        EXPECT_EQ(message->GetRecord().repeat, 1);
        // The position comes from the player here and not from the coordinate boxes, which stay
        // untouched in this test.
        EXPECT_EQ(message->GetRecord().position, (MessageVector{1.0f, 2.0f, 3.0f}));
    }
    // An unknown training kind has no location code: nothing goes out and the form says so.
    report->comm.sent.clear();
    report->zone = 7 << 16;
    Fill(1, 2, "brief", "detail");
    EXPECT_FALSE(report->Submit());
    EXPECT_TRUE(report->comm.sent.empty());
}

TEST_F(HUDFormsTest, PlacesFromTheListAndTheDescriptionsAsTheyGoOut)
{
    hud->ShowBugReport();
    Fill(2, 1, "  brief  ", "detail");
    Check("OtherLocationCheck");
    for (const char* box : {"OtherLocationX", "OtherLocationY", "OtherLocationZ"})
        Find<UITextbox>(std::string("BugReportPane.") + box)->SetLocalText(u"2.5");
    auto* list = Find<UIDropdownbox>("BugReportPane.OtherLocationDropdown");

    // A zone the table does not know: nothing is sent.
    list->SetSelectedItemIndex(LocationIndex("ZoneName", "z2"));
    // Changes the list item itself and not a copy, so "z2" cannot be looked up again afterwards.
    // The later steps use other entries.
    list->GetSelectedData()->SetProperty("ZoneName", u"nowhere");
    EXPECT_FALSE(report->Submit());
    EXPECT_TRUE(report->comm.sent.empty());

    // The sanctuary of the player's empire; the texts trimmed and the brief cut to 128.
    list->SetSelectedItemIndex(LocationIndex("LocationName", "sanctuary"));
    // Longer than the 128 characters that go out. Trimming has to come before cutting: 202
    // characters become 200 and then 128 letters, while cutting first would keep the two spaces
    // and leave 126.
    const std::string brief(200, 'b');
    // Zero lifts the box's own limit. Otherwise the box might shorten the text and hide whether
    // the report does it.
    Find<UITextbox>("BugReportPane.BriefDescription")->SetMaxLength(0);
    Find<UITextbox>("BugReportPane.BriefDescription")->SetLocalText(Wide("  " + brief));
    ASSERT_TRUE(report->Submit());
    ASSERT_EQ(report->comm.sent.size(), 1u);
    auto message = sendertest::Unpacked<BugReportMessage>(report->comm.sent[0].bytes);
    EXPECT_EQ(message->GetRecord().location, 2);
    EXPECT_EQ(message->GetRecord().locationIndex, 11);
    EXPECT_EQ(message->GetRecord().summary, std::u16string(128, u'b'));
    // For a place from the list the typed coordinates are sent, not the player's 1, 2, 3.
    EXPECT_EQ(message->GetRecord().position, (MessageVector{2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(message->GetRecord().versionMinor, 1u);
    EXPECT_EQ(message->GetRecord().versionText, "May  1 2003");

    // A known zone gives its id.
    report->comm.sent.clear();
    list->SetSelectedItemIndex(LocationIndex("ZoneName", "z1"));
    // The same form is sent a second time with its texts and coordinates unchanged, so only the
    // location may differ.
    ASSERT_TRUE(report->Submit());
    message = sendertest::Unpacked<BugReportMessage>(report->comm.sent[0].bytes);
    EXPECT_EQ(message->GetRecord().location, 0);
    EXPECT_EQ(message->GetRecord().locationIndex, 1);
}

} // namespace
} // namespace hudtest
