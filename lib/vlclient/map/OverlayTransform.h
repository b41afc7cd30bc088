// The 2D screen-space transform of the overlay draw walk: a 3 x 3 matrix with the sums of the translations,
// rotations and scalings applied to it.
#pragma once

#include "vlclient/map/OverlayGeometry.h"

// Angles are turns (0.25 a quarter turn), clockwise on the screen, where y grows downwards. Every operation
// acts before the transform there is, as a new innermost step.
class OverlayTransform {
public:
    void Reset() { *this = OverlayTransform(); }
    void Translate(float dx, float dy);
    // Quarter, half and whole turns use exact sines and cosines.
    void Rotate(float turns);
    // Scales the matrix's first two columns; the translation column stays.
    void Scale(float sx, float sy);
    OverlayPoint Apply(const OverlayPoint& p) const
    {
        return {m_m[0][0] * p.x + m_m[0][1] * p.y + m_m[0][2], m_m[1][0] * p.x + m_m[1][1] * p.y + m_m[1][2]};
    }
    // The full inverse by cofactors; a singular matrix is left as it is.
    void Invert();
    // Ignored unless row and column are in 0..2.
    void SetElement(int row, int column, float value);
    float GetElement(int row, int column) const;
    void CopyMatrix(float out[9]) const;

    float GetTranslateX() const { return m_translateX; }
    float GetTranslateY() const { return m_translateY; }
    float GetRotation() const { return m_rotation; }
    bool IsRotated() const { return m_rotated; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

private:
    // Row-major: x' = m[0][0] x + m[0][1] y + m[0][2], y' = m[1][0] x + m[1][1] y + m[1][2].
    float m_m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_translateX = 0.0f;
    float m_translateY = 0.0f;
    float m_rotation = 0.0f;
    bool m_rotated = false;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};
