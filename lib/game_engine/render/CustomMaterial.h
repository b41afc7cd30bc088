// Per-instance overrides put on top of a material, and their colour, texture-coordinate and hide records.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class Material;

// The values an override's masks take from it: RS_YON the far distance, RS_DESTBLEND and RS_SOURCEBLEND the
// blend factors, RS_TFACTOR the texture factor; the colour scales serve RS_LIGHT_MODULATION and the second
// material option 0x10.
struct CustomColor {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomColor;
    float yon = 1024.0f;
    float ambientScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // a, r, g, b
    float diffuseScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // a, r, g, b
    float specularScale[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // a, r, g, b
    int32_t destBlend = 0;
    int32_t srcBlend = 0;
    Material* secondMaterial = nullptr;
    uint32_t tFactor = 0xFFFFFFFF;
};

// Texture scrolling and rotation that replace a texture stage's own for one instance, each keyed by the
// material drawn. The accumulated offsets and angles are written back after every use.
struct CustomUV {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomUV;
    static constexpr int kMaxEntries = 4;

    int32_t scrollCount = 0;
    Material* scrollMaterial[kMaxEntries] = {};
    float scrollSpeedU[kMaxEntries] = {}; // texture units per second
    float scrollSpeedV[kMaxEntries] = {};
    float scrollOffsetU[kMaxEntries] = {};
    float scrollOffsetV[kMaxEntries] = {};
    int32_t rotateCount = 0;
    Material* rotateMaterial[kMaxEntries] = {};
    float rotateRate[kMaxEntries] = {}; // radians per second
    float rotateAngle[kMaxEntries] = {};
};

// Materials the instance does not draw; null entries are holes.
struct CustomHide {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomHide;
    static constexpr int kMaxMaterials = 16;
    // The list never counts more than this many.
    static constexpr int kMaxCounted = 15;

    int32_t count = 0;
    Material* materials[kMaxMaterials] = {};
};

// A per-instance override: render-state bits forced on and off over the material's block (with the override
// bits RS_SWAP, RS_HIDE_MATERIAL, RS_LIGHT_MODULATION and RS_INTERIOR), material swaps and the value records,
// which are separate small allocations made only for the instances that need them. Pooled; names resolve
// through the registered MaterialFactory, and without one the operations that take names do nothing.
class CustomMaterial {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Custommaterial;
    static constexpr int kMaxSwaps = 16;

    // options bits.
    enum Options : uint32_t {
        kSecondPassOnly = 0x1,
        kNoSecondPass = 0x2,
        kScroll = 0x4,
        kRotate = 0x8,
        kColorSecondMaterial = 0x10,
    };

    CustomMaterial() = default;
    ~CustomMaterial() { ReleaseOverrides(); }
    CustomMaterial(const CustomMaterial&) = delete;
    CustomMaterial& operator=(const CustomMaterial&) = delete;

    // Frees the colour, hide and texture records and forgets them.
    void ReleaseOverrides();
    // Becomes a copy of the source: the words, all swap entries and a copy of each record the source has.
    // The records held before are freed first.
    void CopyFrom(const CustomMaterial& source);
    // Create the record with its defaults when missing; the record, or null without a memory manager.
    CustomColor* EnsureColor();
    CustomUV* EnsureUV();
    CustomHide* EnsureHide();

    // Draws the material named from as the one named to. A material already listed is re-pointed (its tag
    // stays); a full list takes nothing. True when the list changed.
    bool AddSwap(const char* from, const char* to, const char* tag);
    // Null removes every swap; a tag clears the entries of that tag (case ignored), leaving holes, and the
    // count shrinks past trailing holes. The swap bits go once no entry is counted.
    void RemoveSwaps(const char* tag);
    // After removing every swap: each name of materials with a '+' is swapped to the first candidate that
    // shares its text up to and including that '+', unless a candidate equal to the name comes first. True
    // when a swap was added.
    bool SwapByPrefix(const std::vector<InternedName>& materials,
                      const std::vector<InternedName>& candidates);
    // Stops the instance drawing the material.
    void HideMaterial(const char* name);

    // Texture overrides of one material: a scroll or rotation entry, replacing the speeds or rate of an entry
    // for the same material; at most four of each. They set kScroll and kRotate.
    void SetScroll(Material* material, float speedU, float speedV);
    void SetRotation(Material* material, float rate);

    // True when the material is among the counted swap sources; to receives its replacement.
    bool FindSwap(const Material* material, Material*& to) const;
    // True when the hide list is in use and counts the material.
    bool IsHidden(const Material* material) const;

    uint32_t options = 0;
    uint32_t setMask = 0;
    uint32_t clearMask = 0;
    uint32_t spare = 0;
    int32_t swapCount = 0; // entries of the swap lists in use
    Material* swapFrom[kMaxSwaps] = {};
    Material* swapTo[kMaxSwaps] = {};
    const char* swapTag[kMaxSwaps] = {}; // interned, or null
    CustomColor* color = nullptr;
    CustomUV* uv = nullptr;
    CustomHide* hide = nullptr;

private:
    bool IsCountedHidden(const Material* material) const;
};
