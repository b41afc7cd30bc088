// Building, storing, emitting, drawing and reporting one collision primitive.
#include "game_engine/spatial/CollisionPrimitive.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/spatial/GeometryCallback.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Turns collected triangles or a stored record into one fitted collision shape, then writes,
// emits, draws or reports it. The name picks the kind; Add gathers points while the type is
// kCollisionUnbuilt, Build fits the shape and drops the builder, and Read goes straight to a
// finished shape. The type and the alternative held in m_shape must agree: Write branches on the
// type and then takes the matching alternative, while Emit, EmitTransformed, Render and Report
// probe m_shape through the getters. An unbuilt primitive therefore emits and draws nothing.
constexpr float kShapeValue = 0.00001f;
constexpr float kTriangleValue = 0.001f;

Vector3d Transformed(const Vector3d& p, const Matrix& transform)
{
    Vector3d out;
    transform.TransformPoint(p, out);
    return out;
}

// The box around the eight corners of a box, transformed.
AABB TransformedBounds(const AABB& box, const Matrix& transform)
{
    AABB result;
    result.SetEmpty();
    // The three low bits of i choose the maximum or minimum per axis: i = 5 takes maximum x,
    // minimum y, maximum z. All eight corners are needed, since a rotation can carry any of them
    // to an extreme.
    for (int i = 0; i < 8; ++i)
        result.Grow(
            Transformed({(i & 1) ? box.maximum.x : box.minimum.x, (i & 2) ? box.maximum.y : box.minimum.y,
                         (i & 4) ? box.maximum.z : box.minimum.z},
                        transform));
    return result;
}

Vector3d Midpoint(const AABB& box)
{
    return (box.minimum + box.maximum).Scaled(0.5f);
}

// The determinant of the 3 x 3 minor of m that leaves out one row and one column.
float MinorDeterminant(const Matrix& m, int row, int column)
{
    float e[3][3];
    for (int r = 0, i = 0; r < 4; ++r) {
        if (r == row)
            continue;
        for (int c = 0, j = 0; c < 4; ++c) {
            if (c == column)
                continue;
            e[i][j++] = m.m[r][c];
        }
        // Advances only past a kept row, so leaving out row 1 packs rows 0, 2 and 3 into rows 0, 1
        // and 2 of e.
        ++i;
    }
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// The inverse by cofactors, over the determinant of the upper-left 3 x 3 (the whole determinant of a
// transform whose last column is 0, 0, 0, 1).
Matrix CofactorInverse(const Matrix& m)
{
    // The transform must be invertible: an axis scaled to zero makes this 0, and the division
    // below no longer gives finite numbers.
    const float determinant = MinorDeterminant(m, 3, 3);
    Matrix inverse;
    // The minor is taken with i and j swapped, which transposes the cofactors as an inverse
    // requires: element [0][1] is minus the minor without row 1 and column 0, over the
    // determinant.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inverse.m[i][j] = ((i + j) % 2 ? -1.0f : 1.0f) * MinorDeterminant(m, j, i) / determinant;
    return inverse;
}

void WriteBounds(MeshRecordWriter& out, const AABB& box)
{
    // Minimum before maximum, x, y, z each, 24 bytes in all; ReadBounds relies on this order.
    const float values[6] = {box.minimum.x, box.minimum.y, box.minimum.z,
                             box.maximum.x, box.maximum.y, box.maximum.z};
    out.WriteFloats(values, 6);
}

AABB ReadBounds(const uint8_t* in)
{
    AABB box;
    box.minimum.Set(RecordFloat(in), RecordFloat(in + 4), RecordFloat(in + 8));
    box.maximum.Set(RecordFloat(in + 12), RecordFloat(in + 16), RecordFloat(in + 20));
    return box;
}

Vector3d ReadPoint(const uint8_t* in)
{
    return {RecordFloat(in), RecordFloat(in + 4), RecordFloat(in + 8)};
}

// The attribute has the compiler check the arguments against the format: parameter 2 is the
// format, and the values start at parameter 3.
void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, not what fitted. A 600-character result
    // is thus clipped to the 511 characters in the buffer, and an error (negative) appends
    // nothing.
    if (length > 0)
        text.append(line, static_cast<size_t>(length) < sizeof(line) ? static_cast<size_t>(length)
                                                                     : sizeof(line) - 1);
}

