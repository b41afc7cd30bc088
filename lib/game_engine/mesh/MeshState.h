// The per-placement state of one mesh item: its network id, when it was drawn, its action, whether it is
// destroyed, and where it and its animated sequence stand.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>

class CustomMaterial;
class LeafNode;
class Material;
class MeshAction;
class MeshItem;
class MeshSequence;
class PortalSystemState;
class Skeleton;
struct EffectScriptEvent;
struct Matrix;
struct MeshLodState;

// Made in arrays by the placement's PortalSystemState. Most operations take a scope: kScopeState acts on this
// state only, kScopeSpace on every state of the block whose item lies in this state's item's first portal
// space, kScopeAll on every state of the block. The action is made on first need and lives as long as the
// state; a handle kept past the state's release reads as empty.
class MeshState {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshstate;

    enum Flags : uint32_t {
        kUntouched = 0x1, // cleared by the first open or close
        kHasAction = 0x2,
        kHasSequence = 0x4,
        kItemEffect = 0x10, // the action was made with the item's level-of-detail record
        kDestroyed = 0x20,
    };
    enum Scope : int32_t { kScopeState = 9, kScopeSpace = 10, kScopeAll = 11 };
    // How far a destroyed item's sequence sits from the item's location.
    static constexpr float kDestroyedDropY = 0.08f;
    static constexpr float kDestroyedShiftZ = 0.19f;
    // Frames after its drawing during which an item counts as visible.
    static constexpr int32_t kVisibleFrames = 3;

    // A new state takes the next id of a process-wide counter that starts at -1 and counts down.
    MeshState();
    ~MeshState();
    MeshState(const MeshState&) = delete;
    MeshState& operator=(const MeshState&) = delete;

    // Binds the state to its item and placement: the item attaches its effects; an animated item gets its
    // action and sequence, another item with a level-of-detail curve an action holding it.
    void Init(MeshItem* meshItem, LeafNode* leafNode);

    EngineHandle* GetHandle() { return &handle; }
    // The state behind a handle of type 4 with an object; null for anything else.
    static MeshState* FromHandle(const EngineHandle* handle);
    // Starts the id counter again at -1 (tests).
    static void ResetGuidCounter() { s_nextGuid = -1; }

    void OpenMeshState();
    void CloseMeshState();
    // True without an action; otherwise after finishing a due transition, true unless open or moving.
    bool IsClosed();
    void SetMeshStateGuid(int32_t newGuid) { guid = newGuid; }
    int32_t GetMeshStateGuid() const { return guid; }
    // The action's sequence; with create, made when needed and placed where the item stands (a destroyed
    // item's a little lower and further back).
    MeshSequence* GetMeshStateSequence(bool create);
    // The item's world position and orientation, under the placement.
    void GetMeshStateLocation(Vector3d& position, Quaternion& orientation) const;
    // Appends "MeshState: <base name> (<name>) Guid: <guid>" and the item's report.
    void GetMeshStateInfo(std::string& text) const;
    bool IsVisible() const;
    bool SetDestroyedMeshState(bool destroyed);
    bool IsDestroyed() const { return (flags & kDestroyed) != 0; }
    // The swap table in force: the action's overrides when it has an action, else the item's.
    CustomMaterial* GetActiveMaterials() const;
    // The material the table puts in place of the key, or null.
    Material* GetActiveMaterial(const Material* key) const;
    void SetTfactor(uint32_t colour);

    bool FadeInKey(InternedName key, float value, int32_t scope);
    bool FadeOutKey(InternedName key, float value, int32_t scope);
    bool ToggleKey(InternedName key, float value, int32_t scope);
    bool SetEmitterTimeScale(InternedName key, float value, int32_t scope);
    bool TriggerAnimation(InternedName animation, int32_t scope);
    bool StopAnimation(InternedName animation, int32_t scope);
    // The surface effect of the key, tagged with the name, on items that take surface effects.
    bool AddSurfaceEffect(InternedName key, int32_t scope, const char* name);
    bool RemoveSurfaceEffect(int32_t scope, const char* name);
    // Only kScopeAll does anything: the block's interior lighting.
    bool SetInteriorLighting(InternedName light, float duration, int32_t scope);
    // A script event of the item's effects, handed to the action.
    int32_t TriggerScriptEvent(const EffectScriptEvent& event);

    // Advances the action of a drawn item.
    void UpdateAction();
    void AttachEmbeddedEffects(const Skeleton* skeleton, const Matrix& world);
    void CreateEffectPackage(InternedName baseName, const Skeleton* skeleton, const Matrix& world);
    // The action's level-of-detail record when it was made with the item's, else null.
    MeshLodState* GetItemEffectRecord() const;
    // The action, made when missing; null only without a memory manager.
    MeshAction* EnsureAction();
    // The placement's block, or null.
    PortalSystemState* GetBlock() const;

    int32_t guid;
    int32_t lastDrawn = 0; // the renderer's frame counter at the item's last drawing
    uint32_t flags = kUntouched;
    MeshItem* item = nullptr;
    LeafNode* leaf = nullptr;
    MeshAction* action = nullptr; // owned
    EngineHandle handle;

private:
    // Position and orientation of the item's world matrix.
    void Locate(Vector3d& position, Quaternion& orientation) const;
    // The space a scope-10 call reaches, or the block's "all states" value; false when the call reaches none.
    bool BroadcastSpace(int32_t scope, int32_t& space) const;

    static inline int32_t s_nextGuid = -1;
};
