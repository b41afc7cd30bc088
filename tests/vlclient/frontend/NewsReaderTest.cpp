// The news reader over UTF-16LE files from the tests' own writer: dates, skipped items, 8-bit files, and
// the world list page's news panes filled from the shipped markup.
#include "vlclient/frontend/NewsReader.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/widgets/UIListbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// UTF-16LE bytes of 8-bit text.
std::string Utf16(const std::string& text)
{
    // The low byte comes first and the high byte is zero, so "A" becomes 41 00. This holds for
    // characters that fit in one byte.
    std::string bytes;
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

std::string Item(const std::string& title, const std::string& date, const std::string& body)
{
    // The text goes in unescaped and all three fields are present. Tests that need an incomplete
    // item write its tags by hand.
    return "<item><title>" + title + "</title><mm-dd-yy>" + date + "</mm-dd-yy><body>" + body +
           "</body></item>\n";
}

// Pins the time zone and the date format for the test's life.
class PinnedTime {
public:
    PinnedTime()
    {
        // All three values are saved before the first one is changed, so the destructor can bring
        // back the environment as it was.
        Save("TZ", m_tz);
        Save("LC_TIME", m_lcTime);
        Save("LC_ALL", m_lcAll);
        // With UTC, local midnight is a fixed count of seconds, and the tests can compare exact
        // numbers.
        setenv("TZ", "UTC", 1);
        setenv("LC_TIME", "C", 1);
        // LC_ALL takes precedence over LC_TIME, so it has to be removed for the "C" setting to
        // count.
        unsetenv("LC_ALL");
        // The C library keeps its own copy of the zone, and tzset makes it read TZ again. The
        // destructor needs the same call after restoring.
        tzset();
    }
    ~PinnedTime()
    {
        Restore("TZ", m_tz);
        Restore("LC_TIME", m_lcTime);
        Restore("LC_ALL", m_lcAll);
        tzset();
    }

private:
    struct Saved {
        // Keeps a variable that was not set apart from one set to an empty string, because the
        // first must be removed again and the second written back.
        bool set = false;
        std::string value;
    };
    static void Save(const char* name, Saved& saved)
    {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        // The text is copied, since a later setenv may invalidate the pointer that getenv
        // returned.
        saved.value = value != nullptr ? value : "";
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved m_tz, m_lcTime, m_lcAll;
};

class NewsReaderTest : public ::testing::Test {
protected:
    // The source is held from here until the destructor's Detach, and no test deletes it. The cast
    // gives the null owner its type for the call.
    NewsReaderTest() { source->Attach(static_cast<UIBaseObject*>(nullptr)); }
    ~NewsReaderTest() override { source->Detach(static_cast<UIBaseObject*>(nullptr)); }

    std::vector<std::string> Column(const char* property) const
    {
        std::vector<std::string> values;
        for (const UIData* row : source->GetItems()) {
            // A fresh string for every row keeps one row's value from carrying over into the next.
            std::string value;
            row->GetPropertyNarrow(property, value);
            values.push_back(value);
        }
        return values;
    }

    // Declared before the source, so the time zone is fixed before the source is made and restored
    // after the destructor body has detached it.
    PinnedTime pinned;
    UIDataSource* source = new UIDataSource;
};

// Out-of-range parts roll over as in the calendar: month 13 of 2003 becomes January 2004, shown as
// 01/01/04. Single digits are accepted, so 1-2-3 reads as 2 January 2003. The numeric column holds
// the seconds since 1970 at that midnight.
TEST_F(NewsReaderTest, DatesAreLocalMidnightsNormalisedByTheCalendar)
{
    struct Case {
        const char* text;
        const char* shown;
        const char* numeric;
    };
    const Case cases[] = {{"12-25-03", "12/25/03", "1072310400"},
                          {"13-01-03", "01/01/04", "1072915200"},
                          {"1-2-3", "01/02/03", "1041465600"}};
    for (const Case& c : cases) {
        // Loading replaces the rows, so the count stays at 1 through all the cases.
        NewsReader::LoadBytes(*source, Utf16(Item("T", c.text, "B")));
        ASSERT_EQ(source->GetChildCount(), 1) << c.text;
        EXPECT_EQ(Column("date")[0], c.shown) << c.text;
        EXPECT_EQ(Column("dateNumeric")[0], c.numeric) << c.text;
    }
}

TEST_F(NewsReaderTest, IncompleteItemsAreSkippedAndTheRestKeepTheFileOrder)
{
    // After the byte order mark come a complete item, one without a body, one whose month is no
    // number, a second complete one with the same title, and one that is not closed. The last item
    // is appended outside Utf16, so its 8-bit bytes pair up into units that spell no tag. Two rows
    // remain, and the equal titles are not merged.
    const std::string file =
        "\xFF\xFE" +
        Utf16(Item("First", "01-05-04", "One") +
              "<item><title>No body</title><mm-dd-yy>01-06-04</mm-dd-yy></item>" +
              Item("Bad date", "xx-06-04", "Two") + Item("First", "01-07-04", "Three") +
              "<item><title>Open</title><mm-dd-yy>01-08-04</mm-dd-yy><body>Four</body>") +
        Item("After the end", "01-09-04", "Five");
    NewsReader::LoadBytes(*source, file);
    EXPECT_EQ(Column("Name"), (std::vector<std::string>{"First", "First"}));
    EXPECT_EQ(Column("body"), (std::vector<std::string>{"One", "Three"}));

    // A 0 unit ends the text; a second load replaces the rows.
    NewsReader::LoadBytes(*source, Utf16(Item("Kept", "02-01-04", "K")) + std::string(2, '\0') +
                                       Utf16(Item("Lost", "02-02-04", "L")));
    EXPECT_EQ(Column("Name"), std::vector<std::string>{"Kept"});
}

TEST_F(NewsReaderTest, AnEightBitFileGivesNoItems)
{
    // Read as 16-bit units, two neighbouring letters merge into one character, so no tag is
    // recognised.
    NewsReader::LoadBytes(*source, Item("T", "12-25-03", "B"));
    EXPECT_EQ(source->GetChildCount(), 0);
    NewsReader::LoadBytes(*source, Utf16(Item("T", "12-25-03", "B")) + "x");
    EXPECT_EQ(source->GetChildCount(), 1) << "an odd last byte is ignored";
}

// The panes need the whole front end, so this fixture builds on the harness and the test pins the
// time for itself.
class NewsPanesTest : public testkit::FrontEndHarness {};

TEST_F(NewsPanesTest, TheWorldListPageShowsTheFirstItemAndTheArchiveChoosesAnother)
{
    PinnedTime pinned;
    // The test engine's folder is the working directory.
    std::ofstream(NewsReader::kFileName, std::ios::binary)
        << Utf16(Item("Patch notes", "12-25-03", "@Next") + Item("Server move", "01-02-04", "Moved"));
    // The stream above is a temporary that closes at the end of its statement, so the file is
    // complete on disk before it is read.
    Start();
    NewsReader reader;
    reader.Load();
    ASSERT_NE(reader.GetDataSource(), nullptr);
    ASSERT_EQ(reader.GetDataSource()->GetChildCount(), 2);
    ui->FindPopup("SelectServer");
    Frame();
    std::string text;
    ui->GetRootPage()->GetPropertyNarrow("SelectServer.NewsPage.NewsText.LocalText", text);
    EXPECT_EQ(text, "Next") << "the body's keys are localised";
    ui->GetRootPage()->GetPropertyNarrow("SelectServer.NewsPage.NewsDate.LocalText", text);
    EXPECT_EQ(text, "12/25/03");
    ui->GetRootPage()->GetPropertyNarrow("SelectServer.NewsPage.NewsTopicHeading.LocalText", text);
    EXPECT_EQ(text, "Patch notes");

    ASSERT_TRUE(Click("SelectServer.NewsPage.NewsArchive"));
    EXPECT_TRUE(Widget("SelectServer.ArchivePage")->IsVisible());
    // Indexes start at 0, so 1 picks the second item in file order, and the heading must change
    // with the selection.
    static_cast<UIListbox*>(Widget("SelectServer.ArchivePage.NewsSelection"))->SetSelectedIndex(1);
    ui->GetRootPage()->GetPropertyNarrow("SelectServer.NewsPage.NewsTopicHeading.LocalText", text);
    EXPECT_EQ(text, "Server move");

    // The archive closes by its button, and by a double-click on an item.
    ASSERT_TRUE(Click("SelectServer.ArchivePage.NewsArchive"));
    EXPECT_FALSE(Widget("SelectServer.ArchivePage")->IsVisible());
    ASSERT_TRUE(Click("SelectServer.NewsPage.NewsArchive"));
    ASSERT_TRUE(Widget("SelectServer.ArchivePage")->IsVisible());
    ASSERT_TRUE(SendAt(UIMessageLeftDoubleClick, "SelectServer.ArchivePage.NewsSelection", 20, 10));
    EXPECT_FALSE(Widget("SelectServer.ArchivePage")->IsVisible());
}

} // namespace