// The rotation of rows 0 to 2 as a quaternion x, y, z, w.
void QuaternionOfRotation(const Matrix& transform, float q[4])
{
    const auto& m = transform.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // A positive trace keeps the root above 1, so dividing by it is harmless. The identity has
    // trace 3, root 2 and f 0.25, which gives 0, 0, 0, 1.
    if (trace > 0.0f) {
        const float root = std::sqrt(trace + 1.0f);
        const float f = 0.5f / root;
        q[3] = root * 0.5f;
        q[0] = (m[1][2] - m[2][1]) * f;
        q[1] = (m[2][0] - m[0][2]) * f;
        q[2] = (m[0][1] - m[1][0]) * f;
        return;
    }
    // Otherwise the largest diagonal element leads, which keeps the square root well away from
    // zero for a rotation. A half turn about z has the diagonal -1, -1, 1: i becomes 2, s is 2 and
    // q[2] is 1.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    // j and k follow i in cyclic order (i = 2 gives 0 and 1), which keeps the sign of the
    // difference used for q[3] right for each choice of i.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    q[i] = s * 0.5f;
    const float f = s != 0.0f ? 0.5f / s : 0.0f;
    q[3] = (m[j][k] - m[k][j]) * f;
    q[j] = (m[i][j] + m[j][i]) * f;
    q[k] = (m[i][k] + m[k][i]) * f;
}

} // namespace

int32_t CollisionPrimitive::KindFromName(const char* name)
{
    static constexpr struct {
        const char* prefix;
        int32_t kind;
    } kPrefixes[] = {{"cdsph", kCollisionSphere},
                     {"cdbox", kCollisionOrientedBox},
                     {"cdcyl", kCollisionCylinder},
                     {"cdtri", kCollisionTriangleList},
                     {"cdnul", kCollisionNull}};
    // The comparison is case-sensitive and covers five characters, so "cdsph_01" is a sphere,
    // while "CDSPH" matches nothing and becomes a plain box.
    for (const auto& entry : kPrefixes)
        if (std::strncmp(name, entry.prefix, 5) == 0)
            return entry.kind;
    return kCollisionBox;
}

CollisionPrimitive::CollisionPrimitive(InternedName primitiveName, int32_t position)
    : name(primitiveName), number(position)
{
    // The intended kind waits in the builder while type stays kCollisionUnbuilt; Build copies it
    // over. The bounds start empty so that the first point added sets them.
    auto builder = std::make_unique<CollisionPrimitiveBuilder>();
    builder->kind = KindFromName(primitiveName.Text());
    builder->bounds.SetEmpty();
    builder->transform.SetIdentity();
    m_shape = std::move(builder);
}

const TriangleList* CollisionPrimitive::GetTriangleList() const
{
    const auto* list = std::get_if<std::unique_ptr<TriangleList>>(&m_shape);
    return list ? list->get() : nullptr;
}

CollisionPrimitiveBuilder* CollisionPrimitive::GetBuilder()
{
    auto* builder = std::get_if<std::unique_ptr<CollisionPrimitiveBuilder>>(&m_shape);
    return builder ? builder->get() : nullptr;
}

const CollisionPrimitiveBuilder* CollisionPrimitive::GetBuilder() const
{
    const auto* builder = std::get_if<std::unique_ptr<CollisionPrimitiveBuilder>>(&m_shape);
    return builder ? builder->get() : nullptr;
}

