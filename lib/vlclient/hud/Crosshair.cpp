// The cone-of-fire crosshair: binding to its page, the cone radius and the placement of its pieces.
#include "vlclient/hud/Crosshair.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/Weapon.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIEllipse.h"

#include <cmath>

namespace {

// Pi divided by 180.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kFlashOpacity = 0.35f;
// A cone wider than any screen keeps its pieces at this many pixels.
constexpr float kMaximumRadius = 100000.0f;

// Nearest whole pixel, halves away from zero.
int32_t Nearest(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

// Moves a piece and shows it in one step, because Layout may have hidden it on an earlier frame.
void Place(UIWidget* piece, int32_t x, int32_t y)
{
    if (piece == nullptr)
        return;
    piece->SetLocation(x, y);
    piece->SetVisible(true);
}

} // namespace

// The order must match the enum Piece, since Attach stores the widget found under name i in
// mPieces[i]. A new piece needs its entry at the same position in both.
const char* const Crosshair::kPieceNames[kPieceCount] = {
    "COF",
    "Reticle",
    "ReticleLeft",
    "ReticleRight",
    "COF_Left",
    "COF_Right",
    "COF_Top",
    "COF_Bottom",
    "COF_Fade_Left",
    "COF_Fade_Right",
    "COF_Fade_Top",
    "COF_Fade_Bottom",
    "COF_TopLeft",
    "COF_TopRight",
    "COF_BottomLeft",
    "COF_BottomRight",
    "COF_Fade_TopLeft",
    "COF_Fade_TopRight",
    "COF_Fade_BottomLeft",
    "COF_Fade_BottomRight",
};

Crosshair::~Crosshair()
{
    ForgetPieces();
}

// Drops the pointers without deleting anything: the widgets are not owned by the crosshair.
// Centre, colours and radius keep their values.
void Crosshair::ForgetPieces()
{
    mPage = nullptr;
    mRoot = nullptr;
    mPieces.fill(nullptr);
}

void Crosshair::Detach()
{
    ForgetPieces();
}

// Null returns early, with name, page, root and pieces cleared but the centre, resting position
// and colours left as they were. With a page, the centre must be known before Layout runs, as the
// pieces are placed around it.
void Crosshair::Attach(UIPage* page)
{
    mPage = page;
    mName = InternedName(page != nullptr ? page->GetName().c_str() : nullptr);
    mRoot = page != nullptr ? page->GetRoot() : nullptr;
    if (page == nullptr) {
        mPieces.fill(nullptr);
        return;
    }
    // The lookup asks for widgets only, and a name that is not found leaves null, which each user
    // of mPieces checks.
    for (int i = 0; i < kPieceCount; ++i)
        mPieces[i] = static_cast<UIWidget*>(page->GetObjectFromPath(kPieceNames[i], UITypeWidget));

    // The reticle's middle is the centre of the cone, so its art may sit off the page's middle;
    // without a reticle the page's own middle serves.
    if (UIWidget* reticle = mPieces[kReticle]) {
        mCentreX = reticle->GetLocation().x + reticle->GetWidth() / 2;
        mCentreY = reticle->GetLocation().y + reticle->GetHeight() / 2;
        reticle->SetLocation(reticle->GetLocation());
    } else {
        mCentreX = page->GetWidth() / 2;
        mCentreY = page->GetHeight() / 2;
    }
    // Odd centres put pieces at equal distances on both sides of one centre pixel.
    mCentreX |= 1;
    mCentreY |= 1;

    // Inside a widget the page rests centred: a parent 1024 wide and a page 256 wide give (1024 -
    // 256) / 2 = 384. Otherwise the page's present location becomes the resting position.
    UIBaseObject* parent = page->GetParent();
    if (parent != nullptr && parent->IsA(UITypeWidget)) {
        const auto* widget = static_cast<const UIWidget*>(parent);
        mBaseX = (widget->GetWidth() - page->GetWidth()) / 2;
        mBaseY = (widget->GetHeight() - page->GetHeight()) / 2;
    } else {
        mBaseX = page->GetLocation().x;
        mBaseY = page->GetLocation().y;
    }
    page->SetLocation(mBaseX, mBaseY);

    const std::pair<const char*, UIColor*> colours[] = {{"defaultcolor", &mDefaultColor},
                                                        {"friendlycolor", &mFriendlyColor},
                                                        {"enemycolor", &mEnemyColor},
                                                        {"rangecolor", &mRangeColor}};
    // The standard colours are set first, so a page without one of the properties does not inherit
    // the colour of the page bound before.
    mDefaultColor = UIColor::white;
    mFriendlyColor = UIColor::green;
    mEnemyColor = UIColor::red;
    mRangeColor = UIColor::yellow;
    for (const auto& [property, colour] : colours) {
        UIColor read;
        if (page->GetPropertyColor(property, read))
            *colour = read;
        // Alpha is forced to opaque whether or not the property was read.
        colour->a = 255;
    }

    // Follows the reading of the colours, because the flash colour falls back to the new page's
    // default.
    if (mFlashActive) {
        mFlashActive = false;
        mFlashColor = mDefaultColor;
    }
}

// Stores the aim and turns the cone into pixels for the next Layout. SetFieldOfView has to come
// first for a new view to count, since the radius uses its stored inverse. Without a weapon or a
// page the last values stay.
void Crosshair::Update(GameObject* weapon, float yawOffset, float pitchOffset, float offsetX, float offsetY)
{
    if (weapon == nullptr || mPage == nullptr)
        return;
    mYawOffset = yawOffset;
    mPitchOffset = pitchOffset;
    // The kind is checked before the cast; an object that is no weapon gets a cone of 0 and so the
    // minimum radius.
    mConeDegrees =
        weapon->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(weapon)->GetConeOfFire() : 0.0f;
    mConeRadians = mConeDegrees * kDegreesToRadians;

    const float screenHeight = mRoot != nullptr && mRoot->IsA(UITypeWidget)
                                   ? static_cast<float>(static_cast<UIWidget*>(mRoot)->GetHeight())
                                   : 0.0f;
    // The cone's share of the field of view, times the screen height: 1080 pixels, a cone of 2
    // degrees and a view of 1 radian give 1080 * 0.0349 = 37.7 pixels.
    mRadius = screenHeight * mConeRadians * mInverseFieldOfView;
    // Written as a negated comparison so that a NaN radius also falls to the minimum. The upper
    // limit keeps the later rounding within 32 bits.
    if (!(mRadius >= kMinimumRadius))
        mRadius = kMinimumRadius;
    else if (mRadius > kMaximumRadius)
        mRadius = kMaximumRadius;

    mOffsetX = offsetX;
    mOffsetY = offsetY;
    // The whole page moves with the aim, so the pieces keep their places relative to the page's
    // centre. The offset is added to the resting position, not to the last location, and does not
    // add up over frames.
    mPage->SetLocation(Nearest(static_cast<float>(mBaseX) + offsetX),
                       Nearest(static_cast<float>(mBaseY) + offsetY));

    // The horizontal and vertical distance of a point at 45 degrees on the circle: a radius of
    // 37.7 gives 26.66, rounded to 27. The minimum radius would give 2, which is raised to 3.
    mCornerOffset = Nearest(std::sqrt(mRadius * mRadius * 0.5f));
    if (mCornerOffset <= 3)
        mCornerOffset = 3;
}

void Crosshair::SetColor(const UIColor& color)
{
    for (UIWidget* piece : mPieces)
        if (piece != nullptr)
            piece->SetColor(color);
}

// Uses the centre from Attach and the radius and corner offset from Update. The inner edges of the
// side pieces touch the circle, so the left and top ones also subtract their own size.
void Crosshair::Layout()
{
    if (mPage == nullptr)
        return;
    const int32_t cx = mCentreX;
    const int32_t cy = mCentreY;
    const float r = mRadius;
    const int32_t k = mCornerOffset;

    // With centre 401, radius 37.7 and a piece 10 wide, the left piece starts at 353 and the right
    // one at 439.
    for (Piece piece : {kLeft, kFadeLeft})
        if (UIWidget* w = mPieces[piece])
            Place(w, Nearest(cx - r - w->GetWidth()), cy - w->GetHeight() / 2);
    for (Piece piece : {kRight, kFadeRight})
        if (UIWidget* w = mPieces[piece])
            Place(w, Nearest(cx + r), cy - w->GetHeight() / 2);
    for (Piece piece : {kTop, kFadeTop})
        if (UIWidget* w = mPieces[piece])
            Place(w, cx - w->GetWidth() / 2, Nearest(cy - r - w->GetHeight()));
    for (Piece piece : {kBottom, kFadeBottom})
        if (UIWidget* w = mPieces[piece])
            Place(w, cx - w->GetWidth() / 2, Nearest(cy + r));
    if (UIWidget* reticle = mPieces[kReticle])
        reticle->SetVisible(true);

    // Below the threshold the corner pieces are hidden explicitly, since a wider cone may have
    // shown them the frame before.
    const bool corners = k >= kCornerThreshold;
    for (Piece piece : {kTopLeft, kFadeTopLeft, kTopRight, kFadeTopRight, kBottomLeft, kFadeBottomLeft,
                        kBottomRight, kFadeBottomRight}) {
        UIWidget* w = mPieces[piece];
        if (w == nullptr)
            continue;
        if (!corners) {
            w->SetVisible(false);
            continue;
        }
        const bool left =
            piece == kTopLeft || piece == kFadeTopLeft || piece == kBottomLeft || piece == kFadeBottomLeft;
        const bool top =
            piece == kTopLeft || piece == kFadeTopLeft || piece == kTopRight || piece == kFadeTopRight;
        // With centre (401, 301), offset 30 and a piece of 8 by 8, left is 363, right 431, top 263
        // and bottom 332.
        Place(w, left ? cx - w->GetWidth() - k : cx + k, top ? cy - w->GetHeight() - k : cy + k + 1);
    }

    // The disk shows only during a flash. The ring thickness set first is the resting value and
    // the flash replaces it, so the order matters.
    if (UIEllipse* disk = GetCOFEllipse()) {
        disk->SetVisible(mFlashActive);
        disk->SetThickness(mRingThickness);
        disk->MarkGeometryStale();
        if (mFlashActive) {
            // The disk spans twice the corner offset: an offset of 27 gives a square of 54
            // starting 27 pixels left of and above the centre.
            const int32_t size = 2 * k;
            disk->SetSize({size, size});
            disk->SetLocation(cx - size / 2, cy - size / 2);
            disk->SetThickness(static_cast<float>(size));
            disk->SetColor(mFlashColor);
            UIString colour;
            UIFormatColor(colour, mFlashColor);
            disk->SetProperty("InnerRadiusColor", colour);
            disk->SetOpacity(kFlashOpacity);
            disk->SetProperty("InnerRadiusOpacity", u"0");
        }
    }
}

// Hiding comes before the search for "COF", so a page without it ends up blank; without a page
// nothing changes. An offset of 19.5 from centre 401 gives 381.5 and lands on 382.
bool Crosshair::ShowMarker(float offset, int32_t size)
{
    if (mPage == nullptr)
        return false;
    for (UIWidget* piece : mPieces)
        if (piece != nullptr)
            piece->SetVisible(false);
    UIWidget* marker = mPieces[kCOF];
    if (marker == nullptr)
        return false;
    marker->SetVisible(true);
    // Halves go to the even neighbour here, so the marker sits on the same pixel as the reticle's art.
    marker->SetLocation(static_cast<int32_t>(std::nearbyint(static_cast<float>(mCentreX) - offset)),
                        static_cast<int32_t>(std::nearbyint(static_cast<float>(mCentreY) - offset)));
    marker->SetSize({size, size});
    return true;
}

void Crosshair::Show()
{
    if (mPage != nullptr)
        mPage->SetVisible(true);
}

void Crosshair::Hide()
{
    if (mPage != nullptr)
        mPage->SetVisible(false);
}

// Drops the aim offset until the next Update adds it again. When the parent is no widget, the
// resting position from Attach is reused.
void Crosshair::Recentre()
{
    if (mPage == nullptr)
        return;
    UIBaseObject* parent = mPage->GetParent();
    if (parent != nullptr && parent->IsA(UITypeWidget)) {
        const auto* widget = static_cast<const UIWidget*>(parent);
        mBaseX = (widget->GetWidth() - mPage->GetWidth()) / 2;
        mBaseY = (widget->GetHeight() - mPage->GetHeight()) / 2;
    }
    mPage->SetLocation(mBaseX, mBaseY);
}

void Crosshair::SetFieldOfView(float fieldOfView)
{
    // The HUD's field of view reads 0 until the first frame sets it: no view keeps the last one.
    if (!(fieldOfView > 0.0f) || !std::isfinite(fieldOfView))
        return;
    // The inverse is kept so that Update multiplies instead of dividing, and it must change
    // together with the field of view.
    mFieldOfView = fieldOfView;
    mInverseFieldOfView = 1.0f / fieldOfView;
}

// Only records the flash; the next Layout draws it, and it lasts until ClearFlash or until Attach
// binds a page.
void Crosshair::SetFlashColor(const UIColor& color)
{
    mFlashActive = true;
    mFlashColor = color;
}

void Crosshair::ClearFlash()
{
    if (!mFlashActive)
        return;
    mFlashActive = false;
    mFlashColor = mDefaultColor;
}

// The type check guards the cast, because "COF" may also be a plain widget that serves only as the
// marker of ShowMarker.
UIEllipse* Crosshair::GetCOFEllipse() const
{
    UIWidget* cof = mPieces[kCOF];
    return cof != nullptr && cof->IsA(UITypeEllipse) ? static_cast<UIEllipse*>(cof) : nullptr;
}
