// Swaps, hides, texture overrides and the records of custom materials.
#include "game_engine/render/CustomMaterial.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderState.h"
#include "utils/AsciiCase.h"

#include <cstring>
#include <string_view>

namespace {

// Keeps the changes one object makes to its materials: swaps for other materials, hidden
// materials, colours and moving texture coordinates. Names are resolved to materials through the
// factory when a change is added, so the lookups used later compare only pointers. The colour,
// hide and texture records are allocated on first use and belong to one CustomMaterial. The bits
// in setMask and options are updated along with the lists, so both must be changed together.
Material* Resolve(const char* name)
{
    MaterialFactory* factory = MaterialFactory::Get();
    return factory && name ? factory->GetMaterial(InternedName(name)) : nullptr;
}

// Takes the pointer by reference and nulls it, so releasing again does nothing and Ensure can
// create a fresh record.
template <class Record> void Release(Record*& record)
{
    if (record)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(record);
    record = nullptr;
}

// Returns the existing record unchanged or makes a new one. The result is null when there is no
// MyMem, so callers test it before use.
template <class Record> Record* Ensure(Record*& record)
{
    if (!record)
        if (MyMem* memory = MyMem::Get())
            record = memory->New<Record>();
    return record;
}

template <class Record> void CopyRecord(Record*& destination, const Record* source)
{
    // The contents are assigned into a record of the destination's own, so two materials never
    // share one that both would delete. A null source creates nothing.
    if (source && Ensure(destination))
        *destination = *source;
}

} // namespace

void CustomMaterial::ReleaseOverrides()
{
    Release(color);
    Release(hide);
    Release(uv);
}

void CustomMaterial::CopyFrom(const CustomMaterial& source)
{
    // Copying onto itself would release the records before they could be read.
    if (&source == this)
        return;
    // Records the source lacks must end up absent here too, and CopyRecord alone would leave the
    // old ones in place.
    ReleaseOverrides();
    options = source.options;
    setMask = source.setMask;
    clearMask = source.clearMask;
    spare = source.spare;
    swapCount = source.swapCount;
    for (int i = 0; i < kMaxSwaps; ++i) {
        swapFrom[i] = source.swapFrom[i];
        swapTo[i] = source.swapTo[i];
        swapTag[i] = source.swapTag[i];
    }
    CopyRecord(color, source.color);
    CopyRecord(uv, source.uv);
    CopyRecord(hide, source.hide);
}

CustomColor* CustomMaterial::EnsureColor()
{
    return Ensure(color);
}

CustomUV* CustomMaterial::EnsureUV()
{
    return Ensure(uv);
}

CustomHide* CustomMaterial::EnsureHide()
{
    return Ensure(hide);
}

bool CustomMaterial::AddSwap(const char* from, const char* to, const char* tag)
{
    if (swapCount >= kMaxSwaps)
        return false;
    // An unknown source fails the call, but an unknown replacement is stored as null, and FindSwap
    // then returns true with a null target.
    Material* source = Resolve(from);
    Material* replacement = Resolve(to);
    if (!source)
        return false;
    // A source already listed gets only a new target and keeps its old tag. A second entry would
    // never be reached, because FindSwap stops at the first match.
    for (int i = 0; i < swapCount; ++i)
        if (swapFrom[i] == source) {
            swapTo[i] = replacement;
            return true;
        }
    swapFrom[swapCount] = source;
    swapTo[swapCount] = replacement;
    // Interned, so the tag outlives the caller's text.
    swapTag[swapCount] = tag ? InternedName::Make(tag) : nullptr;
    ++swapCount;
    setMask |= RS_SWAP;
    return true;
}

void CustomMaterial::RemoveSwaps(const char* tag)
{
    if (tag) {
        const char* wanted = InternedName::Make(tag); // interned names ignore ASCII case
        for (int i = 0; i < swapCount && i < kMaxSwaps; ++i)
            if (swapFrom[i] && swapTag[i] == wanted) {
                swapFrom[i] = nullptr;
                swapTo[i] = nullptr;
                swapTag[i] = nullptr;
            }
        // Cleared entries in the middle stay as holes, which FindSwap skips, and only trailing
        // ones are cut off. With tags x, y, x, removing x empties slots 0 and 2 and lowers the
        // count from 3 to 2, since slot 1 is still used.
        while (swapCount > 0 && !swapFrom[swapCount - 1])
            --swapCount;
        if (swapCount > 0)
            return;
    }
    // Reached with a null tag, which drops every swap, or when no tagged entry is left. Only then
    // may the swap bits go.
    swapCount = 0;
    setMask &= ~(RS_SWAP | RS_SWAP_LIGHTING);
}

