// The client object of an animated barrier: it expands and retracts with the object it is linked to (a
// vehicle creation pad) and carries barriers on its bones while it moves.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

#include <array>
#include <cstdint>
#include <vector>

class ClientBarrier;

class ClientAnimatedBarrier : public ClientMapObject {
public:
    // The most barriers one animated barrier carries.
    static constexpr size_t kMaxBarriers = 64;
    // The reserved animation indices.
    enum Animation : uint32_t { kExpand = 0, kRetract = 1 };

    // Observes the manager-wide event 2 (all map objects exist).
    ClientAnimatedBarrier(GameObject* generic, ClientGameObjectProperties* record);

    // Event 2: with a linked object, the animations are set up, the retract plays, the linked object's
    // opened (140) and closed (141) events are watched and the barriers made. 140 expands, 141 retracts. A
    // deleted barrier or linked object (22) is forgotten.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Reserves the two animations, "expand" and "retract", with this object as their listener.
    void SetUpAnimations() override;
    // False without an animation system or while the animation has played since the last full retract;
    // otherwise it plays from the start time (advanced to it when above 0.01 s).
    bool PlayAnimation(uint32_t index, float startTime) override;
    // An expand's end stops the barriers; a retract's end also lets both animations play again.
    void OnAnimationCallback(int32_t index) override;
    using ClientGameObject::Update;
    // The base update; the animations advance here when the object was not drawn; while animating, every
    // barrier follows its bones.
    void Update(float seconds) override;
    bool WantsUpdate() override { return true; }
    bool IsChildSlotVisible(GameObject* /*child*/, int32_t /*slot*/) override { return true; }
    // Marks the object drawn and draws its shown children (and, in the skeleton debug display, the skeleton
    // of its first mesh sequence); it has no meshes of its own to draw.
    void Render(const RenderContext& context) override;

    // The barriers from the definition's "num_barriers", "barrier_angles", "barrier_names",
    // "barrier_bone_names_pos" and "barrier_bone_names_rot", placed at their bones.
    void CreateBarriers();

    const std::vector<ClientBarrier*>& GetChildBarriers() const { return m_childBarriers; }
    bool IsAnimating() const { return m_animating; }

private:
    // The pose of barrier i from its bones: the position bone's position, and the object's third angle plus
    // the barrier's; while moving, also the rotation bone's turn about the first axis.
    void PlaceBarrier(size_t i, Vector3d& position, EulerAngles16& angles, bool moving);
    GameObject* GetLinkedObject();
    void StopWatching(GameObject* object);

    std::array<bool, 2> m_played{};
    std::vector<ClientBarrier*> m_childBarriers;
    // The generic object of each barrier (null where the manager refused it), parallel to m_childBarriers.
    std::vector<GameObject*> m_childObjects;
    std::vector<InternedName> m_childNames;
    std::vector<int32_t> m_positionBones;
    std::vector<int32_t> m_rotationBones;
    std::vector<int32_t> m_barrierAngles;
    bool m_animating = false;
    GameObject* m_linked = nullptr;
    bool m_barriersBuilt = false;
};
