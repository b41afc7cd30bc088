// Mesh-system lookups: meshes, sections, skeletons and levels by name, material lists, material use and the
// skin and material swaps, and the bones deform sections use.
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/effects/DecalProjector.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"

#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/PortalSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Compares pointers, not text, so both the list and the name must hold interned strings; the same
// text at another address would count as missing.
bool Holds(const std::vector<const char*>& list, const char* name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A null material counts as no overlay, so callers may use the material freely once this returns
// true.
bool IsOverlay(const Material* material)
{
    return material && (material->flags & Material::kOverlay);
}

// The name up to its first '+'.
std::string BaseOf(const char* name)
{
    // "brick+moss" gives "brick"; a name without a '+' comes back whole.
    const char* plus = std::strchr(name, '+');
    return plus ? std::string(name, plus) : std::string(name);
}

} // namespace

// Writes at most capacity names and returns how many were written, so a result equal to capacity
// may mean that some were left out.
int32_t MeshSystem::GetMeshes(const char** names, int32_t capacity) const
{
    int32_t count = 0;
    for (const auto& [meshName, mesh] : meshes)
        if (count < capacity)
            names[count++] = meshName.Text();
    return count;
}

// An unknown mesh gives 0. Null sections are skipped, so a position in names need not be the
// section's index, and two sections sharing a material list its name twice.
int32_t MeshSystem::GetMeshSections(InternedName meshName, const char** names, int32_t capacity) const
{
    const Mesh* mesh = FindMesh(meshName);
    int32_t count = 0;
    for (int32_t i = 0; mesh && i < mesh->sectionCount && count < capacity; ++i)
        if (const MeshSection* section = mesh->GetSection(i))
            names[count++] = section->materialName;
    return count;
}

// The first section with the material answers, matched by interned pointer. On false, text and
// vertexBytes are left as the caller set them.
bool MeshSystem::GetMeshSectionInfo(InternedName meshName, InternedName materialName, const char*& text,
                                    int32_t& vertexBytes) const
{
    const Mesh* mesh = FindMesh(meshName);
    for (int32_t i = 0; mesh && i < mesh->sectionCount; ++i) {
        const MeshSection* section = mesh->GetSection(i);
        if (!section || section->materialName != materialName.Text())
            continue;
        text = section->GetInfo();
        vertexBytes = section->vertexBytes;
        return true;
    }
    return false;
}

// Appends to names without clearing it, and returns the number of skeletons rather than the size
// of the list.
int32_t MeshSystem::GetSkeletons(std::vector<const char*>& names) const
{
    for (const auto& [skeletonName, skeleton] : skeletons)
        names.push_back(skeletonName.Text());
    return static_cast<int32_t>(skeletons.size());
}

// Asks the skeletons first when the flag says there are some, then falls back to the meshes in map
// order. Null when neither has the level.
Mesh* MeshSystem::GetLodMesh(int32_t level) const
{
    if (flags & kHasSkeletons)
        for (const auto& [skeletonName, skeleton] : skeletons)
            if (skeleton->level == level) {
                if (Mesh* mesh = skeleton->GetFirstEntryMesh())
                    return mesh;
                // Only the first skeleton of the level is asked; if it has no entry mesh, the
                // search moves on to the plain meshes.
                break;
            }
    for (const auto& [meshName, mesh] : meshes) {
        const int32_t space = mesh->portalSpace;
        // The level is the portal space less 1000, so a space of 1003 within the range is level 3.
        // Spaces outside the range count as level 0, which makes an ordinary mesh the answer for
        // level 0.
        const int32_t meshLevel = space >= kLod1 && space <= kLod9 ? space - 1000 : 0;
        if (meshLevel == level)
            return mesh;
    }
    return nullptr;
}

