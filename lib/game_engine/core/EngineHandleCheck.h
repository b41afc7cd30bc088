// The check every engine interface member makes of each handle the game passes it.
#pragma once

#include "game_engine/core/EngineHandle.h"

#include <cstdint>

class Animation;
class AnimationSystem;
class BoneTemplate;
class CollisionRepresentation;
class CollisionZone;
class DynamicLight;
class Effect;
class EffectPackage;
class Effector;
class FastPhysicsObject;
class FlatFile;
class LeafNode;
class Material;
class MeshSequence;
class MeshState;
class MeshSystem;
struct PortalMembership;
class QuadTree;
class SpherePack;
class SpherePackFactory;
class Texture;
class UberMesh;
class VertexBuffer;

// The type code a checked handle must carry and the object name its messages print. A bone template is
// optional: a null handle pointer means no template and prints nothing.
template <class T> struct EngineHandleKind;

template <int32_t Type, bool Optional = false> struct EngineHandleKindOf {
    static constexpr int32_t type = Type;
    static constexpr bool optional = Optional;
};

// clang-format off
template <> struct EngineHandleKind<MeshSystem> : EngineHandleKindOf<EHT_MESH_SYSTEM> { static constexpr const char* name = "MeshSystem"; };
template <> struct EngineHandleKind<MeshSequence> : EngineHandleKindOf<EHT_MESH_SEQUENCE> { static constexpr const char* name = "MeshSequence"; };
template <> struct EngineHandleKind<Effector> : EngineHandleKindOf<EHT_EFFECTOR> { static constexpr const char* name = "Effector"; };
template <> struct EngineHandleKind<Effect> : EngineHandleKindOf<EHT_EFFECT> { static constexpr const char* name = "Effect"; };
template <> struct EngineHandleKind<EffectPackage> : EngineHandleKindOf<EHT_EFFECT_PACKAGE> { static constexpr const char* name = "EffectPackage"; };
template <> struct EngineHandleKind<QuadTree> : EngineHandleKindOf<EHT_QUAD_TREE> { static constexpr const char* name = "QuadTree"; };
template <> struct EngineHandleKind<Material> : EngineHandleKindOf<EHT_MATERIAL> { static constexpr const char* name = "Material"; };
template <> struct EngineHandleKind<SpherePackFactory> : EngineHandleKindOf<EHT_SPHERE_PACK_FACTORY> { static constexpr const char* name = "SpherePackFactory"; };
template <> struct EngineHandleKind<SpherePack> : EngineHandleKindOf<EHT_SPHERE_PACK> { static constexpr const char* name = "SpherePack"; };
template <> struct EngineHandleKind<VertexBuffer> : EngineHandleKindOf<EHT_VERTEX_BUFFER> { static constexpr const char* name = "VertexBuffer"; };
template <> struct EngineHandleKind<MeshState> : EngineHandleKindOf<EHT_MESH_STATE> { static constexpr const char* name = "MeshState"; };
template <> struct EngineHandleKind<Animation> : EngineHandleKindOf<EHT_ANIMATION> { static constexpr const char* name = "Animation"; };
template <> struct EngineHandleKind<CollisionRepresentation> : EngineHandleKindOf<EHT_COLLISION_REPRESENTATION> { static constexpr const char* name = "CollisionRepresentation"; };
template <> struct EngineHandleKind<LeafNode> : EngineHandleKindOf<EHT_LEAF_NODE> { static constexpr const char* name = "LeafNode"; };
template <> struct EngineHandleKind<AnimationSystem> : EngineHandleKindOf<EHT_ANIMATION_SYSTEM> { static constexpr const char* name = "AnimationSystem"; };
template <> struct EngineHandleKind<Texture> : EngineHandleKindOf<EHT_TEXTURE> { static constexpr const char* name = "Texture"; };
template <> struct EngineHandleKind<DynamicLight> : EngineHandleKindOf<EHT_DYNAMIC_LIGHT> { static constexpr const char* name = "DynamicLight"; };
template <> struct EngineHandleKind<BoneTemplate> : EngineHandleKindOf<EHT_BONE_TEMPLATE, true> { static constexpr const char* name = "BoneTemplate"; };
template <> struct EngineHandleKind<CollisionZone> : EngineHandleKindOf<EHT_COLLISION_ZONE> { static constexpr const char* name = "CollisionZone"; };
template <> struct EngineHandleKind<PortalMembership> : EngineHandleKindOf<EHT_PORTAL_MEMBERSHIP> { static constexpr const char* name = "PortalMembership"; };
template <> struct EngineHandleKind<FastPhysicsObject> : EngineHandleKindOf<EHT_FAST_PHYSICS_OBJECT> { static constexpr const char* name = "FastPhysicsObject"; };
template <> struct EngineHandleKind<FlatFile> : EngineHandleKindOf<EHT_FLAT_FILE> { static constexpr const char* name = "FlatFile"; };
template <> struct EngineHandleKind<UberMesh> : EngineHandleKindOf<EHT_UBER_MESH> { static constexpr const char* name = "UberMesh"; };
// clang-format on

// The untyped check. Each failure prints through the engine log, which keeps it out of sight, and nothing
// else happens:
// - a null handle pointer: "Null <name> Pointer Passed to <label>" (nothing for an optional kind);
// - a type field other than the expected one: "<name> Pointer Invalid, bogus type field. <label>", followed,
//   when the object field is null too, by the empty-contents message;
// - a null object field: "<name> Pointer Has Empty Contents. <label>.".
// Returns the object, or null when the check failed.
void* CheckEngineHandle(const EngineHandle* handle, int32_t type, const char* name, const char* label,
                        bool optional);

// The check of a handle to a T, with the member's own label; the object, or null on failure (the member then
// returns its failure value). For a bone template null also stands for no template.
template <class T> T* CheckHandle(const EngineHandle* handle, const char* label)
{
    using Kind = EngineHandleKind<T>;
    return static_cast<T*>(CheckEngineHandle(handle, Kind::type, Kind::name, label, Kind::optional));
}