bool CollisionPrimitive::Add(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Matrix* transform)
{
    auto* builder = std::get_if<std::unique_ptr<CollisionPrimitiveBuilder>>(&m_shape);
    if (type != kCollisionUnbuilt || !builder)
        return false;
    // Points are kept as given, without the transform applied. For an oriented box they must
    // already be in the space the transform leads to, because Build takes them back through its
    // inverse.
    for (const Vector3d* p : {&a, &b, &c}) {
        (*builder)->bounds.Grow(*p);
        (*builder)->points.push_back(*p);
    }
    // The last transform given wins and applies to all points, including those added before it.
    // Build reads it only for an oriented box.
    if (transform)
        (*builder)->transform = *transform;
    return true;
}

void CollisionPrimitive::Build()
{
    auto* held = std::get_if<std::unique_ptr<CollisionPrimitiveBuilder>>(&m_shape);
    if (type != kCollisionUnbuilt || !held)
        return;
    // The builder is moved out first because assigning any shape to m_shape destroys the
    // alternative held there, while the points and bounds are still read after that.
    const std::unique_ptr<CollisionPrimitiveBuilder> builder = std::move(*held);
    const Vector3d centre = Midpoint(builder->bounds);
    switch (builder->kind) {
    case kCollisionSphere: {
        // The sphere sits at the middle of the bounds and reaches the farthest point. Points
        // (0,0,0), (4,0,0) and (0,3,0) give the centre (2,1.5,0), the largest squared distance
        // 6.25 and the radius 2.5. Comparing squares leaves a single square root for the end.
        float largest = 0.0f;
        for (const Vector3d& p : builder->points)
            largest = std::max(largest, centre.DistanceSquared(p));
        CollisionSphere sphere;
        sphere.centre = centre;
        sphere.radius = std::sqrt(largest);
        // Squared from the rounded radius, not copied from largest, which is also how Read derives
        // it from the stored radius.
        sphere.radiusSquared = sphere.radius * sphere.radius;
        m_shape = sphere;
        break;
    }
    case kCollisionBox:
        m_shape = builder->bounds;
        break;
    case kCollisionCylinder: {
        float largest = 0.0f;
        // Only the distance across the z axis counts for the radius; the extent along z goes into
        // the base and the height below.
        for (const Vector3d& p : builder->points)
            largest = std::max(largest, centre.DistanceSquaredXY(p));
        CollisionCylinder cylinder;
        cylinder.base.Set(centre.x, centre.y, builder->bounds.minimum.z);
        cylinder.height = builder->bounds.maximum.z - builder->bounds.minimum.z;
        cylinder.radius = std::sqrt(largest);
        cylinder.radiusSquared = cylinder.radius * cylinder.radius;
        m_shape = cylinder;
        break;
    }
    case kCollisionTriangleList: {
        auto list = std::make_unique<TriangleList>();
        // The points lie in threes, one triangle after another, because Add appends a, b and c
        // together.
        list->Build(builder->points);
        m_shape = std::move(list);
        break;
    }
    case kCollisionOrientedBox: {
        // The inverse takes the points into the box's own space, where an axis-aligned fit is
        // enough. With a pure translation of (10,0,0), the point (12,1,0) counts as (2,1,0).
        const Matrix inverse = CofactorInverse(builder->transform);
        CollisionOrientedBox box;
        box.transform = builder->transform;
        box.localBounds.SetEmpty();
        for (const Vector3d& p : builder->points)
            box.localBounds.Grow(Transformed(p, inverse));
        m_shape = box;
        break;
    }
    default: // null
        m_shape = std::monostate{};
        break;
    }
    // Every kind, null included, keeps the bounds of the raw points. Setting the type afterwards
    // closes the primitive to further Add and Build calls.
    bounds = builder->bounds;
    type = builder->kind;
}