// Bones win over portal items: a point name found in any skeleton is answered there, its rotation
// turned into angles, and the portal system is asked only when no skeleton has it.
bool MeshSystem::LocateMeshSystemPosition(InternedName pointName, Vector3d& position, int32_t angles[3]) const
{
    for (const auto& [skeletonName, skeleton] : skeletons) {
        Quaternion rotation;
        if (skeleton->FindBone(pointName, position, rotation)) {
            Quaternion::ToAngles16(rotation, angles);
            return true;
        }
    }
    return portalSystem && portalSystem->GetItemLocation(pointName, position, angles);
}

int32_t MeshSystem::GetRegions(std::vector<const char*>& names) const
{
    return portalSystem ? portalSystem->GetRegionNames(names) : 0;
}

int32_t MeshSystem::GetPortals(InternedName regionName, std::vector<const char*>& texts) const
{
    return portalSystem ? portalSystem->GetPortalDescriptions(regionName, texts) : 0;
}

int32_t MeshSystem::GetMeshItems() const
{
    return portalSystem ? portalSystem->GetMeshItems() : 0;
}

// Adds each name once, also counting what the caller already had in the list; the returned size
// therefore includes those earlier entries.
int32_t MeshSystem::GetMaterialList(std::vector<const char*>& names) const
{
    for (const auto& [meshName, mesh] : meshes)
        for (int32_t i = 0; i < mesh->sectionCount; ++i) {
            const MeshSection* section = mesh->GetSection(i);
            if (!section)
                continue;
            if (!Holds(names, section->materialName))
                names.push_back(section->materialName);
            if (IsOverlay(section->material)) {
                // An overlay section contributes two names, its full one and its base. The base is
                // interned first because Holds compares pointers.
                const char* base = InternedName::Make(section->material->GetBaseName().c_str());
                if (!Holds(names, base))
                    names.push_back(base);
            }
        }
    return static_cast<int32_t>(names.size());
}

bool MeshSystem::UsesMaterial(const char* materialName) const
{
    for (const auto& [meshName, mesh] : meshes)
        if (mesh->UsesMaterial(materialName))
            return true;
    return false;
}

bool MeshSystem::AddSkinSwaps(CustomMaterial& custom, const char* replacement, const char* suffix,
                              const char* tag) const
{
    bool added = false;
    // The call stands left of the ||, so every mesh still adds its swaps after an earlier one has
    // succeeded; the other order would skip them.
    for (const auto& [meshName, mesh] : meshes)
        added = mesh->AddSkinSwaps(custom, replacement, suffix, tag) || added;
    return added;
}

// Stops at the first mesh that adds a pair, unlike AddSkinSwaps, which visits them all. A mesh
// whose matching names are already in from reports false, and the walk goes on.
bool MeshSystem::CollectMaterialSwaps(const char* materialName, const char* replacement,
                                      std::vector<const char*>& from, std::vector<const char*>& to) const
{
    for (const auto& [meshName, mesh] : meshes)
        if (mesh->CollectMaterialSwaps(materialName, replacement, from, to))
            return true;
    return false;
}

// A section matches by its full name, compared as an interned pointer, or, for an overlay, by its
// base name compared as text without regard to case.
bool Mesh::UsesMaterial(const char* materialName) const
{
    const char* interned = InternedName::Make(materialName);
    for (int32_t i = 0; i < sectionCount; ++i) {
        const MeshSection* section = GetSection(i);
        if (!section)
            continue;
        if (section->materialName == interned)
            return true;
        if (IsOverlay(section->material) &&
            strcasecmp(section->material->GetBaseName().c_str(), materialName) == 0)
            return true;
    }
    return false;
}

bool Mesh::AddSkinSwaps(CustomMaterial& custom, const char* replacement, const char* suffix,
                        const char* tag) const
{
    bool added = false;
    const size_t suffixLength = std::strlen(suffix);
    for (int32_t i = 0; i < sectionCount; ++i) {
        const MeshSection* section = GetSection(i);
        if (!section)
            continue;
        // The suffix is sought at the end of the base, before any '+'. For "hull_skin+rust" and
        // "_skin" the base is 9 characters long, so the comparison starts at offset 4. The size
        // check keeps that offset from going below zero, and an empty suffix matches every
        // section.
        const std::string base = BaseOf(section->materialName);
        if (base.size() < suffixLength || strcasecmp(base.c_str() + base.size() - suffixLength, suffix) != 0)
            continue;
        // The swap is keyed by the section's full name, overlay part included, although only the
        // base was compared.
        custom.AddSwap(section->materialName, replacement, tag);
        added = true;
    }
    return added;
}

