// The three crosshairs on a page of pieces built in code: binding, the cone radius and corner offset, the
// placement of every piece, the flash disk, and the fixed markers of the placement and the kit crosshairs.
#include "vlclient/hud/Crosshair.h"

#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Weapon.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIEllipse.h"
#include "vlclient/hud/AceCrosshair.h"
#include "vlclient/hud/REKCrosshair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using testkit::TestWidget;

// About 57.29578, the inverse of the radians in one degree. The weapon takes its cone in degrees,
// while the tests reason in radians as a share of the screen height.
constexpr float kDegreesPerRadian = 1.0f / 0.017453292f;

// A 800 x 600 root holding the crosshair page with a reticle and every other piece, each of a known size.
class CrosshairPage {
public:
    // The flags open the two fallbacks. Without an ellipse the COF piece is a plain widget that
    // cannot serve as a flash disk, and without a reticle the centre has to come from the page
    // itself.
    explicit CrosshairPage(bool ellipseCOF = true, bool withReticle = true)
    {
        root.SetName("root");
        root.SetSize({800, 600});
        page = new UIPage;
        page->SetName("DefaultCrosshair");
        page->SetSize({202, 114});
        root.AddChild(page);
        // Walking the crosshair's own name table keeps the fixture in step with it: a piece added
        // there turns up on this page too.
        for (int i = 0; i < Crosshair::kPieceCount; ++i) {
            const std::string name = Crosshair::kPieceNames[i];
            if (name == "Reticle" && !withReticle)
                continue;
            UIWidget* piece = nullptr;
            if (name == "COF" && ellipseCOF)
                piece = new UIEllipse;
            else
                piece = new TestWidget;
            piece->SetName(name);
            piece->SetSize(name == "Reticle" ? UIPoint{16, 16} : UIPoint{6, 4});
            // The reticle alone is given a place, since binding reads the centre from it. The
            // other pieces get theirs from Layout.
            if (name == "Reticle")
                piece->SetLocation(100, 100);
            page->AddChild(piece);
            pieces[name] = piece;
        }
    }
    // at() throws on a name that was skipped or erased, where the map's own operator[] would
    // insert a null pointer and hand that back.
    UIWidget* operator[](const std::string& name) { return pieces.at(name); }

    UIPage root;
    UIPage* page = nullptr;
    std::map<std::string, UIWidget*> pieces;
};

// A weapon whose cone of fire gives the radius on a 600-high screen with a field of view of 1.
class ConeWeapon {
public:
    // Members are built in declaration order, so properties must stay declared above weapon, which
    // is given its address here.
    explicit ConeWeapon(float radius) : weapon(&properties, 1)
    {
        // Runs the radius backwards into a cone: 42.43 pixels of 600 is 0.0707 radians, or about
        // 4.05 degrees. The 600 has to match the height of the fixture's root.
        weapon.SetConeOfFire(radius / 600.0f * kDegreesPerRadian);
    }
    WeaponProperties properties;
    Weapon weapon;
};

} // namespace

