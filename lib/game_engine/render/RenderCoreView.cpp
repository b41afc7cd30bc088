// The renderer's camera, projection, world transform and viewport, and its screen and visibility tests.
#include "game_engine/render/RenderCore.h"

#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/VisiblePortalCodes.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

platform::Matrix4 ToDevice(const Matrix& matrix)
{
    platform::Matrix4 out;
    // Copies raw bytes, so both matrix types must keep the same element order and size.
    std::memcpy(out.m, matrix.m, sizeof(out.m));
    return out;
}

// A point times the matrix in homogeneous form: x', y', z' and w from column 3.
struct ClipPoint {
    float x, y, z, w;
};

ClipPoint ToClip(const Matrix& m, const Vector3d& p)
{
    Vector3d xyz;
    m.TransformPoint(p, xyz);
    // TransformPoint yields three components, so w is computed here. With BuildPerspective's
    // matrix, w is the depth in view space.
    return {xyz.x, xyz.y, xyz.z, p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

} // namespace

// Both camera and projection changes end here, keeping the frustum and m_viewProjection in step
// with them.
void RenderCore::UpdateFrustum()
{
    m_frustumView = m_view;
    Matrix::Multiply(m_frustumView, m_projection, m_viewProjection);
    m_frustum.Set(m_frustumView, m_projection, m_near, m_far);
}

void RenderCore::SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                           float upX, float upY, float upZ)
{
    // Has to be read before Clear touches the frustum.
    m_previousOccluderCount = m_frustum.occluderCount;
    m_frustum.Clear();

    const Vector3d eye{eyeX, eyeY, eyeZ};
    const Vector3d target{targetX, targetY, targetZ};
    const Vector3d up{upX, upY, upZ};
    m_view.LookAt(eye, target, up);
    m_target = target;
    m_eye = eye;
    m_up = up;
    m_matricesChanged = true;
    UpdateFrustum();

    // Counts moves of more than 1 unit from the last counted position, so slow drift adds up: in
    // steps of 0.4 along a line, the third is counted. Turning on the spot is not.
    if (eye.DistanceSquared(m_countedPosition) > 1.0f) {
        m_countedPosition = eye;
        ++RenderCounters::viewChanges;
    }
    if (m_device) {
        // The device sees the camera at the origin.
        Matrix relative;
        // World matrices are sent with the eye subtracted, so this view has no translation. A
        // matrix sent earlier stays relative to the old eye; set the world transform after the
        // camera.
        relative.LookAt(Vector3d{}, target - eye, up);
        m_device->SetTransform(platform::TransformId::View, ToDevice(relative));
    }
}

// Maps view depth to 0 at nearValue and 1 at farValue. A field of view of 90 degrees gives c = 1.
// When the planes nearly coincide or the angle's sine is near 0, out is left untouched, so the
// caller must fill it beforehand.
void RenderCore::BuildPerspective(Matrix& out, float fieldOfView, float xScale, float nearValue,
                                  float farValue)
{
    const float sine = std::sin(fieldOfView * 0.5f);
    if (std::fabs(farValue - nearValue) < 0.01f || std::fabs(sine) < 0.01f)
        return;
    const float c = std::cos(fieldOfView * 0.5f) / sine;
    const float q = farValue / (farValue - nearValue);
    std::memset(out.m, 0, sizeof(out.m));
    out.m[0][0] = xScale * c;
    out.m[1][1] = c;
    out.m[2][2] = q;
    out.m[2][3] = 1.0f;
    out.m[3][2] = -q * nearValue;
}

void RenderCore::SetProjection(float fieldOfView, float xScale, float nearValue, float farValue)
{
    if (fieldOfView != m_countedFieldOfView) {
        m_countedFieldOfView = fieldOfView;
        ++RenderCounters::viewChanges;
    }
    m_near = nearValue;
    m_fieldOfView = fieldOfView;
    m_inverseFieldOfView = 1.0f / fieldOfView;
    m_xScale = xScale;
    m_far = farValue;

    Matrix projection;
    // The identity is what remains if BuildPerspective declines the values.
    projection.SetIdentity();
    BuildPerspective(projection, fieldOfView, xScale, nearValue, farValue);
    // The device's x axis is mirrored.
    projection.m[0][0] = -projection.m[0][0];
    SetProjectionMatrix(projection);
}

void RenderCore::GetProjection(float& fieldOfView, float& xScale, float& nearValue, float& farValue) const
{
    fieldOfView = m_fieldOfView;
    xScale = m_xScale;
    nearValue = m_near;
    farValue = m_far;
}

// Rebuilds the whole projection from the stored values, with a new far plane.
void RenderCore::SetYon(float farValue)
{
    SetProjection(m_fieldOfView, m_xScale, m_near, farValue);
}

