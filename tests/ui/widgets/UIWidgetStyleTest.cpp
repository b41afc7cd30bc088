// Widget styles: the state rectangle style properties with late resolution, and the style's set as the
// fallback of a widget's background.
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

using testkit::FakeWidgetStyle;
using testkit::RecordingRectangleStyle;

namespace {

// Checks how a widget style finds the rectangle styles named in its properties, and how a widget
// falls back on them when drawing its background. The fixture puts the style under a namespace,
// and AddFrame adds named frames beside it, so that a bare name resolves. Whether a frame exists
// before the property is set decides if it is found at once or only at Link. Reference counts show
// who still holds a frame, and recorded renders show which one was drawn.
class UIWidgetStyleTest : public ::testing::Test {
protected:
    UIWidgetStyleTest()
    {
        root.Attach(nullptr);
        style->SetName("ButtonLook");
        root.AddChild(style);
    }

    // The caller gets the frame to inspect, while the root holds a reference: a frame that nothing
    // else uses has a count of 1.
    RecordingRectangleStyle* AddFrame(const char* name)
    {
        auto* frame = new RecordingRectangleStyle;
        frame->SetName(name);
        root.AddChild(frame);
        return frame;
    }

    testkit::FreshUIManager fresh;
    UINamespace root;
    FakeWidgetStyle* style = new FakeWidgetStyle;
};

} // namespace

TEST_F(UIWidgetStyleTest, StateStylesResolveByPathReadBackAndClear)
{
    RecordingRectangleStyle* hover = AddFrame("Hover");
    // The lower-case name reaches the same property as the mixed-case one read below.
    EXPECT_TRUE(style->SetProperty("rstylemouseover", u"Hover"));
    EXPECT_EQ(style->GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::MouseOver), hover);
    // One reference from the root and one from the style's state set.
    EXPECT_EQ(hover->GetReferenceCount(), 2);
    UIString value;
    EXPECT_TRUE(style->GetProperty("RStyleMouseOver", value));
    EXPECT_EQ(value, u"/Hover");
    // The path is handled by the state property and not stored a second time as a free text.
    EXPECT_FALSE(style->HasDynamicProperty("RStyleMouseOver"));

    EXPECT_TRUE(style->SetProperty("RStyleMouseOver", u""));
    EXPECT_EQ(style->GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::MouseOver), nullptr);
    // Clearing gives up the style's reference, so only the root's remains, and the property then
    // reads as absent.
    EXPECT_EQ(hover->GetReferenceCount(), 1);
    EXPECT_FALSE(style->GetProperty("RStyleMouseOver", value));

    // Other stored texts are the fallbacks widgets read by name, advertised or not.
    EXPECT_TRUE(style->SetProperty("OnPress", u"beep"));
    EXPECT_TRUE(style->GetProperty("onpress", value));
    EXPECT_EQ(value, u"beep");
    UIPropertyNameSet names;
    style->GetPropertyNames(names);
    for (const char* name :
         {"Name", "ShowSound", "HideSound", "OnShowEffector", "OnHideEffector", "OnEnableEffector",
          "OnDisableEffector", "RStyleDefault", "RStyleDisabledActivated", "OnPress"})
        EXPECT_EQ(names.count(name), 1u) << name;
    // The ten names above are only part of the set; the exact total also notices a name that was
    // added or lost elsewhere.
    EXPECT_EQ(names.size(), 16u);
}

TEST_F(UIWidgetStyleTest, AForwardReferenceResolvesAtLinkAndClonesCopyThePath)
{
    // No such frame exists yet, but the write succeeds and the path is kept for Link.
    EXPECT_TRUE(style->SetProperty("RStyleDefault", u"Later"));
    EXPECT_EQ(style->GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::Default), nullptr);
    RecordingRectangleStyle* later = AddFrame("Later");
    style->Link();
    EXPECT_EQ(style->GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::Default), later);

    // A rectangle style path naming an object of another type is kept as text too.
    auto* notAFrame = new FakeWidgetStyle;
    notAFrame->SetName("Other");
    root.AddChild(notAFrame);
    EXPECT_TRUE(style->SetProperty("RStyleSelected", u"Other"));
    EXPECT_EQ(style->GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::Selected), nullptr);

    UIBaseObject* copy = style->Clone();
    ASSERT_NE(copy, nullptr);
    // The copy must be under the root before it is linked, or its relative path would have nothing
    // to start from.
    root.AddChild(copy);
    copy->Link();
    EXPECT_EQ(static_cast<FakeWidgetStyle*>(copy)->GetStateRectangleStyles().GetStyle(
                  UIStateRectangleStyles::Default),
              later);
    root.RemoveChild(copy);
    // The root and the original style remain as holders; the copy gave up its reference when it
    // was removed.
    EXPECT_EQ(later->GetReferenceCount(), 2);

    // Clearing drops the kept path too: Link does not bring the style back.
    EXPECT_TRUE(style->SetProperty("RStyleDefault", u""));
    style->Link();
    EXPECT_EQ(style->GetStateRectangleStyles().GetStyle(UIStateRectangleStyles::Default), nullptr);
}

TEST_F(UIWidgetStyleTest, AWidgetsOwnSetIsSearchedWholeBeforeItsStyles)
{
    RecordingRectangleStyle* styleHover = AddFrame("StyleHover");
    RecordingRectangleStyle* ownDefault = AddFrame("OwnDefault");
    style->SetProperty("RStyleMouseOver", u"StyleHover");

    testkit::TestWidget button;
    button.style = style;
    button.SetSize({20, 10});
    button.SetBackgroundOpacity(1.0f);
    testkit::RecordingCanvas canvas;
    // The style's set is passed as the fallback, next to the button's own set that
    // RenderBackground searches first.
    auto draw = [&] { button.RenderBackground(canvas, &button.GetWidgetStyle()->GetStateRectangleStyles()); };

    // Without hover neither set has a fitting entry, as the style only fills MouseOver, so nothing
    // is drawn.
    draw();
    EXPECT_TRUE(styleHover->renders.empty());
    button.SetFlag(UIWidget::FlagHover, true);
    draw();
    EXPECT_EQ(styleHover->renders.size(), 1u);

    // The button is still hovered here. Its own set has no MouseOver, but its Default is taken
    // before the style's MouseOver is considered.
    button.GetStateRectangleStyles().SetStyle(UIStateRectangleStyles::Default, ownDefault);
    draw();
    button.SetFlag(UIWidget::FlagHover, false);
    draw();
    EXPECT_EQ(styleHover->renders.size(), 1u);
    // One drawing with hover and one without, both from the button's own Default.
    EXPECT_EQ(ownDefault->renders.size(), 2u);
    // Gives the frame back before the button on the stack is destroyed.
    button.GetStateRectangleStyles().SetStyle(UIStateRectangleStyles::Default, nullptr);
}
