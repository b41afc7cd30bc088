// The Euler-angle conversion set for every axis order.
#include "game_engine/core/EulerAngles.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Converts between Euler angles, quaternions and column-form matrices for any axis order. Each
// conversion except the one from a quaternion unpacks the order code into three axis indices and
// the flags, works out one generic formula over those indices, and handles odd parity and rotating
// frames by changing signs and exchanging the outer angles. Quaternions are turned into a matrix
// first and read back from there. The sines, cosines and arc tangents are taken in double and
// rounded to float when stored.
constexpr int kSafe[4] = {0, 1, 2, 0};
constexpr int kNext[4] = {1, 2, 0, 1};
constexpr double kSingularity = 16 * FLT_EPSILON;

// The axes and flags packed into an order code.
struct EulerOrderParts {
    int i, j, k, h;
    int parity, repetition, frame;
};

EulerOrderParts Unpack(int order)
{
    EulerOrderParts parts;
    parts.frame = order & 1;
    parts.repetition = (order >> 1) & 1;
    parts.parity = (order >> 2) & 1;
    // Two bits can hold 3, which is no axis; the table turns it into 0 so that the later lookups
    // stay in range.
    parts.i = kSafe[(order >> 3) & 3];
    // Even parity steps forwards from i and odd parity backwards: from axis 0, j and k are 1 and 2
    // when even, 2 and 1 when odd. The index reaches 3 for axis 2, hence the fourth entry of
    // kNext.
    parts.j = kNext[parts.i + parts.parity];
    parts.k = kNext[parts.i + 1 - parts.parity];
    parts.h = parts.repetition ? parts.i : parts.k;
    return parts;
}

// Angles are taken in double precision from the float elements.
double Atan2(double y, double x)
{
    return std::atan2(y, x);
}

} // namespace

Quaternion Eul_ToQuat(EulerAngles angles)
{
    const EulerOrderParts o = Unpack(static_cast<int>(angles.w));
    // Turns about rotating axes equal the same turns about static axes taken in reverse, so
    // exchanging the outer angles lets one formula serve both frames.
    if (o.frame) {
        const float t = angles.x;
        angles.x = angles.z;
        angles.z = t;
    }
    // For odd parity the middle angle is negated here and the j component again at the end; the
    // two belong together.
    if (o.parity)
        angles.y = -angles.y;
    const double ti = angles.x * 0.5;
    const double tj = angles.y * 0.5;
    const double th = angles.z * 0.5;
    const double ci = std::cos(ti), cj = std::cos(tj), ch = std::cos(th);
    const double si = std::sin(ti), sj = std::sin(tj), sh = std::sin(th);
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    double a[3];
    double w;
    // With repetition the outer angles turn about the same axis. For a middle angle of 0 they
    // simply add up: w is cos(ti + th) and a[i] is sin(ti + th).
    if (o.repetition) {
        a[o.i] = cj * (cs + sc);
        a[o.j] = sj * (cc + ss);
        a[o.k] = sj * (cs - sc);
        w = cj * (cc - ss);
    } else {
        a[o.i] = cj * sc - sj * cs;
        a[o.j] = cj * ss + sj * cc;
        a[o.k] = cj * cs - sj * sc;
        w = cj * cc + sj * ss;
    }
    if (o.parity)
        a[o.j] = -a[o.j];
    return {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
            static_cast<float>(w)};
}