// A matrix passed in directly does not change the stored angle and distances: GetProjection still
// reports the old ones, and the next SetYon replaces the matrix.
void RenderCore::SetProjectionMatrix(const Matrix& matrix)
{
    m_projection = matrix;
    if (m_device)
        m_device->SetTransform(platform::TransformId::Projection, ToDevice(m_projection));
    m_matricesChanged = true;
    UpdateFrustum();
}

void RenderCore::SetWorldTransform(const Matrix* matrix)
{
    const Matrix* world = matrix ? matrix : &IdentityMatrix;
    // Compares addresses, not contents. A matrix edited in place is not sent again, and since
    // m_world is read later, the matrix must stay alive while it is set.
    if (world == m_world)
        return;
    m_world = world;
    m_matricesChanged = true;
    if (m_device) {
        Matrix relative;
        CameraMatrix(*world, relative);
        m_device->SetTransform(platform::TransformId::World, ToDevice(relative));
    }
}

// An object at x = 5000 seen from x = 4990 gets a translation of 10, which keeps the numbers small
// for the device.
void RenderCore::CameraMatrix(const Matrix& matrix, Matrix& out) const
{
    out = matrix;
    out.m[3][0] -= m_eye.x;
    out.m[3][1] -= m_eye.y;
    out.m[3][2] -= m_eye.z;
}

const Matrix* RenderCore::GetWorldViewProjection()
{
    // Worked out on demand after a camera, projection or world change. The result is a member, so
    // its contents change with a later call.
    if (m_matricesChanged) {
        Matrix::Multiply(m_world ? *m_world : IdentityMatrix, m_view, m_worldView);
        Matrix::Multiply(m_worldView, m_projection, m_worldViewProjection);
        m_matricesChanged = false;
    }
    return &m_worldViewProjection;
}

void RenderCore::SetScreenWidth(float width)
{
    // The viewport is not recomputed here; a new size takes effect at the next SetViewport.
    m_screenWidth = width;
    m_halfWidth = width * 0.5f;
}

void RenderCore::SetScreenHeight(float height)
{
    m_screenHeight = height;
    m_halfHeight = height * 0.5f;
}

// Corners are inclusive and cut to the screen. On a 640 by 480 screen, 0, 0, 639, 479 gives a
// guard rectangle of -319, -239, 958, 718 and clip edges of -0.5 to 640 and -0.5 to 480.
void RenderCore::SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t width = static_cast<int32_t>(std::lround(m_screenWidth));
    const int32_t height = static_cast<int32_t>(std::lround(m_screenHeight));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    m_viewport[0] = x0;
    m_viewport[1] = y0;
    m_viewport[2] = x1;
    m_viewport[3] = y1;
    const int32_t halfWidth = (x1 - x0) / 2;
    const int32_t halfHeight = (y1 - y0) / 2;
    m_guard[0] = x0 - halfWidth;
    m_guard[1] = y0 - halfHeight;
    m_guard[2] = x1 + halfWidth;
    m_guard[3] = y1 + halfHeight;
    m_clipTop = static_cast<float>(y0) - 0.5f;
    m_clipBottom = static_cast<float>(y1) + 1.0f;
    m_clipLeft = static_cast<float>(x0) - 0.5f;
    m_clipRight = static_cast<float>(x1) + 1.0f;
    if (m_device) {
        platform::Viewport viewport;
        viewport.x = static_cast<uint32_t>(x0);
        viewport.y = static_cast<uint32_t>(y0);
        // Cutting can leave x1 below x0; the floor of 0 keeps a negative width from becoming a
        // huge unsigned one.
        viewport.width = static_cast<uint32_t>(std::max(x1 - x0 + 1, 0));
        viewport.height = static_cast<uint32_t>(std::max(y1 - y0 + 1, 0));
        viewport.minZ = 0.0f;
        viewport.maxZ = 1.0f;
        m_device->SetViewport(viewport);
    }
}

