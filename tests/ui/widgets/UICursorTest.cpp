// Cursors and cursor sets: the picture at tick 0 with device clipping, the table's count and indexed entries.
#include "ui/widgets/UICursor.h"
#include "testkit/ui/BlitRecorder.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIClock.h"
#include "ui/core/UINamespace.h"
#include "ui/widgets/UICursorSet.h"

#include <gtest/gtest.h>

namespace {

// Checks how a cursor draws its picture and how a cursor set keeps, drops and looks up its
// cursors. The helper here builds a picture of two 16 by 16 frames whose source x, 0 or 100, tells
// in the blit transcript which one was drawn. The tests with paths use a namespace as root: a name
// that cannot be resolved yet is kept as text until Link runs. Reference counts show whether a set
// still holds a cursor.
UIImageStyle* TwoFramePicture()
{
    auto* picture = new UIImageStyle;
    for (int32_t x : {0, 100}) {
        auto* frame = new UIImageFrame;
        frame->SetSourceRect({x, 0, x + 16, 16});
        picture->AddChild(frame);
    }
    return picture;
}

// The root holds the cursor's first reference, so a count of 2 later means that a set holds it
// too.
UICursor* NamedCursor(UINamespace& root, const char* name)
{
    auto* cursor = new UICursor;
    cursor->SetName(name);
    root.AddChild(cursor);
    return cursor;
}

} // namespace

TEST(UICursorTest, DrawsTheFirstFrameWithClippingOnAndRestoresTheSwitch)
{
    testkit::FreshUIManager fresh;
    testkit::BlitRecorder canvas;
    UICursor cursor;
    cursor.Render(canvas, {5, 5}); // no picture: nothing
    EXPECT_EQ(cursor.GetSize(), (UIPoint{0, 0}));

    cursor.SetImageStyle(TwoFramePicture());
    UIClock::Instance().Advance(45); // the picture would show its second frame now
    canvas.SetClipEnabled(true);
    cursor.Render(canvas, {92, 92});
    // Source x 0 is the first frame although the clock stands at 45, and the blit keeps its full
    // 16 by 16 size.
    EXPECT_EQ(canvas.BlitTranscript(), (std::vector<std::string>{"- src(0,0) at(92,92) size(16,16)"}));
    EXPECT_TRUE(canvas.IsClipEnabled());
    EXPECT_EQ(cursor.GetSize(), (UIPoint{16, 16}));
    // Any shift made to draw at 92 has been undone, so later drawing is not displaced.
    EXPECT_EQ(canvas.GetState().originX, 0);
}

TEST(UICursorTest, PropertiesResolvePicturesByPath)
{
    UINamespace root;
    // The root is a local object; this reference is kept for the whole test.
    root.Attach(nullptr);
    UICursor* cursor = NamedCursor(root, "Arrow");
    // The property is accepted although no such picture exists yet; the cursor stays without one
    // until Link finds it.
    EXPECT_TRUE(cursor->SetProperty("ImageStyle", u"ArrowPicture"));
    EXPECT_EQ(cursor->GetImageStyle(), nullptr);
    UIImageStyle* picture = TwoFramePicture();
    picture->SetName("ArrowPicture");
    root.AddChild(picture);
    root.Link();
    EXPECT_EQ(cursor->GetImageStyle(), picture);
    UIString value;
    cursor->GetProperty("imagestyle", value);
    // Reading gives the path from the root, not the relative text that was set.
    EXPECT_EQ(value, u"/ArrowPicture");
    EXPECT_TRUE(cursor->SetProperty("HotSpot", u"8,8"));
    cursor->GetProperty("HotSpot", value);
    EXPECT_EQ(value, u"8,8");
    EXPECT_FALSE(cursor->SetProperty("HotSpot", u"centre"));
    // The refused text left the earlier hot spot in place.
    EXPECT_EQ(cursor->GetHotSpot(), (UIPoint{8, 8}));
}

TEST(UICursorSetTest, CountKeepsTheFirstEntriesAndReleasesTheRest)
{
    UINamespace root;
    root.Attach(nullptr);
    UICursor* cursors[3] = {NamedCursor(root, "A"), NamedCursor(root, "B"), NamedCursor(root, "C")};
    auto* set = new UICursorSet;
    root.AddChild(set);
    // The count comes first, because only entries below it are resolved at once.
    ASSERT_TRUE(set->SetProperty("Count", u"3"));
    ASSERT_TRUE(set->SetProperty("0", u"A"));
    ASSERT_TRUE(set->SetProperty("1", u"B"));
    ASSERT_TRUE(set->SetProperty("2", u"C"));
    EXPECT_EQ(set->GetCursor(2), cursors[2]);
    // One reference is the root's and one the set's.
    EXPECT_EQ(cursors[2]->GetReferenceCount(), 2);

    ASSERT_TRUE(set->SetProperty("Count", u"2"));
    EXPECT_EQ(set->GetCursor(1), cursors[1]);
    EXPECT_EQ(set->GetCursor(2), nullptr);
    // Shrinking to 2 drops entry 2 and its reference, which leaves the root's.
    EXPECT_EQ(cursors[2]->GetReferenceCount(), 1);
    ASSERT_TRUE(set->SetProperty("Count", u"0"));
    EXPECT_EQ(cursors[0]->GetReferenceCount(), 1);
    EXPECT_EQ(set->GetCursor(0), nullptr);

    // Negative and unparsable counts are refused; very large ones are cut to the cap.
    EXPECT_FALSE(set->SetProperty("Count", u"-1"));
    EXPECT_FALSE(set->SetProperty("Count", u"many"));
    EXPECT_TRUE(set->SetProperty("Count", u"1000000000"));
    // An oversized count still succeeds; the table just stops at the cap, which reads back as 64.
    EXPECT_EQ(set->GetCount(), UICursorSet::MaxCount);
    UIString value;
    set->GetProperty("count", value);
    EXPECT_EQ(value, u"64");
}

TEST(UICursorSetTest, EntriesBeyondTheCountWaitForLink)
{
    UINamespace root;
    root.Attach(nullptr);
    UICursor* arrow = NamedCursor(root, "Arrow");
    auto* set = new UICursorSet;
    root.AddChild(set);
    // Three entries are 0 to 2, so index 5 below is out of range and its path is only remembered.
    set->SetCount(3);
    EXPECT_TRUE(set->SetProperty("5", u"Arrow"));
    EXPECT_EQ(set->GetCursor(5), nullptr);
    EXPECT_TRUE(set->SetProperty("99999999999", u"Arrow")); // beyond any table: text only
    // The table must be long enough before Link, which then has a place for the remembered entry
    // 5.
    set->SetCount(6);
    set->Link();
    EXPECT_EQ(set->GetCursor(5), arrow);
    UIString value;
    set->GetProperty("5", value);
    EXPECT_EQ(value, u"/Arrow");

    // The leading number names the entry; an unresolved path leaves it; the empty text clears it.
    EXPECT_TRUE(set->SetProperty("5th", u"Nowhere"));
    EXPECT_EQ(set->GetCursor(5), arrow);
    EXPECT_TRUE(set->SetProperty("5", u""));
    EXPECT_EQ(set->GetCursor(5), nullptr);
    // A cleared entry reports no value at all instead of an empty one.
    EXPECT_FALSE(set->GetProperty("5", value));

    UIPropertyNameSet names;
    set->GetPropertyNames(names);
    EXPECT_EQ(names.count("Count"), 1u);
    // The entry that never fitted is still listed by the text of its name.
    EXPECT_EQ(names.count("99999999999"), 1u);
}
