// A sphere for quick tests: centre and radius, ray and segment intersection, and the sphere around a set of
// points.
#pragma once

class BoundingSphere {
public:
    // Where FromPoints gets its points.
    class PointSource {
    public:
        virtual ~PointSource() = default;
        virtual int GetPointCount() const = 0;
        // The point with the given index, 0..GetPointCount() - 1.
        virtual void GetPoint(int index, float& x, float& y, float& z) const = 0;
    };

    // A zero sphere at the origin.
    BoundingSphere() = default;
    BoundingSphere(float x, float y, float z, float radius);

    // True when the line through origin along direction (of unit length) meets the sphere; a tangent is a
    // miss. From an origin inside the sphere the hit is where the ray along direction leaves it; from
    // outside it is the first crossing along direction, which lies behind the origin when the sphere does.
    // hit may be null and is left as it is on a miss.
    bool IntersectRay(const float origin[3], const float direction[3], float* hit) const;
    // As IntersectRay, but false when the hit lies behind the origin.
    bool IntersectRayForward(const float origin[3], const float direction[3], float* hit) const;
    // As IntersectRayForward, and also false when the hit is farther from the origin than length.
    bool IntersectSegment(const float origin[3], const float direction[3], float length, float* hit) const;

    // Replaces this sphere by one that encloses every point of the source (Ritter's construction: the
    // widest of the axis-extreme pairs, then grown for each point outside). A source without points gives a
    // zero sphere at the origin.
    void FromPoints(const PointSource& source);

    const float* Centre() const { return m_centre; }
    float Radius() const { return m_radius; }
    float RadiusSquared() const { return m_radiusSquared; }

private:
    // The hit of IntersectRay written into hit; false on a miss.
    bool Hit(const float origin[3], const float direction[3], float hit[3]) const;

    float m_centre[3] = {0, 0, 0};
    float m_radius = 0;
    float m_radiusSquared = 0;
};