void RenderCore::GetViewport(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
{
    x0 = m_viewport[0];
    y0 = m_viewport[1];
    x1 = m_viewport[2];
    y1 = m_viewport[3];
}

void RenderCore::GetGuardRectangle(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
{
    x0 = m_guard[0];
    y0 = m_guard[1];
    x1 = m_guard[2];
    y1 = m_guard[3];
}

void RenderCore::GetScreenClipRect(float& top, float& bottom, float& left, float& right) const
{
    top = m_clipTop;
    bottom = m_clipBottom;
    left = m_clipLeft;
    right = m_clipRight;
}

bool RenderCore::IsPointOnScreen(const Vector3d& point) const
{
    const ClipPoint clip = ToClip(m_viewProjection, point);
    // A w near 0 would make the division blow up, so a large fixed reciprocal stands in. A
    // negative r means the point is behind the camera.
    const float r = std::fabs(clip.w) < 0.000001f ? 1000000.0f : 1.0f / clip.w;
    if (r <= 0.0f)
        return false;
    const float sx = (r * clip.x + 1.0f) * m_halfWidth;
    const float sy = (1.0f - r * clip.y) * m_halfHeight;
    // The 40-pixel margin accepts points slightly off the edge. On a 640-wide screen, x / w of 0
    // lands at 320 and 1 at 640.
    return sx >= -40.0f && sx <= m_screenWidth + 40.0f && sy >= -40.0f && sy <= m_screenHeight + 40.0f;
}

// Fills out even for points behind the camera, so check visible or the returned 1 / w before using
// it.
float RenderCore::ProjectToScreen(const Vector3d& point, ProjectedPoint& out, bool& visible) const
{
    const ClipPoint clip = ToClip(m_viewProjection, point);
    const float r = std::fabs(clip.w) < 0.000001f ? 1000000.0f : 1.0f / clip.w;
    out.x = (r * clip.x + 1.0f) * m_halfWidth;
    out.y = (1.0f - r * clip.y) * m_halfHeight;
    out.z = r * clip.z;
    out.w = clip.w;
    out.flags = -1;
    visible = false;
    // Requires a positive w below 10000; visible then means inside the guard rectangle, which is
    // wider than the viewport.
    if (r > 0.0001f) {
        const long x = std::lround(out.x);
        const long y = std::lround(out.y);
        visible = x >= m_guard[0] && x <= m_guard[2] && y >= m_guard[1] && y <= m_guard[3];
    }
    return r;
}

int RenderCore::ClassifyBox(const Vector3d& minimum, const Vector3d& maximum)
{
    return m_frustum.ClassifyBox(minimum, maximum);
}

int RenderCore::FrustumTestBox(const float box[6]) const
{
    // The six values are the minimum corner followed by the maximum corner.
    return m_frustum.ClassifyBox({box[0], box[1], box[2]}, {box[3], box[4], box[5]});
}

int RenderCore::VisibilityTestBox(const float box[6], uint32_t portalA, uint32_t portalB) const
{
    const Vector3d minimum{box[0], box[1], box[2]};
    const Vector3d maximum{box[3], box[4], box[5]};
    int answer = m_frustum.ClassifyBox(minimum, maximum);
    if (answer == Frustum::kOutside)
        return answer;
    // The clip volumes are asked about boxes the frustum did not reject, and their answer replaces
    // the frustum's unless it is kNoVolume.
    if (m_frustum.clipVolumesActive) {
        const int clipped = m_frustum.ClassifyBoxClipVolumes(minimum, maximum, portalA, portalB);
        if (clipped != Frustum::kNoVolume)
            answer = clipped;
    }
    return answer;
}

int RenderCore::ClassifySphere(const Vector3d& centre, float radius, const PortalMembership* membership,
                               float radiusValue)
{
    (void)radiusValue;
    if (membership && membership->IsRestricted()) {
        const VisiblePortalCodes& visible = VisiblePortalCodes::Get();
        // One visible code of the two is enough to go on to the sphere test.
        if (!visible.Contains(membership->slotA.code) && !visible.Contains(membership->slotB.code))
            return Frustum::kOutside;
    }
    // The radius itself, not its square: callers rely on this closeness test as it is.
    if (m_eye.DistanceSquared(centre) < radius)
        return Frustum::kCrossing;
    return m_frustum.ClassifySphere(centre, radius);
}

bool RenderCore::AddOccluder(const Vector3d& eye, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                             const Vector3d& d)
{
    return m_frustum.AddOccluder(eye, a, b, c, d);
}

bool RenderCore::AddClipRegion(int region, const Vector3d points[5], uint32_t w1, uint32_t w2, uint32_t w3,
                               uint32_t w4)
{
    if (region < 0 || region >= Frustum::kClipVolumeGroups)
        return false;
    if (!m_frustum.groups[region].Add(points, w1, w2, w3, w4))
        return false;
    // Set after a successful Add, since this flag is what makes VisibilityTestBox consult the
    // volumes.
    m_frustum.clipVolumesActive = 1;
    return true;
}

// Gives the highest used region plus one, not how many are used: if region 1 alone is filled, the
// answer is 2. Loops up to it can meet empty regions.
int RenderCore::GetClipRegionCount() const
{
    if (!m_frustum.clipVolumesActive)
        return 0;
    for (int region = Frustum::kClipVolumeGroups - 1; region >= 0; --region)
        if (m_frustum.groups[region].count > 0)
            return region + 1;
    return 0;
}

float RenderCore::FacingToCamera(const Vector3d& position, const Vector3d& direction) const
{
    Vector3d toCamera = m_eye - position;
    toCamera.NormalizeOrOnes();
    // Positive when direction points towards the camera; for a unit direction it is the cosine of
    // the angle between them.
    return Dot(direction, toCamera);
}
