// What a mesh sequence's render-option setters write into its custom material: skins and swaps, hidden
// materials, texture rolls and rotations, passes, texture factor, far plane, fog, interior lighting and the
// shadow switch; the options that reach the attached children.
#include "game_engine/anim/MeshSequence.h"

#include "game_engine/anim/MeshSequenceBase.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/EffectSwapEntry.h"
#include "game_engine/effects/SurfaceEffects.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderState.h"

namespace {

// Turns option calls on a sequence into changes of its custom material, which the drawing code
// later hands to the meshes. Three bit sets carry the switches: setMask for states forced on,
// clearMask for states forced off, and options for the pass choices. Values such as the texture
// factor and far plane live in a colour block that is requested when first needed. Setters that
// reach children do so after their own change, and even when this sequence has no custom material
// to write to. The surface effect calls at the end are handed to the sequence's effect object
// instead.
Material* MaterialOf(const char* name)
{
    MaterialFactory* materials = MaterialFactory::Get();
    return materials && name ? materials->GetMaterial(InternedName(name)) : nullptr;
}

} // namespace

bool MeshSequence::SetSkin(const char* skin, const char* tag)
{
    return SetSkinSuffix(skin, "skin", tag);
}

bool MeshSequence::SetSkinSuffix(const char* skin, const char* suffix, const char* tag)
{
    MeshSystem* system = GetMeshSystem();
    // The custom material is only asked for once a mesh system is known, since the skin swaps are
    // worked out by that system.
    CustomMaterial* custom = system ? GetCustomMaterial(true) : nullptr;
    return custom && system->AddSkinSwaps(*custom, skin, suffix, tag);
}

bool MeshSequence::SetSwapPackage(InternedName packageName, const char* tag)
{
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    // The package is looked up by this sequence's name together with the package name. If it is
    // not found, the call returns before touching the current swaps.
    const EffectSwapPackage* package = packages ? packages->FindSwapPackage(m_name, packageName) : nullptr;
    if (!package)
        return false;
    // Swaps under this tag are removed before the new ones are added, so the package replaces them
    // instead of adding to them.
    if (GetCustomMaterial(false))
        RemoveMaterial(tag);
    for (const EffectSwapEntry* entry : package->InNameOrder()) {
        // The two flags are tested independently, so one entry can both hide a material and swap
        // it.
        if (entry->flags & EffectSwapEntry::kHide)
            HideMaterial(entry->material.Text());
        if (entry->flags & EffectSwapEntry::kSwapMaterial)
            SwapMaterial(entry->material.Text(), entry->materialReplacement.Text(), tag);
        // A lighting swap changes nothing in the override.
    }
    return true;
}

void MeshSequence::SwapMaterial(const char* from, const char* to, const char* tag)
{
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->AddSwap(from, to, tag);
}

int32_t MeshSequence::RemoveMaterial(const char* tag)
{
    CustomMaterial* custom = GetCustomMaterial(false);
    if (!custom)
        return 0;
    custom->RemoveSwaps(tag);
    // The result is the number of swaps left after the removal, or 0 when there is no custom
    // material.
    return custom->swapCount;
}

void MeshSequence::HideMaterial(const char* name)
{
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->HideMaterial(name);
}

void MeshSequence::ShowMaterial(const char* name)
{
    CustomMaterial* custom = GetCustomMaterial(true);
    Material* material = MaterialOf(name);
    if (!custom || !custom->hide || !material)
        return;
    CustomHide& hide = *custom->hide;
    // The scan is bounded by the slot array as well as by count, and empty slots are passed over
    // because material is not null here.
    for (int32_t slot = 0; slot < hide.count && slot < CustomHide::kMaxMaterials; ++slot) {
        if (hide.materials[slot] != material)
            continue;
        // Only clearing the last used slot lowers count. With count 3, showing slot 2 gives count
        // 2, while showing slot 0 leaves a null there and count at 3. The state bit goes when
        // count reaches 0.
        hide.materials[slot] = nullptr;
        // Holes in the middle stay for the next hidden material.
        if (slot == hide.count - 1 && --hide.count == 0)
            custom->setMask &= ~uint32_t(RS_HIDE_MATERIAL);
        return;
    }
}

void MeshSequence::SetSpeedRollUV(Material* material, float speedU, float speedV)
{
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->SetScroll(material, speedU, speedV);
}

void MeshSequence::SetSpeedRotateUV(Material* material, float speed)
{
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->SetRotation(material, speed);
}

void MeshSequence::SetFirstPassState(bool on, bool recurse)
{
    // The option is worded the other way round: turning the first pass on clears kSecondPassOnly,
    // and turning it off sets it.
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->options = on ? custom->options & ~CustomMaterial::kSecondPassOnly
                             : custom->options | CustomMaterial::kSecondPassOnly;
    if (recurse)
        for (MeshSequence* child : m_children)
            child->SetFirstPassState(on, true);
}