void CollisionPrimitive::Write(MeshRecordWriter& out, const Matrix* transform)
{
    out.WriteText(name.Text());
    out.WriteInt32(type);
    // Type and bounds make up the 28 bytes that Read views after the name. Transformed bounds
    // enclose the turned box, not the turned shape, so they can be looser than a fresh fit.
    WriteBounds(out, transform ? TransformedBounds(bounds, *transform) : bounds);
    const auto point = [&](const Vector3d& p) { return transform ? Transformed(p, *transform) : p; };
    switch (type) {
    case kCollisionSphere: {
        const CollisionSphere& sphere = std::get<CollisionSphere>(m_shape);
        const Vector3d centre = point(sphere.centre);
        // The squared radius is not stored, as Read works it out again; the cylinder does the
        // same.
        const float values[4] = {centre.x, centre.y, centre.z, sphere.radius};
        out.WriteFloats(values, 4);
        break;
    }
    case kCollisionBox: {
        const AABB& box = std::get<AABB>(m_shape);
        // The record holds only an axis-aligned box, so a rotated one is stored as the larger box
        // around its turned corners.
        WriteBounds(out, transform ? TransformedBounds(box, *transform) : box);
        break;
    }
    case kCollisionCylinder: {
        const CollisionCylinder& cylinder = std::get<CollisionCylinder>(m_shape);
        const Vector3d base = point(cylinder.base);
        const float values[5] = {base.x, base.y, base.z, cylinder.height, cylinder.radius};
        out.WriteFloats(values, 5);
        break;
    }
    case kCollisionTriangleList: {
        const TriangleList* list = GetTriangleList();
        const int32_t count = list ? list->triangleCount : 0;
        out.WriteInt32(count);
        // An empty list ends after its count, without bounds, and Read stops at the same place.
        if (count == 0)
            break;
        WriteBounds(out, transform ? TransformedBounds(list->bounds, *transform) : list->bounds);
        for (int32_t i = 0; i < 3 * count; ++i) {
            const Vector3d v = point(list->vertices[i]);
            const float values[3] = {v.x, v.y, v.z};
            out.WriteFloats(values, 3);
        }
        // Normals follow after all vertices, one per triangle, and go through TransformNormal
        // because they are directions, not positions.
        for (int32_t i = 0; i < count; ++i) {
            Vector3d n = list->normals[i];
            if (transform)
                transform->TransformNormal(list->normals[i], n);
            const float values[3] = {n.x, n.y, n.z};
            out.WriteFloats(values, 3);
        }
        break;
    }
    case kCollisionOrientedBox: {
        CollisionOrientedBox& box = std::get<CollisionOrientedBox>(m_shape);
        // Only the translation row changes; the rotation rows and the local bounds are written as
        // held. Since the change stays in the primitive, each further Write with a transform moves
        // the box again.
        if (transform) {
            const Vector3d moved =
                point({box.transform.m[3][0], box.transform.m[3][1], box.transform.m[3][2]});
            box.transform.m[3][0] = moved.x;
            box.transform.m[3][1] = moved.y;
            box.transform.m[3][2] = moved.z;
        }
        // The sixteen matrix floats go out row by row: 64 bytes, then 24 of bounds and 8 of words,
        // the 96 that Read views.
        out.WriteFloats(&box.transform.m[0][0], 16);
        WriteBounds(out, box.localBounds);
        out.WriteInt32(box.words[0]);
        out.WriteInt32(box.words[1]);
        break;
    }
    default: // null: no body
        break;
    }
}

