// One placed copy of a mesh system inside a composite model's portal system: its transform, portal spaces,
// material substitutions and effects.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>

class CustomMaterial;
class LodCurve;
class MeshSequence;
class MeshState;
class MeshSystem;

// Items belong to their portal system; each has a mesh state per placement of the composite model, found by
// the item's index. The operations are virtual so that the mesh states' tests can stand in for an item.
class MeshItem {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshitem;
    // Portal-space codes.
    static constexpr int32_t kSpaceUndefined = 37;
    static constexpr int32_t kSpaceOutside = 14;

    enum Flags : uint32_t {
        kRegionItem = 0x1,  // its state is among the region states
        kNamedSpaces = 0x2, // portal spaces and item number from the name
        kAnimated = 0x4,    // skeleton and animation package
        kHasEffects = 0x8,  // the effect package definition has effects: takes surface effects
        kHasDefinition = 0x10,
        kHasSkeleton = 0x20,
        kHasMarkers = 0x40,
        kOutside = 0x80,
    };

    MeshItem() { matrix.SetIdentity(); }
    virtual ~MeshItem() = default;
    MeshItem(const MeshItem&) = delete;
    MeshItem& operator=(const MeshItem&) = delete;

    // Attaches the item's effect markers and named effect package for a state placed under the parent
    // matrix.
    virtual void AttachEffects(const Matrix& parent, MeshState& state) { (void)parent, (void)state; }
    // Whether the item has a surface effect of the key.
    virtual bool HasSurfaceEffect(InternedName key) const
    {
        (void)key;
        return false;
    }
    // Applies the material changes of the surface effect of the key under the tag to the target (or selects
    // the sequence's swap package); true when any material was found.
    virtual bool ApplySurfaceEffect(CustomMaterial* target, InternedName key, const char* tag,
                                    MeshSequence* sequence)
    {
        (void)target, (void)key, (void)tag, (void)sequence;
        return false;
    }
    // Appends the item's report.
    virtual void Report(std::string& text) const { (void)text; }

    int32_t type = 0;
    int32_t index = 0; // the slot of its state in the block
    int32_t itemNumber = 0;
    uint32_t flags = 0;
    int32_t portalSpace1 = kSpaceUndefined;
    int32_t portalSpace2 = kSpaceUndefined;
    InternedName name{"null"};
    InternedName baseName{"null"}; // the mesh system it places
    Vector3d position;
    Matrix matrix; // row vectors, translation in the last row
    MeshSystem* meshSystem = nullptr;
    CustomMaterial* customMaterial = nullptr; // owned, or null
    LodCurve* lodCurve = nullptr;
};
