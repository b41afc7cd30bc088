// An item of an overlay tree: a marker, icon, label, line, tile or layer of a map, with its children, its
// shown, enabled and selected states, its normal and selected colours, and the draw and pick walks.
#pragma once

#include "utils/InternedName.h"
#include "vlclient/map/OverlayColor.h"
#include "vlclient/map/OverlayContext.h"

#include <cstdint>
#include <memory>
#include <vector>

class UICanvas;

// The first child is the top-most: drawing runs from the last child to the first, picking from the first
// to the last. Colours and opacities multiply down the tree unless an item replaces them. Items are deleted
// by their owner; an item that owns its children deletes them with itself, otherwise they are detached.
//
// Class names are compared by address: every class has one static name string, from ClassName (static) or
// GetClassName (virtual).
class OHI_UIOverlayObject {
public:
    enum Flags : uint8_t {
        kReplaceOpacity = 0x01,
        kReplaceColor = 0x02,
        kShown = 0x04,
        kEnabled = 0x08,
        kSelected = 0x10,
        kOwnsChildren = 0x20,
    };
    // Where AddChild puts a child: on top, at the bottom, just above or just below another child.
    enum Place : int32_t { kOnTop = 0, kAtBottom = 1, kAbove = 2, kBelow = 3 };

    // Shown and owning its children; added on top of the parent's children when there is a parent.
    explicit OHI_UIOverlayObject(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);
    virtual ~OHI_UIOverlayObject();
    OHI_UIOverlayObject(const OHI_UIOverlayObject&) = delete;
    OHI_UIOverlayObject& operator=(const OHI_UIOverlayObject&) = delete;

    static const char* ClassName();
    virtual const char* GetClassName() const { return ClassName(); }
    // The class's name or one of its bases' names, by address.
    virtual bool IsA(const char* className) const;

    // A constant normal (selected false) or selected colour.
    virtual void SetStateColor(uint32_t color, bool selected);
    // The colour now, multiplied by each of its modifiers in order.
    virtual uint32_t GetStateColor(bool selected);
    // Every overlay object draws itself; the draw walk asks once.
    bool WantsDraw() const { return true; }
    // Drawn before and after the children, in the colour ApplyColor left on the canvas.
    virtual void DrawSelf(UICanvas& canvas, const OverlayContext& context);
    virtual void DrawAfterChildren(UICanvas& canvas, const OverlayContext& context);
    virtual void SetShown(bool shown);
    virtual bool IsShown() const { return (m_flags & kShown) != 0; }
    // A change deselects the item and its whole subtree; the same value changes nothing.
    virtual void SetEnabled(bool enabled);
    // Enabled, shown, and the parent shown in the tree.
    virtual bool IsEnabled() const;
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const { return (m_flags & kSelected) != 0; }
    // Keeps the hit item of the smallest distance in best (the first found on ties). Without recursive the
    // walk covers the item it starts on (depth 1) and its direct children only.
    virtual void FindAt(const OverlayContext& context, const OverlayPoint& point, bool enabledOnly,
                        bool recursive, const char* className, OHI_UIOverlayObject*& best,
                        float& bestDistance, int depth = 1);
    // Appends every item of the class that meets the rectangle, a parent before its children.
    virtual void CollectInRect(const OverlayContext& context, const OverlayRect& rect,
                               std::vector<OHI_UIOverlayObject*>& out, bool enabledOnly, bool recursive,
                               const char* className, int depth = 1);
    // Multiplies (or replaces) the canvas's colour and opacity by the item's current colour.
    virtual void ApplyColor(UICanvas& canvas);
    // Points and rectangles in absolute screen pixels; the base item is never hit.
    virtual bool HitTest(const OverlayContext& context, const OverlayPoint& point, float& distance);
    virtual bool IntersectsRect(const OverlayContext& context, const OverlayRect& rect);
    // Adds the item's placement to the context; the base item adds nothing.
    virtual void ApplyTransform(OverlayContext& context);

    // Tree. Null arguments are ignored; an item is never made its own child or added twice.

