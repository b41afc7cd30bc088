// The client side of a carried or dropped item: its fade with the distance from the player while it lies in
// the world, its pickup and drop sounds by size, and its zoom levels.
#pragma once

#include "utils/InternedName.h"
#include "vlclient/objects/ClientGameObject.h"

#include <cstdint>

class ClientInventoryObjectProperties;
class GameObject;

class ClientInventoryObject : public ClientGameObject {
public:
    // Bits of the inventory flag word.
    enum InventoryFlag : uint32_t {
        kInventorySmoothZoom = 0x1, // the zoom factor moves toward its target step by step
        kInventoryMeshLoaded = 0x2, // ammunition: its meshes were loaded at its first drawing
    };
    // The surfaces of the drop sounds.
    enum Surface : int32_t { kSurfaceGrass = 0, kSurfaceMetal = 1, kSurfaceConcrete = 2 };

    // The record is the class's client inventory (or weapon) definition.
    ClientInventoryObject(GameObject* generic, ClientGameObjectProperties* record);
    ~ClientInventoryObject() override;
    // The client object manager's maker of the class.
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    // The client inventory object of the generic object, or null when its client object is none.
    static ClientInventoryObject* Of(GameObject* object);

    // The base reaction; then a move into a container leaves the update set unless the object still wants
    // updates, and a move out of every container joins it (when it wants updates).
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // False only for ammunition whose definition lacks the deployable flag (bit 7).
    bool WantsUpdate() override;
    int32_t GetVisibleChildCount() override { return 0; }
    // Fades with the squared distance from the player's object beyond half the definition's render range,
    // and is not drawn at all beyond it; then the base drawing.
    void Render(const RenderContext& context) override;

    // The pose an avatar takes holding it: 0 none, 1 pistol, 2 rifle, 3 low, 4 chaingun.
    virtual int32_t GetAnimationClass();
    // The next of the definition's zoom levels, round.
    virtual void NextZoomLevel();
    // The zoom factor toward the current level's value: at once, or with smooth zoom by steps of 0.25
    // that stop on the value.
    virtual void UpdateZoom();
    // The drop sound for the surface (grass, metal, concrete) by the definition's size class; the empty
    // name for a surface outside them.
    virtual InternedName GetDropSound(int32_t surface);
    InternedName GetPickupSound() const;

    // The definition's equip and holster times in seconds.
    float GetEquipTime() const;
    float GetHolsterTime() const;

    ClientInventoryObjectProperties* GetInventoryDefinition() const { return m_definition; }
    uint32_t GetInventoryFlags() const { return m_inventoryFlags; }
    void SetSmoothZoom(bool on) { SetInventoryFlags(kInventorySmoothZoom, on); }

    // The zoom as the avatar and the key actions read and reset it.
    float GetZoomFactor() override { return m_zoomFactor; }
    void SetZoomFactor(float factor) override { m_zoomFactor = factor; }
    int32_t GetZoomStep() override { return m_zoomLevel; }
    void SetZoomStep(int32_t step) override { m_zoomLevel = step; }

protected:
    void SetInventoryFlags(uint32_t bits, bool on)
    {
        m_inventoryFlags = on ? m_inventoryFlags | bits : m_inventoryFlags & ~bits;
    }
    // Moves the zoom factor toward the target as UpdateZoom says, with the threshold of being there.
    void StepZoomToward(float target, float threshold);
    // The entry of a drop sound table (size class x 3 + surface); -1 for a surface outside the three.
    int32_t DropSoundIndex(int32_t surface) const;

    int32_t m_zoomLevel = 0;

private:
    ClientInventoryObjectProperties* m_definition;
    uint32_t m_inventoryFlags = 0;
    float m_zoomFactor = 1.0f;
};