// Swaps each material for the first candidate sharing its name up to and including the '+'. With
// candidates "rock+a" and "rock+b", the material "rock+b" becomes "rock+a", while "rock+a" meets
// itself first and stays. The order of the candidates therefore matters.
bool CustomMaterial::SwapByPrefix(const std::vector<InternedName>& materials,
                                  const std::vector<InternedName>& candidates)
{
    RemoveSwaps(nullptr);
    bool added = false;
    for (const InternedName name : materials) {
        const std::string_view text = name.Text();
        const size_t plus = text.find('+');
        if (plus == std::string_view::npos)
            continue;
        const std::string_view prefix = text.substr(0, plus + 1);
        for (const InternedName candidate : candidates) {
            if (candidate == name)
                break;
            const std::string_view other = candidate.Text();
            if (other.size() >= prefix.size() && AsciiEqualsNoCase(other.substr(0, prefix.size()), prefix)) {
                // AddSwap stands on the left of the "or" so that it still runs once an earlier
                // swap has succeeded.
                added = AddSwap(name.Text(), candidate.Text(), nullptr) || added;
                break;
            }
        }
    }
    return added;
}

void CustomMaterial::HideMaterial(const char* name)
{
    Material* material = Resolve(name);
    if (!material || IsCountedHidden(material))
        return;
    if (!EnsureHide())
        return;
    setMask |= RS_HIDE_MATERIAL;
    for (int i = 0; i < hide->count; ++i)
        if (!hide->materials[i]) {
            hide->materials[i] = material;
            return;
        }
    hide->materials[hide->count] = material;
    if (++hide->count > CustomHide::kMaxCounted)
        hide->count = CustomHide::kMaxCounted;
}

// Looks at the list alone. IsHidden also requires the bit in setMask, so a filled list has no
// effect while that bit is off.
bool CustomMaterial::IsCountedHidden(const Material* material) const
{
    if (!hide)
        return false;
    for (int i = 0; i < hide->count && i < CustomHide::kMaxMaterials; ++i)
        if (hide->materials[i] == material)
            return true;
    return false;
}

bool CustomMaterial::IsHidden(const Material* material) const
{
    return (setMask & RS_HIDE_MATERIAL) && material && IsCountedHidden(material);
}

bool CustomMaterial::FindSwap(const Material* material, Material*& to) const
{
    // The test for a null source keeps a null material from matching a hole left by RemoveSwaps.
    for (int i = 0; i < swapCount && i < kMaxSwaps; ++i)
        if (swapFrom[i] && swapFrom[i] == material) {
            to = swapTo[i];
            return true;
        }
    return false;
}

void CustomMaterial::SetScroll(Material* material, float speedU, float speedV)
{
    if (!EnsureUV())
        return;
    int i = 0;
    while (i < uv->scrollCount && uv->scrollMaterial[i] != material)
        ++i;
    // The search ran to the end, so the material is new and starts at offset 0. A known one keeps
    // its offset, so a change of speed doesn't make the texture jump.
    if (i == uv->scrollCount) {
        if (i >= CustomUV::kMaxEntries)
            return;
        ++uv->scrollCount;
        uv->scrollMaterial[i] = material;
        uv->scrollOffsetU[i] = 0.0f;
        uv->scrollOffsetV[i] = 0.0f;
    }
    uv->scrollSpeedU[i] = speedU;
    uv->scrollSpeedV[i] = speedV;
    options |= kScroll;
}

void CustomMaterial::SetRotation(Material* material, float rate)
{
    if (!EnsureUV())
        return;
    // Rotation has its own list and count, so a material may both scroll and rotate. When the list
    // is full, a new material is dropped and the option bit is left as it was.
    int i = 0;
    while (i < uv->rotateCount && uv->rotateMaterial[i] != material)
        ++i;
    if (i == uv->rotateCount) {
        if (i >= CustomUV::kMaxEntries)
            return;
        ++uv->rotateCount;
        uv->rotateMaterial[i] = material;
        uv->rotateAngle[i] = 0.0f;
    }
    uv->rotateRate[i] = rate;
    options |= kRotate;
}