std::unique_ptr<CollisionPrimitive> CollisionPrimitive::Read(MeshRecordReader& in, int32_t position,
                                                             const char*& failure)
{
    // Set in advance so that each exit on missing data can simply return null. Other failures
    // replace the text, and success clears it at the end.
    failure = "primitive record is cut short";
    std::string text;
    if (!in.ReadText(text))
        return nullptr;
    const uint8_t* head = in.View(28);
    if (!head)
        return nullptr;
    // The default constructor is private, so make_unique can't reach it and the object is created
    // with new here.
    std::unique_ptr<CollisionPrimitive> primitive(new CollisionPrimitive);
    primitive->name = InternedName(text.c_str());
    primitive->number = position;
    primitive->type = RecordInt32(head);
    primitive->bounds = ReadBounds(head + 4);
    switch (primitive->type) {
    case kCollisionSphere: {
        const uint8_t* body = in.View(16);
        if (!body)
            return nullptr;
        CollisionSphere sphere;
        sphere.centre = ReadPoint(body);
        sphere.radius = RecordFloat(body + 12);
        sphere.radiusSquared = sphere.radius * sphere.radius;
        primitive->m_shape = sphere;
        break;
    }
    case kCollisionBox: {
        const uint8_t* body = in.View(24);
        if (!body)
            return nullptr;
        primitive->m_shape = ReadBounds(body);
        break;
    }
    case kCollisionCylinder: {
        const uint8_t* body = in.View(20);
        if (!body)
            return nullptr;
        CollisionCylinder cylinder;
        cylinder.base = ReadPoint(body);
        cylinder.height = RecordFloat(body + 12);
        cylinder.radius = RecordFloat(body + 16);
        cylinder.radiusSquared = cylinder.radius * cylinder.radius;
        primitive->m_shape = cylinder;
        break;
    }
    case kCollisionTriangleList: {
        int32_t count = 0;
        if (!in.ReadInt32(count))
            return nullptr;
        // A triangle takes 48 bytes: three vertices and a normal of 12 each, after 24 bytes of
        // bounds. The 64-bit sum can't overflow, and the limit lets at most 44,739,242 triangles
        // through, so the int arithmetic below fits too.
        if (count < 0 || 24 + int64_t(count) * 48 > INT32_MAX) {
            failure = "triangle count is out of range";
            return nullptr;
        }
        // The type stays a triangle list while m_shape holds nothing, so GetTriangleList returns
        // null; Write turns that back into a count of 0.
        if (count == 0)
            break; // no record
        const uint8_t* body = in.View(static_cast<uint32_t>(24 + count * 48));
        if (!body)
            return nullptr;
        auto list = std::make_unique<TriangleList>();
        MyMem* memory = MyMem::Get();
        list->vertices = memory->NewArray<Vector3d>(static_cast<size_t>(count) * 3);
        list->normals = memory->NewArray<Vector3d>(static_cast<size_t>(count));
        if (!list->vertices || !list->normals) {
            failure = "triangle list can't be allocated";
            return nullptr;
        }
        // The count is set only once both arrays exist, so a list never claims triangles it has no
        // memory for.
        list->triangleCount = count;
        list->bounds = ReadBounds(body);
        const uint8_t* vertices = body + 24;
        for (int32_t i = 0; i < 3 * count; ++i)
            list->vertices[i] = ReadPoint(vertices + 12 * static_cast<size_t>(i));
        // Each triangle has 36 bytes of vertices. With two triangles the normals start at body +
        // 96 and end at 120, which is 24 + 2 * 48.
        const uint8_t* normals = vertices + 36 * static_cast<size_t>(count);
        for (int32_t i = 0; i < count; ++i)
            list->normals[i] = ReadPoint(normals + 12 * static_cast<size_t>(i));
        primitive->m_shape = std::move(list);
        break;
    }
    case kCollisionNull:
        break;
    case kCollisionOrientedBox: {
        const uint8_t* body = in.View(96);
        if (!body)
            return nullptr;
        CollisionOrientedBox box;
        // Row by row, as Write stored them: i = 13 lands in row 3, column 1, the y of the
        // translation.
        for (int i = 0; i < 16; ++i)
            box.transform.m[i / 4][i % 4] = RecordFloat(body + 4 * i);
        box.localBounds = ReadBounds(body + 64);
        box.words[0] = RecordInt32(body + 88);
        box.words[1] = RecordInt32(body + 92);
        primitive->m_shape = box;
        break;
    }
    // The unbuilt type 5 ends here as well, since a record can't carry a builder.
    default:
        failure = "primitive type is unknown";
        return nullptr;
    }
    failure = nullptr;
    return primitive;
}

