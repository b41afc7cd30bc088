// Orientations as three integer angles of 16384 units a turn, and the rotation helpers over them.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Angles about the fixed x axis, then y, then z; 4096 is a quarter turn. Values outside 0..16383 are allowed:
// every consumer reduces them itself.
struct EulerAngles16 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// Matrix builders and readers of the application; they read the application's tables (BuildSinCosTables
// first). Each builder overwrites all 16 elements and leaves the translation 0.

// Halves each angle towards zero and looks the half angle up: a resolution of two units, no trigonometry.
void MatrixFromAngles16(Matrix& matrix, const EulerAngles16& angles);
void MatrixFromEuler(Matrix& matrix, float x, float y, float z);
// The axis is used as given, not normalised.
void MatrixFromAxisAngle(Matrix& matrix, float angle, float axisX, float axisY, float axisZ);
// A basis whose z axis is up and whose x axis is the part of dir perpendicular to up, normalised. Where an
// axis cannot be formed (dir parallel to up) its row is zero.
void MatrixFromBasis(Matrix& matrix, const Vector3d& dir, const Vector3d& up);
// The rotation as radians: x and z in -pi..pi, y in -pi/2..pi/2; at a quarter turn about y, z folds into x.
void MatrixToAngles(const Matrix& matrix, float& x, float& y, float& z);
// The same in 1/16384 turn, rounded to the nearest unit (ties to even).
void MatrixToAngles16(const Matrix& matrix, int32_t& x, int32_t& y, int32_t& z);

EulerAngles16 EulerAngles16FromMatrix(const Matrix& matrix);
EulerAngles16 EulerAngles16FromQuaternion(const Quaternion& q);
// The same conversion into three out-parameters; answers z.
int32_t QuaternionToAngles16(const Quaternion& q, int32_t& x, int32_t& y, int32_t& z);
// Reduces each angle to one turn (full resolution, no halving) and converts through the radians table.
Quaternion QuaternionFromEulerAngles16(const EulerAngles16& angles);
// Interpolates along the shorter arc: t = 0 gives q0, t = 1 gives q1. The result is not renormalised.
void QuaternionSlerp(Quaternion& result, const Quaternion& q0, const Quaternion& q1, float t);