void MeshSequence::SetSecondPassState(bool on, bool recurse)
{
    // As with the first pass, the bit means "off", so on clears it.
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->options = on ? custom->options & ~CustomMaterial::kNoSecondPass
                             : custom->options | CustomMaterial::kNoSecondPass;
    if (recurse)
        for (MeshSequence* child : m_children)
            child->SetSecondPassState(on, true);
}

void MeshSequence::SetTfactor(uint32_t colour, bool recurse)
{
    CustomMaterial* custom = GetCustomMaterial(true);
    // The state bit is set only after the colour is stored, so the bit is not raised when
    // EnsureColor gives no block.
    if (CustomColor* color = custom ? custom->EnsureColor() : nullptr) {
        color->tFactor = colour;
        custom->setMask |= RS_TFACTOR;
    }
    if (recurse)
        for (MeshSequence* child : m_children)
            child->SetTfactor(colour, true);
}

void MeshSequence::SetSecondPassMaterial(Material* material, bool recurse)
{
    CustomMaterial* custom = GetCustomMaterial(true);
    if (CustomColor* color = custom ? custom->EnsureColor() : nullptr) {
        color->secondMaterial = material;
        // The material pointer and this option bit go together; RemoveSecondPassMaterial undoes
        // both.
        custom->options |= CustomMaterial::kColorSecondMaterial;
    }
    if (recurse)
        for (MeshSequence* child : m_children)
            child->SetSecondPassMaterial(material, true);
}

void MeshSequence::RemoveSecondPassMaterial(bool recurse)
{
    if (CustomMaterial* custom = GetCustomMaterial(true)) {
        custom->options &= ~CustomMaterial::kColorSecondMaterial;
        // Only the pointer is reset. The block itself stays because it also holds the texture
        // factor and the far plane distance.
        if (custom->color)
            custom->color->secondMaterial = nullptr;
    }
    if (recurse)
        for (MeshSequence* child : m_children)
            child->RemoveSecondPassMaterial(true);
}

void MeshSequence::SetCustomYonState(bool on, float distance)
{
    CustomMaterial* custom = GetCustomMaterial(true);
    // Turning the far plane on needs the colour block to hold the distance. Turning it off just
    // drops the state bit, ignores distance and leaves the stored value alone.
    if (custom && on) {
        if (CustomColor* color = custom->EnsureColor()) {
            color->yon = distance;
            custom->setMask |= RS_YON;
        }
    } else if (custom) {
        custom->setMask &= ~uint32_t(RS_YON);
    }
    for (MeshSequence* child : m_children)
        child->SetCustomYonState(on, distance);
}

void MeshSequence::SetFogState(bool on)
{
    // Fog works through clearMask, so the sense is reversed: switching fog off adds the bit, and
    // switching it on removes it.
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->clearMask = on ? custom->clearMask & ~uint32_t(RS_FOG) : custom->clearMask | RS_FOG;
    for (MeshSequence* child : m_children)
        child->SetFogState(on);
}

void MeshSequence::SetOutside(bool outside)
{
    // Being outside is the absence of the interior state, so true clears the bit.
    if (CustomMaterial* custom = GetCustomMaterial(true))
        custom->setMask = outside ? custom->setMask & ~uint32_t(RS_INTERIOR) : custom->setMask | RS_INTERIOR;
    for (MeshSequence* child : m_children)
        child->SetOutside(outside);
}

bool MeshSequence::SetShadowState(bool on)
{
    // Without a shadow object the flag is left as it was and the caller gets false.
    if (!m_shadow)
        return false;
    // RenderMeshSequence tests this flag before it updates the shadow.
    SetFlag(kCastsShadow, on);
    return true;
}

void MeshSequence::FadeOutDecals(float value)
{
    if (DecalFactory* decals = DecalFactory::Get())
        for (Decal* decal : m_decals)
            decals->FadeOutDecal(decal, value);
}

bool MeshSequence::SurfaceEffectAlphaChange(int32_t target, float rate, int32_t sourceBlend,
                                            int32_t destBlend, int32_t recurse)
{
    // Here recurse is passed on to the effect object; this method does not walk the children
    // itself.
    return m_surfaceEffects.StartAlphaChange(target, rate, sourceBlend, destBlend, recurse);
}

bool MeshSequence::SurfaceEffectSecondPassChange(Material* material, uint32_t colour, float fadeIn,
                                                 float hold, float fadeOut, int32_t recurse)
{
    m_surfaceEffects.StartSecondPassChange(material, colour, fadeIn, hold, fadeOut, recurse);
    return true;
}

void MeshSequence::CancelSurfaceEffects(bool recurse)
{
    m_surfaceEffects.Cancel();
    if (recurse)
        for (MeshSequence* child : m_children)
            child->CancelSurfaceEffects(true);
}

void MeshSequence::CancelOwnAndChildEffects()
{
    // Passing false keeps this to the sequence and its direct children. Grandchildren keep their
    // effects, unlike with CancelSurfaceEffects(true), which goes down the whole tree.
    CancelSurfaceEffects(false);
    for (MeshSequence* child : m_children)
        child->CancelSurfaceEffects(false);
}