// from and to run in parallel: each push to one is paired with a push to the other, so an index
// means the same swap in both. Holds keeps a name from being entered twice.
bool Mesh::CollectMaterialSwaps(const char* materialName, const char* replacement,
                                std::vector<const char*>& from, std::vector<const char*>& to) const
{
    const char* interned = InternedName::Make(materialName);
    bool added = false;
    for (int32_t i = 0; i < sectionCount; ++i) {
        const MeshSection* section = GetSection(i);
        if (!section)
            continue;
        const Material* material = section->material;
        if (IsOverlay(material) && strcasecmp(material->GetBaseName().c_str(), materialName) == 0) {
            if (!Holds(from, section->materialName)) {
                from.push_back(section->materialName);
                // The overlay is kept and only the base changes: with the overlay name "moss" and
                // the replacement "stone", the new name is "stone+moss".
                const std::string swapped = std::string(replacement) + "+" + material->GetOverlayName();
                to.push_back(InternedName::Make(swapped.c_str()));
                added = true;
            }
        } else if (section->materialName == interned && !Holds(from, interned)) {
            from.push_back(interned);
            to.push_back(InternedName::Make(replacement));
            added = true;
        }
    }
    return added;
}

// Neither used nor count is reset here, so calls for several meshes can share them and a bone is
// counted once across all. used only ever grows, to at least boneCount entries.
void Mesh::MarkUsedBones(std::vector<uint8_t>& used, const int32_t* parents, int32_t boneCount,
                         int32_t& count)
{
    if (boneCount <= 0 || !parents)
        return;
    used.resize(std::max(used.size(), size_t(boneCount)), 0);
    // Marks a bone and its whole chain of parents, counting those newly marked. With parents {-1,
    // 0, 1}, marking bone 2 also marks 1 and 0 and adds 3 to count.
    const auto mark = [&](int32_t bone) {
        if (!used[size_t(bone)]) {
            used[size_t(bone)] = 1;
            ++count;
        }
        // Ancestors up to the root; a parent table that loops stops after boneCount steps.
        int32_t parent = parents[bone];
        for (int32_t steps = 0; parent >= 0 && parent < boneCount && steps < boneCount; ++steps) {
            if (!used[size_t(parent)]) {
                used[size_t(parent)] = 1;
                ++count;
            }
            parent = parents[parent];
        }
    };
    for (int32_t i = 0; i < sectionCount; ++i) {
        MeshSection* section = sections[size_t(i)];
        // Only sections of the deform format hold DeformVertex records; casting another format's
        // data would misread it.
        if (!section || section->vertexFormat != VertexFormat::kDeform)
            continue;
        const auto* vertices = static_cast<const DeformVertex*>(section->GetVertexData());
        // Both bones of each vertex are marked. Indices from boneCount up are skipped because they
        // would run past used and parents.
        for (int32_t v = 0; vertices && v < section->vertexCount; ++v)
            for (int32_t bone : {int32_t(vertices[v].firstBone), int32_t(vertices[v].secondBone)})
                if (bone < boneCount)
                    mark(bone);
    }
}

// Reports once per section, so a material shared by several sections arrives several times. The
// name is passed as the address of the section's own field.
void MeshSystem::GetMaterialList(MaterialListCallback& receiver) const
{
    for (const auto& [meshName, mesh] : meshes)
        for (int32_t i = 0; i < mesh->sectionCount; ++i)
            if (const MeshSection* section = mesh->GetSection(i); section && section->material)
                receiver.OnMaterial(section->material->GetHandle(), &section->materialName);
}

bool MeshSystem::AnyMesh(DecalProjector& projector) const
{
    for (const auto& [meshName, mesh] : meshes)
        if (mesh->Offer(projector))
            return true;
    return false;
}