void CollisionPrimitive::Emit(const Matrix& transform, const Vector3d& scale, GeometryCallback& receiver,
                              EngineHandle* stairs, uintptr_t user1, uintptr_t user2) const
{
    if (const CollisionSphere* sphere = GetSphere()) {
        // A sphere has a single radius, so the larger of the x and z scales is used: scale (2,5,3)
        // gives the factor 3, and y plays no part.
        const float factor = scale.x > scale.z ? scale.x : scale.z;
        receiver.OnSphere(Transformed(sphere->centre, transform), sphere->radius * factor, user1, user2);
    } else if (const AABB* box = GetBox()) {
        // The scale is applied to the corners in the box's own space, and the receiver gets the
        // transform separately to place them.
        const Vector3d minimum{box->minimum.x * scale.x, box->minimum.y * scale.y, box->minimum.z * scale.z};
        const Vector3d maximum{box->maximum.x * scale.x, box->maximum.y * scale.y, box->maximum.z * scale.z};
        receiver.OnBox(transform, minimum, maximum, user1, user2);
    } else if (const CollisionCylinder* cylinder = GetCylinder()) {
        receiver.OnCylinder(Transformed(cylinder->base, transform), cylinder->height * scale.z,
                            cylinder->radius * scale.x, user1, user2);
    } else if (const TriangleList* list = GetTriangleList()) {
        // Triangle i owns vertices 3i to 3i + 2, so triangle 2 uses 6, 7 and 8. Triangles carry
        // the stairs handle instead of the two user values, and scale is not applied to them here.
        for (int32_t i = 0; i < list->triangleCount; ++i)
            receiver.OnTriangle(stairs, Transformed(list->vertices[3 * i], transform),
                                Transformed(list->vertices[3 * i + 1], transform),
                                Transformed(list->vertices[3 * i + 2], transform));
    } else if (const CollisionOrientedBox* oriented = GetOrientedBox()) {
        Matrix placed;
        // The box's own transform comes first and the placement second, so the local bounds can be
        // passed on unchanged.
        Matrix::Multiply(oriented->transform, transform, placed);
        receiver.OnBox(placed, oriented->localBounds.minimum, oriented->localBounds.maximum, user1, user2);
    }
}

void CollisionPrimitive::EmitTransformed(const Matrix& world, const Matrix& local, const Matrix& combined,
                                         GeometryCallback& receiver, EngineHandle* stairs, uintptr_t user1,
                                         uintptr_t user2) const
{
    // Spheres and cylinders go through local and then world, while the other shapes use combined.
    // The caller must pass a combined matrix equal to those two steps, or the shapes of one object
    // drift apart.
    const auto place = [&](const Vector3d& p) { return Transformed(Transformed(p, local), world); };
    if (const CollisionSphere* sphere = GetSphere()) {
        receiver.OnSphere(place(sphere->centre), sphere->radius, user1, user2);
    } else if (const AABB* box = GetBox()) {
        receiver.OnBox(combined, box->minimum, box->maximum, user1, user2);
    } else if (const CollisionCylinder* cylinder = GetCylinder()) {
        receiver.OnCylinder(place(cylinder->base), cylinder->height, cylinder->radius, user1, user2);
    } else if (const TriangleList* list = GetTriangleList()) {
        for (int32_t i = 0; i < list->triangleCount; ++i)
            receiver.OnTriangle(stairs, Transformed(list->vertices[3 * i], combined),
                                Transformed(list->vertices[3 * i + 1], combined),
                                Transformed(list->vertices[3 * i + 2], combined));
    } else if (const CollisionOrientedBox* oriented = GetOrientedBox()) {
        Matrix placed;
        Matrix::Multiply(oriented->transform, combined, placed);
        receiver.OnBox(placed, oriented->localBounds.minimum, oriented->localBounds.maximum, user1, user2);
    }
}