    // Moves the child here, placed by the mode (any other mode acts as kAbove); a relative that is not
    // another child of this item counts as none: kAbove then puts the child at the bottom, kBelow on top.
    OHI_UIOverlayObject* AddChild(OHI_UIOverlayObject* child, int32_t mode = kOnTop,
                                  OHI_UIOverlayObject* relative = nullptr);
    // Unlinks the child from its own parent, whichever item it is called on.
    void RemoveChild(OHI_UIOverlayObject* child);
    // Nothing for the current parent, whatever the mode.
    void SetParent(OHI_UIOverlayObject* parent, int32_t mode = kOnTop,
                   OHI_UIOverlayObject* relative = nullptr);
    void BringToFront();
    void SendToBack();
    // Deletes every child.
    void DeleteChildren();
    // Every child moves, in the same order, to the new parent by the mode; with no new parent they are only
    // detached.
    void MoveChildrenTo(OHI_UIOverlayObject* newParent, int32_t mode = kOnTop,
                        OHI_UIOverlayObject* relative = nullptr);
    OHI_UIOverlayObject* FindChildByName(InternedName name) const;
    OHI_UIOverlayObject* FindNextSiblingByName(InternedName name) const;
    OHI_UIOverlayObject* FindChildById(int32_t id) const;
    OHI_UIOverlayObject* FindFirstChildOfClass(const char* className) const;
    OHI_UIOverlayObject* FindLastChildOfClass(const char* className) const;
    OHI_UIOverlayObject* FindNextSiblingOfClass(const char* className) const;
    OHI_UIOverlayObject* FindPrevSiblingOfClass(const char* className) const;
    // With recursive, false as soon as an ancestor is not; then the item's own state.
    bool IsShownInTree(bool recursive) const;
    bool IsEnabledInTree(bool recursive) const;

    // Colours.

    void SetColor(uint32_t color) { SetStateColor(color, false); }
    void SetSelectedColor(uint32_t color) { SetStateColor(color, true); }
    uint32_t GetColor() { return GetStateColor(false); }
    // The selected colour while the item is selected and enabled in its tree, else the normal one.
    uint32_t GetCurrentColor();
    void CopyStateColor(const OverlayColor& source, bool selected);
    OverlayColor& GetStateColorValue(bool selected) { return m_colors[selected ? 1 : 0]; }
    const OverlayColor& GetStateColorValue(bool selected) const { return m_colors[selected ? 1 : 0]; }
    // A copy of the source multiplied into the normal or selected colour from now on.
    void AddColorModifier(const OverlayColor* source, bool selected);
    void SetStateColorKeys(const OverlayColor::Step* steps, int32_t count, int32_t loops, bool selected);
    void BlinkStateColor(uint32_t colorA, uint32_t holdA, uint32_t colorB, uint32_t holdB, int32_t loops,
                         bool selected);
    void PulseStateColor(uint32_t colorA, uint32_t fadeTime, uint32_t colorB, uint32_t returnTime,
                         int32_t loops, bool selected);
    // Selects the children of the class that can be (enabled in their tree), deeper with recursive.
    void SelectDescendants(bool recursive, const char* className);
    void DeselectDescendants(bool recursive, const char* className);

    // Drawing and picking, from this item with the placements of its ancestors.

    // Draws the item and its shown children, bottom to top, with the canvas state saved around it.
    void Draw(UICanvas& canvas, const OverlayContext& context);
    // The root's placement first, then each item's down to this one.
    void ApplyTreeTransforms(OverlayContext& context);
    bool HitTestAt(const OverlayPoint& point, float& distance);
    OHI_UIOverlayObject* FindItemAt(const OverlayPoint& point, bool enabledOnly, const char* className);
    // The number of items collected.
    int32_t CollectItemsInRect(const OverlayRect& rect, std::vector<OHI_UIOverlayObject*>& out,
                               bool enabledOnly, const char* className);
    void ScreenToWorld(const OverlayPoint& point, OverlayPoint& out);
    void WorldToScreen(const OverlayPoint& point, OverlayPoint& out);
    float GetZoom();

    // Fields.

    void SetFlag(uint8_t flag, bool on) { m_flags = on ? uint8_t(m_flags | flag) : uint8_t(m_flags & ~flag); }
    uint8_t GetFlags() const { return m_flags; }
    OHI_UIOverlayObject* GetParent() const { return m_parent; }
    OHI_UIOverlayObject* GetFirstChild() const { return m_firstChild; }
    OHI_UIOverlayObject* GetLastChild() const { return m_lastChild; }
    OHI_UIOverlayObject* GetNextSibling() const { return m_nextSibling; }
    OHI_UIOverlayObject* GetPrevSibling() const { return m_prevSibling; }
    int32_t GetChildCount() const { return m_childCount; }

    InternedName name{""};
    // A key the owner gives, never an address.
    int32_t id = 0;

private:
    // Unlinks this item from its parent.
    void Unlink();
    // Draw, for an item whose ancestors are known to be shown.
    void DrawShown(UICanvas& canvas, const OverlayContext& context);
    bool Gated(bool enabledOnly) const;

    OverlayColor m_colors[2];
    std::vector<std::unique_ptr<OverlayColor>> m_colorModifiers[2];
    uint8_t m_flags = kShown | kOwnsChildren;
    int16_t m_childCount = 0;
    OHI_UIOverlayObject* m_parent = nullptr;
    OHI_UIOverlayObject* m_firstChild = nullptr;
    OHI_UIOverlayObject* m_lastChild = nullptr;
    OHI_UIOverlayObject* m_nextSibling = nullptr;
    OHI_UIOverlayObject* m_prevSibling = nullptr;
};