TEST(Crosshair, BindingFindsCentreRestingPlaceAndColours)
{
    CrosshairPage fixture;
    // Set ahead of Attach, because binding is when the page's colours are read.
    fixture.page->SetProperty("friendlycolor", u"#102030");
    fixture.page->SetProperty("rangecolor", u"#00FFFF");
    Crosshair crosshair;
    EXPECT_EQ(std::string(crosshair.GetName().Text()), "null");
    // Attach also centres the page in its root: (800 - 202) / 2 = 299 across and (600 - 114) / 2 =
    // 243 down.
    crosshair.Attach(fixture.page);

    EXPECT_TRUE(crosshair.IsAttached());
    EXPECT_EQ(crosshair.GetName(), InternedName("DefaultCrosshair"));
    // A 16 x 16 reticle at (100, 100): (108, 108) made odd.
    EXPECT_EQ(crosshair.GetCentre(), (UIPoint{109, 109}));
    // Centred in the 800 x 600 root.
    EXPECT_EQ(fixture.page->GetLocation(), (UIPoint{299, 243}));
    // The page names neither a default nor an enemy colour, so these two show the fallbacks, white
    // and red.
    EXPECT_EQ(crosshair.GetDefaultColor(), UIColor::white);
    EXPECT_EQ(crosshair.GetFriendlyColor(), (UIColor{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(crosshair.GetEnemyColor(), UIColor::red);
    EXPECT_EQ(crosshair.GetRangeColor(), UIColor::cyan);

    // Without a reticle the page's middle is the centre.
    CrosshairPage bare(true, false);
    Crosshair other;
    other.Attach(bare.page);
    // Half of 202 x 114 is (101, 57). Both are odd already, so nothing is added.
    EXPECT_EQ(other.GetCentre(), (UIPoint{101, 57}));

    crosshair.Detach();
    EXPECT_FALSE(crosshair.IsAttached());
    EXPECT_EQ(crosshair.GetPiece(Crosshair::kReticle), nullptr);
}

TEST(Crosshair, ConeRadiusAndCornerOffset)
{
    struct Case {
        float radius;      // asked for through the weapon's cone
        float fieldOfView; // of the view
        float expectedRadius;
        // For the wide cones this is the radius over the square root of 2, rounded to nearest: 41
        // gives 28.99 and so 29, 100 gives 70.71 and so 71. At the smallest radius 3 is expected.
        int32_t expectedCorner;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 3.33f, 3},      // a cone of 0 hugs the reticle
        {2.0f, 1.0f, 3.33f, 3},      // below the smallest radius
        {42.43f, 1.0f, 42.43f, 30},  // the first offset that shows corners
        {41.0f, 1.0f, 41.0f, 29},    // one short
        {21.215f, 0.5f, 42.43f, 30}, // zoom x 2 doubles the radius
        {100.0f, 1.0f, 100.0f, 71},
    };
    for (const Case& c : cases) {
        // A new page and crosshair for each case, so that no radius or field of view carries over
        // from the one before.
        CrosshairPage fixture;
        Crosshair crosshair;
        crosshair.Attach(fixture.page);
        crosshair.SetFieldOfView(c.fieldOfView);
        ConeWeapon weapon(c.radius);
        crosshair.Update(&weapon.weapon, 1.0f, 2.0f, 0.0f, 0.0f);
        // The radius has been through degrees and back in floats, hence the tolerance. The corner
        // offset is a whole number and must match exactly.
        EXPECT_NEAR(crosshair.GetRadius(), c.expectedRadius, 0.01f) << c.radius;
        EXPECT_EQ(crosshair.GetCornerOffset(), c.expectedCorner) << c.radius;
    }
}

TEST(Crosshair, LayoutPlacesEdgesAndCorners)
{
    CrosshairPage fixture;
    Crosshair crosshair;
    crosshair.Attach(fixture.page);
    ConeWeapon narrow(0.0f);
    crosshair.Update(&narrow.weapon, 0, 0, 0, 0);
    // Left and top pieces end at the radius, so their own size comes off as well: 109 - 3.33 - 6 =
    // 99.67 rounds to 100, and 109 - 3.33 - 4 = 101.67 to 102. Right and bottom pieces start at
    // it: 112.33 gives 112. Across the other axis a piece is centred, 109 - 4 / 2 = 107.
    crosshair.Layout();
    // Centre (109, 109), radius 3.33, pieces of 6 x 4: the edges hug the reticle, the corners are hidden.
    const std::map<std::string, UIPoint> hugging = {
        {"COF_Left", {100, 107}},       {"COF_Fade_Left", {100, 107}},  {"COF_Right", {112, 107}},
        {"COF_Fade_Right", {112, 107}}, {"COF_Top", {106, 102}},        {"COF_Fade_Top", {106, 102}},
        {"COF_Bottom", {106, 112}},     {"COF_Fade_Bottom", {106, 112}}};
    for (const auto& [name, location] : hugging) {
        EXPECT_EQ(fixture[name]->GetLocation(), location) << name;
        EXPECT_TRUE(fixture[name]->IsVisible()) << name;
    }
    for (const char* corner : {"COF_TopLeft", "COF_Fade_BottomRight"})
        EXPECT_FALSE(fixture[corner]->IsVisible()) << corner;
    EXPECT_EQ(fixture["Reticle"]->GetLocation(), (UIPoint{100, 100}));

    // Radius 42.43, corner offset 30.
    ConeWeapon wide(42.43f);
    crosshair.Update(&wide.weapon, 0, 0, 0, 0);
    // The same crosshair is laid out again, so the corners hidden above must be brought back. The
    // top left one ends at the offset: 109 - 30 - 6 = 73 and 109 - 30 - 4 = 75. The right ones
    // start at 109 + 30 = 139, and the bottom ones at 140.
    crosshair.Layout();
    const std::map<std::string, UIPoint> wideOpen = {
        {"COF_Left", {61, 107}},         {"COF_Right", {151, 107}},
        {"COF_Top", {106, 63}},          {"COF_Bottom", {106, 151}},
        {"COF_TopLeft", {73, 75}},       {"COF_Fade_TopLeft", {73, 75}},
        {"COF_TopRight", {139, 75}},     {"COF_BottomLeft", {73, 140}},
        {"COF_BottomRight", {139, 140}}, {"COF_Fade_BottomRight", {139, 140}}};
    for (const auto& [name, location] : wideOpen) {
        EXPECT_EQ(fixture[name]->GetLocation(), location) << name;
        EXPECT_TRUE(fixture[name]->IsVisible()) << name;
    }
}

TEST(Crosshair, MountedOffsetMovesThePageAndRecentreBringsItBack)
{
    CrosshairPage fixture;
    Crosshair crosshair;
    crosshair.Attach(fixture.page);
    ConeWeapon weapon(10.0f);
    // The last two arguments shift the page from its centred place (299, 243): 309.5 rounds to 310
    // and 239.6 to 240.
    crosshair.Update(&weapon.weapon, 0, 0, 10.5f, -3.4f);
    EXPECT_EQ(fixture.page->GetLocation(), (UIPoint{310, 240}));
    // Nothing without a weapon or a page.
    crosshair.Update(nullptr, 0, 0, 50, 50);
    EXPECT_EQ(fixture.page->GetLocation(), (UIPoint{310, 240}));

    fixture.root.SetSize({1024, 768});
    // The offset is dropped and the new root size used: (1024 - 202) / 2 = 411 and (768 - 114) / 2
    // = 327.
    crosshair.Recentre();
    EXPECT_EQ(fixture.page->GetLocation(), (UIPoint{411, 327}));

    crosshair.Hide();
    EXPECT_FALSE(fixture.page->IsVisible());
    crosshair.Show();
    EXPECT_TRUE(fixture.page->IsVisible());
}

TEST(Crosshair, FlashDisk)
{
    CrosshairPage fixture;
    Crosshair crosshair;
    crosshair.Attach(fixture.page);
    // The cast holds only because the default fixture builds COF as a UIEllipse.
    auto* disk = static_cast<UIEllipse*>(fixture["COF"]);
    ASSERT_EQ(crosshair.GetCOFEllipse(), disk);
    ConeWeapon weapon(42.43f);
    crosshair.Update(&weapon.weapon, 0, 0, 0, 0);

    crosshair.Layout();
    EXPECT_FALSE(disk->IsVisible());

    const UIColor flash{200, 100, 50, 255};
    crosshair.SetFlashColor(flash);
    // The disk takes its size from the corner offset, 30 at this radius: 60 across, starting at
    // 109 - 30 = 79. The thickness equals the full size.
    crosshair.Layout();
    EXPECT_TRUE(disk->IsVisible());
    EXPECT_EQ(disk->GetSize(), (UIPoint{60, 60}));
    EXPECT_EQ(disk->GetLocation(), (UIPoint{79, 79}));
    EXPECT_EQ(disk->GetColor(), flash);
    EXPECT_FLOAT_EQ(disk->GetOpacity(), 0.35f);
    UIString value;
    disk->GetProperty("Thickness", value);
    EXPECT_EQ(value, u"60.000");
    disk->GetProperty("InnerRadiusOpacity", value);
    EXPECT_EQ(value, u"0.000");

    crosshair.ClearFlash();
    EXPECT_FALSE(crosshair.IsFlashActive());
    crosshair.Layout();
    EXPECT_FALSE(disk->IsVisible());

    // Binding while a flash is on ends it and takes the default colour.
    crosshair.SetFlashColor(flash);
    fixture.page->SetProperty("defaultcolor", u"#808080");
    crosshair.Attach(fixture.page);
    EXPECT_FALSE(crosshair.IsFlashActive());
    EXPECT_EQ(crosshair.GetFlashColor(), (UIColor{128, 128, 128, 255}));
}

TEST(Crosshair, ColourGoesToEveryPiece)
{
    CrosshairPage fixture;
    Crosshair crosshair;
    crosshair.Attach(fixture.page);
    crosshair.SetColor(UIColor::yellow);
    for (auto& [name, piece] : fixture.pieces)
        EXPECT_EQ(piece->GetColor(), UIColor::yellow) << name;
}

TEST(Crosshair, AFlashPieceThatIsNoEllipseIsLeftAloneByTheConeButPlacedByTheMarkers)
{
    CrosshairPage fixture(false, false);
    Crosshair cone;
    cone.Attach(fixture.page);
    EXPECT_EQ(cone.GetCOFEllipse(), nullptr);
    // Hidden by hand, so that a Layout that wrongly showed the piece would be noticed.
    fixture["COF"]->SetVisible(false);
    cone.SetFlashColor(UIColor::red);
    cone.Layout();
    EXPECT_FALSE(fixture["COF"]->IsVisible());
    EXPECT_EQ(fixture["COF"]->GetSize(), (UIPoint{6, 4}));

    // Centre (101, 57): halves go to the even neighbour.
    AceCrosshair ace;
    // The same page passes from one crosshair to the next, so each Layout has to override what the
    // last one left on the pieces.
    ace.Attach(fixture.page);
    ace.Layout();
    EXPECT_TRUE(fixture["COF"]->IsVisible());
    EXPECT_EQ(fixture["COF"]->GetLocation(), (UIPoint{82, 38}));
    EXPECT_EQ(fixture["COF"]->GetSize(), (UIPoint{19, 19}));
    EXPECT_FALSE(fixture["COF_Left"]->IsVisible());
    EXPECT_EQ(fixture["COF_Left"]->GetColor(), UIColor::red);
    // The marker turns green only at the next Layout.
    ace.SetPlacementValid(true);
    ace.Layout();
    EXPECT_EQ(fixture["COF"]->GetColor(), UIColor::green);

    REKCrosshair kit;
    kit.Attach(fixture.page);
    // Unlike the placement marker, the kit's marker keeps the colour it is given.
    kit.SetColor(UIColor::cyan);
    kit.Layout();
    EXPECT_EQ(fixture["COF"]->GetLocation(), (UIPoint{98, 54}));
    EXPECT_EQ(fixture["COF"]->GetSize(), (UIPoint{2, 2}));
    EXPECT_EQ(fixture["COF"]->GetColor(), UIColor::cyan);
    EXPECT_FALSE(fixture["COF_Top"]->IsVisible());

    // Unbound markers do nothing.
    AceCrosshair unbound;
    unbound.Layout();
    EXPECT_FALSE(unbound.IsAttached());
}

TEST(Crosshair, APageWithoutTheMarkerEndsWithEveryPieceHiddenAndItsColoursKept)
{
    CrosshairPage fixture;
    // The widget stays on the page under a name no crosshair looks for. Its map entry goes too, so
    // the loop below checks just the pieces that are still bound.
    fixture["COF"]->SetName("NoMarker");
    fixture.pieces.erase("COF");
    AceCrosshair ace;
    ace.Attach(fixture.page);
    ace.SetColor(UIColor::cyan);
    // One edge is forced visible, so that finding it hidden proves Layout did it.
    fixture["COF_Left"]->SetVisible(true);
    // With a marker this would lead to green; without one the cyan must survive.
    ace.SetPlacementValid(true);
    ace.Layout();
    for (const auto& [name, piece] : fixture.pieces) {
        EXPECT_FALSE(piece->IsVisible()) << name;
        EXPECT_EQ(piece->GetColor(), UIColor::cyan) << name;
    }
}

TEST(Crosshair, NoFieldOfViewKeepsTheLastOne)
{
    // The HUD hands a new crosshair its field of view, which reads 0 before the first frame.
    CrosshairPage fixture;
    Crosshair crosshair;
    crosshair.Attach(fixture.page);
    // The radius grows as the field of view shrinks, so a stored 0 would have no usable result.
    // The 10 pixels expected below show that the starting value of 1 is still in force.
    crosshair.SetFieldOfView(0.0f);
    ConeWeapon weapon(10.0f);
    crosshair.Update(&weapon.weapon, 0, 0, 0, 0);
    EXPECT_NEAR(crosshair.GetRadius(), 10.0f, 0.01f);
    crosshair.SetFieldOfView(-1.0f);
    // NaN compares false with everything, so a guard that only turned away values of 0 or less
    // would let it in.
    crosshair.SetFieldOfView(std::nanf(""));
    // The radius is worked out in Update, so a bad value that had been kept would show up only
    // after this call.
    crosshair.Update(&weapon.weapon, 0, 0, 0, 0);
    EXPECT_NEAR(crosshair.GetRadius(), 10.0f, 0.01f);
}
