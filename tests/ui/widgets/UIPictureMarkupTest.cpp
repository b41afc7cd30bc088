// Pictures, frames, cursors and their tables written in markup: nesting, and references to objects defined
// further down the file.
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UILoader.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UICursorSet.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIRectangleStyle.h"

#include <gtest/gtest.h>

// Loads one markup buffer and checks the object tree it yields. The frame, the cursor set and the
// cursor name objects that are defined further down, so their references can be resolved only
// after those objects exist. The test walks down from the page by child name and compares
// pointers, which proves that a reference leads to the very object in the tree.
TEST(UIPictureMarkup, LoadsNestedPicturesAndResolvesLaterReferences)
{
    testkit::FreshUIManager fresh;
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(loader.LoadFromBuffer("<Page name='Root'><Namespace name='Looks'>"
                                      "  <RectangleStyle name='Frame' Center='Fill' CenterStretchH='true'/>"
                                      "  <CursorSet name='Pointers' Count='2' 1='Arrow'/>"
                                      "  <Cursor name='Arrow' ImageStyle='Fill' HotSpot='1,1'/>"
                                      "  <ImageStyle name='Fill' Playtime='2'>"
                                      "    <ImageFrame Duration='3'>"
                                      "      <ImageFragment SourceRect='0,0,4,4' Offset='2,0'/>"
                                      "    </ImageFrame>"
                                      "  </ImageStyle>"
                                      "</Namespace>"
                                      "<Image name='Picture' Style='Looks.Fill' Stretch='false'/></Page>",
                                      tops, false));
    // The page is the sole top object; the namespace and the picture hang below it.
    ASSERT_EQ(tops.size(), 1u);
    auto* looks = tops[0]->GetChild("Looks");
    ASSERT_NE(looks, nullptr);
    auto* fill = looks->GetChild("Fill");
    ASSERT_NE(fill, nullptr);
    // The type is checked before the cast, because GetChild returns a base pointer.
    ASSERT_TRUE(fill->IsA(UITypeImageStyle));
    // The fragment's offset of 2,0 does not widen the size to 6.
    EXPECT_EQ(static_cast<UIImageStyle*>(fill)->GetSize(), (UIPoint{4, 4})); // the frame covers its fragment

    auto* frame = static_cast<UIRectangleStyle*>(looks->GetChild("Frame"));
    EXPECT_EQ(frame->GetPart(UIRectangleStyle::Center), fill);
    EXPECT_TRUE(frame->GetStretch(UIRectangleStyle::FlagCenterH));
    auto* arrow = static_cast<UICursor*>(looks->GetChild("Arrow"));
    EXPECT_EQ(arrow->GetImageStyle(), fill);
    // Of the two slots the markup fills just slot 1.
    EXPECT_EQ(static_cast<UICursorSet*>(looks->GetChild("Pointers"))->GetCursor(1), arrow);
    auto* picture = tops[0]->GetChild("Picture");
    ASSERT_TRUE(picture != nullptr && picture->IsA(UITypeImage));
    EXPECT_EQ(static_cast<UIImage*>(picture)->GetStyle(), fill);
    // Comes last, since the pointers above lead into the tree that tops holds.
    UILoader::ReleaseUnreferenced(tops);
}
