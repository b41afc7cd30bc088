// The matrices of a placed leaf, kept in a ring of records that all leaves share.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

class LeafNode;

// Records are handed out round-robin: a leaf's record can be taken by another leaf at any time, after which
// the first leaf computes its matrices again into a fresh record when it next needs them. The ring bounds the
// memory spent on matrices whatever the number of leaves.
struct LeafNodeExtra {
    static constexpr MyMemKind kMyMemKind = MyMemKind::LeafNodeExtra;
    static constexpr int32_t kRingSize = 4000;

    // Takes the record at the ring position for the leaf, advancing the position (wrapping to 0 after the
    // last); a leaf that held it loses it. The record is filled from the leaf's placement: the world matrix
    // is the rotation times the diagonal scale, with the position as translation; the inverse comes by
    // cofactors.
    static LeafNodeExtra* Next(LeafNode& leaf);
    // The ring position of the next request.
    static int32_t GetRingPosition() { return s_position; }

    // The general inverse of a 4 x 4 matrix by cofactors; all zeros when the matrix is singular.
    static void Invert(const Matrix& matrix, Matrix& inverse);

    Matrix world;
    Matrix inverse;
    float inverseLargestScale = 0.0f; // 1 / the largest scale component (0 when that is 0)
    LeafNode* owner = nullptr;

private:
    static inline int32_t s_position = 0;
};
