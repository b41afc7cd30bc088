// The 2D screen-space transform of the overlay draw walk: a 3 x 3 matrix with the sums of the translations,
// rotations and scalings applied to it.
#include "vlclient/map/OverlayTransform.h"

#include <cmath>

// Builds up a matrix step by step, keeping running sums of the translations, turns and scales
// beside it. Translate carries its offset through the current rows into the last column, but sums
// the offset as given. Invert and SetElement change the matrix alone, so the getters go on
// reporting the earlier sums.
void OverlayTransform::Translate(float dx, float dy)
{
    for (auto& row : m_m)
        row[2] += row[0] * dx + row[1] * dy;
    m_translateX += dx;
    m_translateY += dy;
}

void OverlayTransform::Rotate(float turns)
{
    // The turn is brought into one positive round: -0.25 becomes 0.75, and that is what the sum
    // receives.
    float t = std::fmod(turns, 1.0f);
    if (t < 0.0f)
        t += 1.0f;
    float c = 0.0f, s = 0.0f;
    // A tiny negative turn plus 1 can round to exactly 1.
    if (t == 0.0f || t == 1.0f) {
        c = 1.0f;
    } else if (t == 0.25f) {
        s = 1.0f;
    } else if (t == 0.5f) {
        c = -1.0f;
    } else if (t == 0.75f) {
        s = -1.0f;
    } else {
        c = std::cos(t * 6.2831855f);
        s = std::sin(t * 6.2831855f);
    }
    for (auto& row : m_m) {
        // Both old values are needed for both results, so they are read before either is
        // overwritten. A quarter turn sends (1, 0) to (0, 1), from right to down.
        const float first = row[0];
        const float second = row[1];
        row[0] = c * first + s * second;
        row[1] = c * second - s * first;
    }
    m_rotation += t;
    m_rotated = m_rotation != 0.0f;
}

// Each factor multiplies a row, so it stretches the output axis after any turn; equal factors
// amount to scaling the point itself.
void OverlayTransform::Scale(float sx, float sy)
{
    m_m[0][0] *= sx;
    m_m[0][1] *= sx;
    m_m[1][0] *= sy;
    m_m[1][1] *= sy;
    m_scaleX *= sx;
    m_scaleY *= sy;
}

void OverlayTransform::Invert()
{
    const auto& m = m_m;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (determinant == 0.0f)
        return;
    // The name m refers to the live matrix, so the whole inverse is worked out before the first
    // element is written.
    const float inverse[3][3] = {
        {c00, m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][1] * m[1][2] - m[0][2] * m[1][1]},
        {c01, m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2]},
        {c02, m[0][1] * m[2][0] - m[0][0] * m[2][1], m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_m[r][c] = inverse[r][c] / determinant;
}

void OverlayTransform::SetElement(int row, int column, float value)
{
    if (row >= 0 && row < 3 && column >= 0 && column < 3)
        m_m[row][column] = value;
}

float OverlayTransform::GetElement(int row, int column) const
{
    return row >= 0 && row < 3 && column >= 0 && column < 3 ? m_m[row][column] : 0.0f;
}

void OverlayTransform::CopyMatrix(float out[9]) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = m_m[r][c];
}
