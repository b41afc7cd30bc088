// The shared ring of leaf matrices and the cofactor inverse.
#include "game_engine/spatial/LeafNodeExtra.h"

#include "game_engine/spatial/LeafNode.h"

#include <algorithm>

namespace {

// Process-wide and never freed: leaves give their records up when they go, so no record outlives its leaf's
// link to it.
LeafNodeExtra g_ring[LeafNodeExtra::kRingSize];

// The determinant of the 3 x 3 minor of m without row r and column c.
float Minor(const Matrix& m, int r, int c)
{
    int rows[3], columns[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r)
            rows[k++] = i;
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != c)
            columns[k++] = j;
    auto e = [&](int i, int j) { return m.m[rows[i]][columns[j]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

} // namespace

void LeafNodeExtra::Invert(const Matrix& matrix, Matrix& inverse)
{
    float cofactors[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            cofactors[r][c] = ((r + c) % 2 ? -1.0f : 1.0f) * Minor(matrix, r, c);
    float determinant = 0.0f;
    for (int c = 0; c < 4; ++c)
        determinant += matrix.m[0][c] * cofactors[0][c];
    const float reciprocal = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse.m[r][c] = cofactors[c][r] * reciprocal;
}

LeafNodeExtra* LeafNodeExtra::Next(LeafNode& leaf)
{
    LeafNodeExtra& record = g_ring[s_position];
    s_position = s_position + 1 < kRingSize ? s_position + 1 : 0;
    if (record.owner && record.owner != &leaf)
        record.owner->extra = nullptr;
    record.owner = &leaf;

    Matrix rotation;
    rotation.SetRotationFromAngleValues(leaf.rotation[0], leaf.rotation[1], leaf.rotation[2]);
    Matrix scale;
    scale.SetIdentity();
    scale.m[0][0] = leaf.scale.x;
    scale.m[1][1] = leaf.scale.y;
    scale.m[2][2] = leaf.scale.z;
    Matrix::Multiply(rotation, scale, record.world);
    record.world.m[3][0] = leaf.position.x;
    record.world.m[3][1] = leaf.position.y;
    record.world.m[3][2] = leaf.position.z;
    record.world.m[3][3] = 1.0f;
    Invert(record.world, record.inverse);
    const float largest = std::max({leaf.scale.x, leaf.scale.y, leaf.scale.z});
    record.inverseLargestScale = largest != 0.0f ? 1.0f / largest : 0.0f;
    return &record;
}
