// The list of places (seats or mount points of the vehicle, not owned) that a vehicle's zone reaches, made
// by the zone's Initialize.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <class Point> class MountPointList {
public:
    // Makes the empty list; false when it can't be allocated.
    bool Create()
    {
        m_points.reset(new (std::nothrow) std::vector<Point*>);
        return m_points != nullptr;
    }
    bool Exists() const { return m_points != nullptr; }
    void Clear()
    {
        if (m_points)
            m_points->clear();
    }
    // Appends; a zone without its list keeps nothing.
    void Add(Point* point)
    {
        if (m_points)
            m_points->push_back(point);
    }
    size_t Count() const { return m_points ? m_points->size() : 0; }
    Point* At(size_t index) const { return index < Count() ? (*m_points)[index] : nullptr; }
    // The first place, in the order added, that the test finds free; null when none is.
    template <class IsFree> Point* FindFirst(IsFree isFree) const
    {
        if (!m_points)
            return nullptr;
        for (Point* point : *m_points) {
            if (point != nullptr && isFree(*point))
                return point;
        }
        return nullptr;
    }

private:
    std::unique_ptr<std::vector<Point*>> m_points;
};