// Expects a pure rotation in the upper 3x3 and ignores the rest of the matrix. The order is stored
// in w, so the result can go straight back into Eul_ToQuat or EulerAnglesToMatrix.
EulerAngles Eul_FromHMatrix(const HMatrix& matrix, int order)
{
    const auto& M = matrix.m;
    const EulerOrderParts o = Unpack(order);
    const int i = o.i, j = o.j, k = o.k;
    double x, y, z;
    if (o.repetition) {
        // The size of the middle angle's sine. Near 0 the outer angles turn about one line and
        // cannot be told apart, so the third is set to 0 and the first takes the whole turn.
        const double sy = std::sqrt(static_cast<double>(M[i][j] * M[i][j] + M[i][k] * M[i][k]));
        if (sy > kSingularity) {
            x = Atan2(M[i][j], M[i][k]);
            y = Atan2(sy, M[i][i]);
            z = Atan2(M[j][i], -M[k][i]);
        } else {
            x = Atan2(-M[j][k], M[j][j]);
            y = Atan2(sy, M[i][i]);
            z = 0;
        }
    } else {
        // The size of the middle angle's cosine; being non-negative, it keeps that angle within a
        // quarter turn either way.
        const double cy = std::sqrt(static_cast<double>(M[i][i] * M[i][i] + M[j][i] * M[j][i]));
        if (cy > kSingularity) {
            x = Atan2(M[k][j], M[k][k]);
            y = Atan2(-M[k][i], cy);
            z = Atan2(M[j][i], M[i][i]);
        } else {
            // Near a quarter turn only a combination of the outer angles is left in the matrix. In
            // order 0, angles 0.5, pi/2, 0.2 come back as about 0.3, pi/2, 0.
            x = Atan2(-M[j][k], M[j][j]);
            y = Atan2(-M[k][i], cy);
            z = 0;
        }
    }
    // Undoes what EulerAnglesToMatrix does before building: the signs here, then the exchange of
    // the outer angles.
    if (o.parity) {
        x = -x;
        y = -y;
        z = -z;
    }
    if (o.frame) {
        const double t = x;
        x = z;
        z = t;
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(order)};
}

EulerAngles Eul_FromQuat(const Quaternion& q, int order)
{
    const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length stands in for normalising: (0, 0, 2, 2) gives n = 8, s = 0.25
    // and the same quarter turn about z as (0, 0, 1, 1). A zero quaternion gives s = 0 and so the
    // identity matrix.
    const double s = n > 0.0 ? 2.0 / n : 0.0;
    const double xs = q.x * s, ys = q.y * s, zs = q.z * s;
    const double wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    const double xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    const double yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
    HMatrix M = {};
    M.m[0][0] = static_cast<float>(1.0 - (yy + zz));
    M.m[0][1] = static_cast<float>(xy - wz);
    M.m[0][2] = static_cast<float>(xz + wy);
    M.m[1][0] = static_cast<float>(xy + wz);
    M.m[1][1] = static_cast<float>(1.0 - (xx + zz));
    M.m[1][2] = static_cast<float>(yz - wx);
    M.m[2][0] = static_cast<float>(xz - wy);
    M.m[2][1] = static_cast<float>(yz + wx);
    M.m[2][2] = static_cast<float>(1.0 - (xx + yy));
    M.m[3][3] = 1.0f;
    return Eul_FromHMatrix(M, order);
}

EulerAngles MakeEulerAngles(float first, float second, float third, int order)
{
    return {first, second, third, static_cast<float>(order)};
}

void EulerAnglesToMatrix(const EulerAngles& angles, HMatrix& out)
{
    const EulerOrderParts o = Unpack(static_cast<int>(angles.w));
    double ti = angles.x, tj = angles.y, th = angles.z;
    if (o.frame)
        std::swap(ti, th);
    // All three signs change here, since the matrix is built from whole angles with no correction
    // afterwards, unlike in Eul_ToQuat.
    if (o.parity) {
        ti = -ti;
        tj = -tj;
        th = -th;
    }
    const double ci = std::cos(ti), cj = std::cos(tj), ch = std::cos(th);
    const double si = std::sin(ti), sj = std::sin(tj), sh = std::sin(th);
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    const int i = o.i, j = o.j, k = o.k;
    double M[3][3];
    if (o.repetition) {
        M[i][i] = cj;
        M[i][j] = sj * si;
        M[i][k] = sj * ci;
        M[j][i] = sj * sh;
        M[j][j] = -cj * ss + cc;
        M[j][k] = -cj * cs - sc;
        M[k][i] = -sj * ch;
        M[k][j] = cj * sc + cs;
        M[k][k] = cj * cc - ss;
    } else {
        M[i][i] = cj * ch;
        M[i][j] = sj * sc - cs;
        M[i][k] = sj * cc + ss;
        M[j][i] = cj * sh;
        M[j][j] = sj * ss + cc;
        M[j][k] = sj * cs - sc;
        M[k][i] = -sj;
        M[k][j] = cj * si;
        M[k][k] = cj * ci;
    }
    out = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = static_cast<float>(M[r][c]);
    out.m[3][3] = 1.0f;
}