void CollisionPrimitive::Render(const Matrix& transform, uint32_t colour) const
{
    // Without a queue there is nothing to draw into, so the call does nothing.
    DebugWireQueue* queue = DebugWireQueue::Get();
    if (!queue)
        return;
    if (const CollisionSphere* sphere = GetSphere()) {
        queue->DebugSphere(Transformed(sphere->centre, transform), sphere->radius, colour, kShapeValue);
    } else if (const AABB* box = GetBox()) {
        queue->DebugWireBox(box->minimum, box->maximum, transform, colour, kShapeValue);
    } else if (const CollisionCylinder* cylinder = GetCylinder()) {
        queue->DebugCylinder(Transformed(cylinder->base, transform), cylinder->height, cylinder->radius,
                             colour, kShapeValue);
    } else if (const TriangleList* list = GetTriangleList()) {
        for (int32_t i = 0; i < list->triangleCount; ++i)
            queue->AddWireTri(Transformed(list->vertices[3 * i], transform),
                              Transformed(list->vertices[3 * i + 1], transform),
                              Transformed(list->vertices[3 * i + 2], transform), colour, kTriangleValue);
    } else if (const CollisionOrientedBox* oriented = GetOrientedBox()) {
        // The same order as in Emit, so the drawn box stands where the emitted one does.
        Matrix placed;
        Matrix::Multiply(oriented->transform, transform, placed);
        queue->DebugWireBox(oriented->localBounds.minimum, oriented->localBounds.maximum, placed, colour,
                            kShapeValue);
    }
}

void CollisionPrimitive::Report(int32_t position, std::string& text) const
{
    static constexpr const char* kTypeWords[] = {"shpere",         "box",     "cylinder", "trisoup",
                                                 "null collision", "unknown", "obb"};
    // The table is indexed by type, so its order must follow the enum; the gap at 5 reads
    // "unknown". The range check is needed because type is a public field.
    const char* word = type >= 0 && type <= kCollisionOrientedBox ? kTypeWords[type] : "unknown";
    AppendFormat(text, "Primitive: %d = %s Type: %s\r\n", position, name.Text(), word);
    // Triangle lists, null shapes and unbuilt primitives match no branch below and get the type
    // line alone.
    if (const CollisionSphere* sphere = GetSphere()) {
        AppendFormat(text, "Center: %0.4f %0.4f %0.4f Radius: %0.4f\r\n", sphere->centre.x, sphere->centre.y,
                     sphere->centre.z, sphere->radius);
    } else if (const AABB* box = GetBox()) {
        AppendFormat(text, "Box: %0.4f %0.4f %0.4f     -    %0.4f %0.4f %0.4f\r\n", box->minimum.x,
                     box->minimum.y, box->minimum.z, box->maximum.x, box->maximum.y, box->maximum.z);
    } else if (const CollisionCylinder* cylinder = GetCylinder()) {
        AppendFormat(text, "Cylinder: base pos: %0.4f %0.4f %0.4f Height: %0.4f Radius: %0.4f\r\n",
                     cylinder->base.x, cylinder->base.y, cylinder->base.z, cylinder->height,
                     cylinder->radius);
    } else if (const CollisionOrientedBox* oriented = GetOrientedBox()) {
        const AABB& local = oriented->localBounds;
        AppendFormat(text, "OBB: (%0.4f,%0.4f,%0.4f) - (%0.4f,%0.4f,%0.4f)\r\n", local.minimum.x,
                     local.minimum.y, local.minimum.z, local.maximum.x, local.maximum.y, local.maximum.z);
        const auto& m = oriented->transform.m;
        for (int row = 0; row < 4; ++row)
            AppendFormat(text, "ROW%d: %0.4f %0.4f %0.4f %0.4f\r\n", row, m[row][0], m[row][1], m[row][2],
                         m[row][3]);
        float q[4];
        // Uses rows 0 to 2 only and expects them to be a pure rotation; scaled rows would not give
        // a unit quaternion.
        QuaternionOfRotation(oriented->transform, q);
        AppendFormat(text, "Quat: %0.4f %0.4f %0.4f %0.4f\r\n", q[0], q[1], q[2], q[3]);
    }
}
