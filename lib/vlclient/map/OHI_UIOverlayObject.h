// An item of an overhead-map overlay: a place on the continent and the child items it owns. Layers are such
// items; the image items of the markers hang below them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class OHI_UIOverlayObject {
public:
    OHI_UIOverlayObject() = default;
    virtual ~OHI_UIOverlayObject() = default;
    OHI_UIOverlayObject(const OHI_UIOverlayObject&) = delete;
    OHI_UIOverlayObject& operator=(const OHI_UIOverlayObject&) = delete;

    // Takes the item as the last child; returns it.
    template <class T> T* AddChild(std::unique_ptr<T> child)
    {
        T* added = child.get();
        m_children.push_back(std::move(child));
        return added;
    }
    // Deletes every child item.
    void RemoveAllChildren() { m_children.clear(); }
    const std::vector<std::unique_ptr<OHI_UIOverlayObject>>& GetChildren() const { return m_children; }

    // Map units of the continent.
    void SetPosition(float x, float y)
    {
        m_x = x;
        m_y = y;
    }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    std::vector<std::unique_ptr<OHI_UIOverlayObject>> m_children;
};