void MeshSystem::SetMaterial(Material* material)
{
    for (const auto& [meshName, mesh] : meshes)
        mesh->SetMaterial(material);
}

void MeshSystem::CollectMeshNames(std::vector<const char*>& names) const
{
    for (const auto& [meshName, mesh] : meshes)
        names.push_back(meshName.Text());
}

// Only the first mesh in map order is asked, and that mesh looks only at its first section.
bool MeshSystem::GetFirstOverlayName(const char*& overlay) const
{
    return !meshes.empty() && meshes.begin()->second->GetFirstOverlayName(overlay);
}

// seen is shared by all the meshes, so a bone used by several counts once. Parents are not added,
// unlike in MarkUsedBones.
int32_t MeshSystem::CountUsedBones() const
{
    std::vector<int32_t> seen;
    int32_t count = 0;
    for (const auto& [meshName, mesh] : meshes)
        mesh->CountUsedBones(seen, count);
    return count;
}

void MeshSystem::ReportBound() const
{
    EngineLogPrintf(GetEngineLog(), "ReportBound: %s = (%0.2f,%0.2f,%0.2f) (%0.2f,%0.2f,%0.2f)\n",
                    name.Text(), double(bounds[0]), double(bounds[1]), double(bounds[2]), double(bounds[3]),
                    double(bounds[4]), double(bounds[5]));
}

bool Mesh::Offer(DecalProjector& projector)
{
    return projector.TakeMesh(*this);
}

void Mesh::SetMaterial(Material* newMaterial)
{
    for (int32_t i = 0; i < sectionCount; ++i)
        if (MeshSection* section = GetSection(i)) {
            section->material = newMaterial;
            // Clearing the material with null keeps the old name, so lookups by material name
            // still find the section.
            if (newMaterial)
                section->materialName = newMaterial->name.Text();
        }
}

bool Mesh::GetFirstOverlayName(const char*& overlay) const
{
    const MeshSection* first = GetSection(0);
    const char* plus = first ? std::strchr(first->materialName, '+') : nullptr;
    if (!plus)
        return false;
    // Takes what follows the first '+', so "brick+moss" gives "moss". overlay is not touched when
    // there is no '+'.
    overlay = InternedName::Make(plus + 1);
    return true;
}

void Mesh::CountUsedBones(std::vector<int32_t>& seen, int32_t& count) const
{
    for (int32_t i = 0; i < sectionCount; ++i) {
        MeshSection* section = sections[size_t(i)];
        if (!section || section->vertexFormat != VertexFormat::kDeform)
            continue;
        const auto* vertices = static_cast<const DeformVertex*>(section->GetVertexData());
        for (int32_t v = 0; vertices && v < section->vertexCount; ++v)
            for (int32_t bone : {int32_t(vertices[v].firstBone), int32_t(vertices[v].secondBone)}) {
                // Indices are taken as they stand, without a check against a skeleton's bone
                // count.
                if (std::find(seen.begin(), seen.end(), bone) != seen.end())
                    continue;
                seen.push_back(bone);
                ++count;
            }
    }
}

// Null when no section has the material, and vertexBytes is then left unchanged.
const char* Mesh::GetSectionInfo(const char* materialName, int32_t& vertexBytes) const
{
    const char* interned = InternedName::Make(materialName);
    for (int32_t i = 0; i < sectionCount; ++i)
        if (const MeshSection* section = GetSection(i); section && section->materialName == interned) {
            vertexBytes = section->vertexBytes;
            return section->GetInfo();
        }
    return nullptr;
}

const char* MeshSection::GetInfo() const
{
    char line[256];
    std::snprintf(line, sizeof(line), "%s : %s : %d vertices : %d bytes.",
                  primitive == kStripPrimitive ? "TriangleStrip" : "TriangleList",
                  VertexFormat::ReportName(vertexFormat), vertexCount, vertexBytes);
    // Interning gives the caller a pointer that does not refer to the local buffer, which is gone
    // on return.
    return InternedName::Make(line);
}
