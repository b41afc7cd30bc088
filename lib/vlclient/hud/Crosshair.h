// The cone-of-fire crosshair: pieces of the HUD page "DefaultCrosshair" placed each frame around the weapon's
// cone of fire, with a flash disk; the base of the placement and the small-marker crosshairs.
#pragma once

#include "ui/core/UITypes.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>

class GameObject;
class UIBaseObject;
class UIEllipse;
class UIPage;
class UIWidget;

class Crosshair {
public:
    // The named widgets under the bound page, each optional.
    enum Piece : int {
        kCOF,
        kReticle,
        kReticleLeft,
        kReticleRight,
        kLeft,
        kRight,
        kTop,
        kBottom,
        kFadeLeft,
        kFadeRight,
        kFadeTop,
        kFadeBottom,
        kTopLeft,
        kTopRight,
        kBottomLeft,
        kBottomRight,
        kFadeTopLeft,
        kFadeTopRight,
        kFadeBottomLeft,
        kFadeBottomRight,
        kPieceCount
    };
    static const char* const kPieceNames[kPieceCount];

    // The smallest cone radius in pixels, and the corner offset from which corner pieces show.
    static constexpr float kMinimumRadius = 3.33f;
    static constexpr int32_t kCornerThreshold = 30;

    Crosshair() = default;
    virtual ~Crosshair();
    Crosshair(const Crosshair&) = delete;
    Crosshair& operator=(const Crosshair&) = delete;

    // Binds to a page (null unbinds): finds the pieces, the centre, the resting position and the colours,
    // and ends any flash.
    virtual void Attach(UIPage* page);
    virtual bool IsAttached() const { return mPage != nullptr; }
    // Forgets the page and every piece.
    virtual void Detach();
    // A value of the held weapon's state; 0 means it can fire.
    virtual void SetFireState(int32_t value) { mFireState = value == 0; }
    // The weapon and its aim: yaw and pitch from the view in degrees (-180..180), and the screen offset
    // where a mounted weapon aims (0 for hand-held weapons). Recomputes the cone's radius.
    virtual void Update(GameObject* weapon, float yawOffset, float pitchOffset, float offsetX, float offsetY);
    // One colour on all twenty pieces.
    virtual void SetColor(const UIColor& color);
    // Places and shows the pieces.
    virtual void Layout();

    // The bound page visible or hidden (virtual, so that a driver's test can watch them).
    virtual void Show();
    virtual void Hide();
    // The page back at its centred resting position, after the screen area changed.
    void Recentre();
    // The view's field of view, in radians; the cone's radius scales with its inverse. A field of view of 0
    // or below is none and changes nothing.
    void SetFieldOfView(float fieldOfView);
    void SetFlashColor(const UIColor& color);
    void ClearFlash();
    void SetPlacementValid(bool valid) { mPlacementValid = valid; }
    // The "COF" piece when it is an ellipse.
    UIEllipse* GetCOFEllipse() const;

    InternedName GetName() const { return mName; }
    UIPage* GetPage() const { return mPage; }
    UIWidget* GetPiece(Piece piece) const { return mPieces[piece]; }
    float GetRadius() const { return mRadius; }
    int32_t GetCornerOffset() const { return mCornerOffset; }
    UIPoint GetCentre() const { return {mCentreX, mCentreY}; }
    bool GetFireState() const { return mFireState; }
    bool IsPlacementValid() const { return mPlacementValid; }
    bool IsFlashActive() const { return mFlashActive; }
    const UIColor& GetFlashColor() const { return mFlashColor; }
    const UIColor& GetDefaultColor() const { return mDefaultColor; }
    const UIColor& GetFriendlyColor() const { return mFriendlyColor; }
    const UIColor& GetEnemyColor() const { return mEnemyColor; }
    const UIColor& GetRangeColor() const { return mRangeColor; }
    float GetConeDegrees() const { return mConeDegrees; }

protected:
    // Hides every piece, then shows "COF" alone as a square of the size centred off the reticle by the
    // offset, halves going to the even neighbour. False, with every piece hidden, when the page has no "COF".
    bool ShowMarker(float offset, int32_t size);

private:
    void ForgetPieces();

    InternedName mName;
    UIPage* mPage = nullptr;
    UIBaseObject* mRoot = nullptr;
    std::array<UIWidget*, kPieceCount> mPieces{};
    UIColor mDefaultColor{255, 255, 255, 255};
    UIColor mEnemyColor{255, 0, 0, 255};
    UIColor mFriendlyColor{0, 255, 0, 255};
    UIColor mRangeColor{255, 255, 0, 255};
    UIColor mFlashColor{255, 255, 255, 255};
    bool mFlashActive = false;
    int32_t mCentreX = 0;
    int32_t mCentreY = 0;
    int32_t mBaseX = 0;
    int32_t mBaseY = 0;
    float mFieldOfView = 1.0f;
    float mInverseFieldOfView = 1.0f;
    bool mFireState = true;
    bool mPlacementValid = false;
    float mConeDegrees = 0.0f;
    float mConeRadians = 0.0f;
    float mYawOffset = 0.0f;
    float mPitchOffset = 0.0f;
    float mRadius = kMinimumRadius;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    int32_t mCornerOffset = 3;
    float mRingThickness = 3.0f;
};
