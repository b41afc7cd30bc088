// Mesh systems: construction, clearing, coarse links, run-time building and finalising, and the view the
// collision structures read.
#include "game_engine/mesh/MeshSystem.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/MeshItemDescription.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/PortalSystem.h"
#include "utils/Allocator.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// Only the letters A to Z change, whatever the locale, and a null text becomes the name "null", so
// callers can pass a missing name on. "Wall_A" gives "wall_a".
std::string Lower(const char* text)
{
    std::string lower = text ? text : "null";
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The length test comes first, so the two digits are never read past the end of the text. The
// casts keep isdigit from getting a negative value, which it does not accept.
bool TwoDigitsAt(const char* text, size_t at)
{
    return std::strlen(text) >= at + 2 && std::isdigit(static_cast<unsigned char>(text[at])) &&
           std::isdigit(static_cast<unsigned char>(text[at + 1]));
}

// Without a mesh factory the mode counts as 0, so the name rule for relative coordinates still
// applies.
uint8_t FactoryMode()
{
    MeshFactory* factory = MeshFactory::Get();
    return factory ? factory->mode : 0;
}

} // namespace

// The test is case-sensitive and looks only at the start: "map07_north" passes, while "map7" and
// "Map07" do not.
bool MeshSystem::HasRelativeName(const char* text)
{
    return (std::strncmp(text, "map", 3) == 0 && TwoDigitsAt(text, 3)) ||
           (std::strncmp(text, "lava", 4) == 0 && TwoDigitsAt(text, 4));
}

// Built and placeholder systems return early as valid. The loading kinds become valid only after
// their load succeeds, and an unknown kind keeps the valid flag unset.
MeshSystem::MeshSystem(InternedName systemName, int32_t systemKind, UberMeshWriter* writer,
                       UberMeshReader* cursor)
    : name(systemName), kind(systemKind), handle{this, EHT_MESH_SYSTEM}
{
    // Set before any loading, and Clear leaves the flags alone, so the mark survives a failed
    // load. CollectMeshSystem reads it to decide whether to take a placement offset.
    if (FactoryMode() == 0 && HasRelativeName(name.Text()))
        flags |= kRelative;
    bool loaded = false;
    switch (kind) {
    case kLoaded:
        loaded = Load(writer);
        break;
    case kFromUber:
        // A missing cursor counts as a failed load.
        loaded = cursor && LoadFromUber(*cursor);
        break;
    case kBuilt:
    case kPlaceholder:
        flags |= kValid;
        return;
    default:
        return;
    }
    if (!loaded) {
        // A failed load may have left some parts behind. They are freed here, and the object stays
        // usable as an empty system without kValid.
        Clear();
        return;
    }
    flags |= kValid;
    if (kind != kFromUber)
        ResolveCoarseLinks();
}

MeshSystem::~MeshSystem()
{
    // The handle is emptied before the parts go, so nothing reaches a half-freed system through
    // it.
    handle.object = nullptr;
    Clear();
}

// Runs twice for a system whose load failed, first from the constructor and again from the
// destructor, so every freed pointer is set to null and both maps are emptied.
void MeshSystem::Clear()
{
    MyMem* memory = MyMem::Get();
    if (memory) {
        memory->Delete(collision);
        memory->Delete(triangleTree);
    }
    collision = nullptr;
    triangleTree = nullptr;
    if (portalSystem)
        PortalSystem::Destroy(portalSystem);
    portalSystem = nullptr;
    userData.clear();
    for (auto& [key, skeleton] : skeletons)
        if (memory)
            memory->Delete(skeleton);
    skeletons.clear();
    for (auto& [key, mesh] : meshes)
        if (memory)
            memory->Return(mesh);
    meshes.clear();
    indexArena.reset();
    meshCounter = 0;
    // It pointed at a mesh that has just been returned to the pool, and FindOrCreateMesh and
    // AddQuickTri would use it without a lookup.
    currentMesh = nullptr;
    // The empty box is inside out, with minimum 1e9 and maximum -1e9, so the first real box added
    // replaces both ends. CollectMeshSystem recognises an empty system by this.
    std::fill(bounds, bounds + 3, 1e9f);
    std::fill(bounds + 3, bounds + 6, -1e9f);
}

// Both ends of the box are tried on both sides, so its corners may come in either order: bounds 3
// to 4 grown by a box from 5 to 2 become 2 to 5.
void MeshSystem::GrowBounds(const float box[6])
{
    for (int axis = 0; axis < 3; ++axis) {
        bounds[axis] = std::min({bounds[axis], box[axis], box[axis + 3]});
        bounds[axis + 3] = std::max({bounds[axis + 3], box[axis], box[axis + 3]});
    }
}

void MeshSystem::ResolveCoarseLinks()
{
    ShadowFactory* shadows = ShadowFactory::Get();
    MeshFactory* factory = MeshFactory::Get();
    if (!shadows)
        return;
    InternedName companionName;
    bool all = false;
    if (factory && shadows->FindCoarseCompanion(name, companionName, all)) {
        bool newlyLoaded = false;
        // The factory returns the companion by name. Whether it was newly loaded makes no
        // difference here.
        if (MeshSystem* companion = factory->GetMeshSystem(companionName, newlyLoaded)) {
            coarseCompanion = companion;
            // The system's box must also cover the companion, because the companion's geometry can
            // answer queries in its place.
            GrowBounds(companion->bounds);
            flags |= kHasCoarse | (all ? kAllCoarse : 0u);
        }
    }
    // This mark depends on the shadow list alone, so a system can carry it without having a
    // companion.
    if (shadows->IsNoCoarse(name))
        flags |= kNoCoarseQueries;
}

// A curve that was found is kept. When none was found the pointer stays null, and the next call
// asks the factory again.
LodCurve* MeshSystem::GetLodCurve()
{
    if (!lodCurve)
        if (LodCurveFactory* factory = LodCurveFactory::Get())
            lodCurve = factory->GetLodCurve(name, false);
    return lodCurve;
}

// Overwrites x and y with the offset itself and does not adjust the values passed in. Both are 0
// until an offset has been taken.
bool MeshSystem::MapFixup(float& x, float& y) const
{
    x = offsetX;
    y = offsetY;
    return true;
}

// A box with x from 100 to 180 gives offset 100 and becomes 0 to 80; z is left alone. The offset
// must be read before the minimum is zeroed, and m_offsetTaken stops a second call from replacing
// it with the already moved minimum.
void MeshSystem::TakePlacementOffset()
{
    offsetX = bounds[0];
    offsetY = bounds[1];
    bounds[0] = 0.0f;
    bounds[1] = 0.0f;
    bounds[3] -= offsetX;
    bounds[4] -= offsetY;
    m_offsetTaken = true;
}

// Without a curve the table stays as it is. Otherwise the outside mesh takes slot 0 and a level
// space takes the slot of its level, so space 1003 goes to slot 3. When several meshes share a
// space, the first in map order wins.
void MeshSystem::FillLodTable()
{
    if (!GetLodCurve())
        return;
    std::fill(lodTable, lodTable + kLodSlots, nullptr);
    for (const auto& [meshName, mesh] : meshes) {
        int slot = -1;
        if (mesh->portalSpace == kOutside)
            slot = 0;
        else if (mesh->portalSpace >= kLod1 && mesh->portalSpace < kLod9)
            slot = mesh->portalSpace - 1000;
        if (slot >= 0 && !lodTable[slot])
            lodTable[slot] = mesh;
    }
}

Mesh* MeshSystem::FindMesh(InternedName meshName) const
{
    const auto found = meshes.find(meshName);
    return found != meshes.end() ? found->second : nullptr;
}

// Meshes are keyed by name, so a lookup by number walks the whole map.
Mesh* MeshSystem::FindMeshByNumber(int32_t number) const
{
    for (const auto& [meshName, mesh] : meshes)
        if (mesh->meshNumber == number)
            return mesh;
    return nullptr;
}

Skeleton* MeshSystem::FindSkeleton(InternedName skeletonName) const
{
    const auto found = skeletons.find(skeletonName);
    return found != skeletons.end() ? found->second : nullptr;
}

// Stores the mesh without checking for an entry of the same name, so FindOrCreateMesh looks the
// name up first. The mesh also becomes the target of the next AddQuickTri.
Mesh* MeshSystem::RegisterMesh(Mesh* mesh)
{
    meshes[mesh->name] = mesh;
    currentMesh = mesh;
    return mesh;
}

// Triangles often come in runs for one mesh, so the current mesh is tried before the map. The
// space is used only for a new mesh; one that exists keeps its own until the caller sets it.
Mesh* MeshSystem::FindOrCreateMesh(InternedName meshName, int32_t space, bool create)
{
    if (currentMesh && currentMesh->name == meshName)
        return currentMesh;
    if (Mesh* found = FindMesh(meshName)) {
        currentMesh = found;
        return found;
    }
    if (!create)
        return nullptr;
    MyMem* memory = MyMem::Get();
    Mesh* mesh = memory ? memory->Take<Mesh>(meshName, name, meshCounter + 1, space) : nullptr;
    if (!mesh)
        return nullptr;
    // The counter moves only once the mesh exists, so a failed allocation uses up no number. The
    // first mesh is made with 1.
    ++meshCounter;
    return RegisterMesh(mesh);
}

bool MeshSystem::AddToMesh(Mesh& mesh, InternedName materialName, int32_t vertexFormat, int32_t space,
                           const void* a, const void* b, const void* c)
{
    MeshSection* section = mesh.FindOrCreateSection(materialName, vertexFormat, space);
    if (!section)
        return false;
    // The section is chosen by material and may already exist in another format. A section has a
    // single vertex format, so the triangle cannot join it.
    if (section->vertexFormat != vertexFormat) {
        LogWrite(LOG_ERROR, "Engine3d", "MeshSystem",
                 "%s: mesh %s keeps material %s in vertex format %d: a triangle of format %d refused",
                 name.Text(), mesh.name.Text(), materialName.Text(), section->vertexFormat, vertexFormat);
        return false;
    }
    return section->AddTriangle(a, b, c);
}

// Formats without pools have no vertices for the triangle's indices.
static bool BuildableFormat(const char* systemName, int32_t vertexFormat)
{
    if (VertexFormat::HasPool(vertexFormat))
        return true;
    LogWrite(LOG_ERROR, "Engine3d", "MeshSystem", "%s: a triangle of vertex format %d refused", systemName,
             vertexFormat);
    return false;
}

bool MeshSystem::AddTri(const char* meshName, const char* materialName, int32_t vertexFormat, const void* a,
                        const void* b, const void* c)
{
    if (!BuildableFormat(name.Text(), vertexFormat))
        return false;
    InternedName mesh(Lower(meshName).c_str());
    const InternedName material(Lower(materialName).c_str());
    int32_t space = kOutside;
    // With a portal system the triangle's position decides where it goes: the region found
    // replaces the mesh name given, and a triangle that cannot be classified is refused.
    if (portalSystem) {
        Vector3d corners[3];
        const void* records[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            VertexFormat::CopyPosition(vertexFormat, records[i], corners[i].x, corners[i].y, corners[i].z);
        InternedName region;
        if (!portalSystem->ClassifyTriangle(mesh, corners, region, space))
            return false;
        mesh = region;
    }
    Mesh* target = FindOrCreateMesh(mesh, space, true);
    if (!target)
        return false;
    // A mesh that already existed did not take the space in FindOrCreateMesh, so it is set here
    // for both cases.
    target->SetPortalSpace(space);
    return AddToMesh(*target, material, vertexFormat, space, a, b, c);
}

bool MeshSystem::AddTriLOD(const char* meshName, const char* materialName, int32_t vertexFormat,
                           const void* a, const void* b, const void* c, int32_t level)
{
    if (!BuildableFormat(name.Text(), vertexFormat))
        return false;
    // Level 3 gives space 1003, while levels 0 and 12 both give kOutside. The portal system is not
    // asked here, so the mesh keeps the caller's name.
    const int32_t space = level >= 1 && level <= 9 ? 1000 + level : kOutside;
    Mesh* target = FindOrCreateMesh(InternedName(Lower(meshName).c_str()), space, true);
    if (!target)
        return false;
    target->SetPortalSpace(space);
    return AddToMesh(*target, InternedName(Lower(materialName).c_str()), vertexFormat, space, a, b, c);
}

// The material is passed as an object and its name is used as it stands, without lower-casing.
bool MeshSystem::AddQuickTri(Material* material, int32_t vertexFormat, const void* a, const void* b,
                             const void* c)
{
    if (!material || !BuildableFormat(name.Text(), vertexFormat))
        return false;
    // Only unlit triangles grow the system's box at once. For other formats it grows from the
    // section boxes in CollectMeshSystem.
    if (vertexFormat == VertexFormat::kUnlit)
        for (const void* record : {a, b, c}) {
            float p[3];
            VertexFormat::CopyPosition(vertexFormat, record, p[0], p[1], p[2]);
            const float box[6] = {p[0], p[1], p[2], p[0], p[1], p[2]};
            GrowBounds(box);
        }
    if (!currentMesh) {
        MyMem* memory = MyMem::Get();
        Mesh* mesh = memory ? memory->Take<Mesh>(name, name, meshCounter + 1, kUndefined) : nullptr;
        if (!mesh)
            return false;
        ++meshCounter;
        RegisterMesh(mesh);
    }
    // The target is whichever mesh was last found or created, so an earlier AddTri or AddTriLOD
    // decides where these triangles land.
    return AddToMesh(*currentMesh, material->name, vertexFormat, kOutside, a, b, c);
}

int32_t MeshSystem::CollectMeshSystem()
{
    // The box of the sections built since the last finalise, so that a system built with AddTri (which
    // leaves the system's box alone) still gets its placement offset from its geometry.
    for (const auto& [meshName, mesh] : meshes)
        for (const auto& [material, section] : mesh->sectionsByMaterial) {
            float box[6];
            std::copy(section->bounds, section->bounds + 6, box);
            // Corners 0 and 3 are the minimum and maximum. Section boxes are in the coordinates
            // the triangles were added in, while the system's box has already moved once an offset
            // is taken: with offset 100, a later section reaching x = 130 counts as 30. On the
            // first call the offset is 0 and nothing shifts.
            for (int corner = 0; corner < 6; corner += 3) {
                box[corner] -= offsetX;
                box[corner + 1] -= offsetY;
            }
            GrowBounds(box);
        }
    // The last test fails for an empty box, so a relative system without geometry waits for a
    // later call before it takes its offset.
    if ((flags & kRelative) && !m_offsetTaken && bounds[0] <= bounds[3])
        TakePlacementOffset();
    int32_t triangles = 0;
    for (const auto& [meshName, mesh] : meshes)
        triangles += mesh->Finalize(offsetX, offsetY);
    return triangles;
}

// Points are packed as x, y, z, so point 2 starts at float 6. Null points or a count of 0 still
// add an empty contour, which takes an index of its own.
void MeshSystem::AddContour(int32_t count, const float* points)
{
    flags |= kHasContours;
    std::vector<Vector3d>& contour = contours.emplace_back();
    for (int32_t i = 0; i < count && points; ++i)
        contour.push_back({points[3 * i], points[3 * i + 1], points[3 * i + 2]});
}

const Vector3d* MeshSystem::GetContour(int32_t index, int32_t& count) const
{
    if (index < 0 || index >= GetContourCount())
        return nullptr;
    const std::vector<Vector3d>& contour = contours[size_t(index)];
    // For an empty contour the count becomes 0 and the returned pointer may be null, so callers
    // should go by the count.
    count = static_cast<int32_t>(contour.size());
    return contour.data();
}

// The bytes are copied and replace earlier ones. The flag is set even when nothing is stored, so
// it does not prove that GetUserData returns any.
void MeshSystem::SetUserData(int32_t size, const void* bytes)
{
    flags |= kHasUserData;
    userData.clear();
    if (size > 0 && bytes)
        userData.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
}

// The pointer refers to the system's own storage and holds only until the next SetUserData or
// Clear.
const void* MeshSystem::GetUserData(int32_t& size) const
{
    size = static_cast<int32_t>(userData.size());
    return userData.empty() ? nullptr : userData.data();
}

void MeshSystem::RegisterSkeleton(Skeleton* skeleton)
{
    skeletons[skeleton->name] = skeleton;
    if (skeleton->HasEffectBone())
        flags |= kHasEffectBone;
}

// The system takes the skeleton in either case: a duplicate is deleted here, so the caller must
// not use the pointer after false.
bool MeshSystem::AddSkeleton(Skeleton* skeleton)
{
    if (!skeleton)
        return false;
    if (FindSkeleton(skeleton->name)) {
        if (MyMem* memory = MyMem::Get())
            memory->Delete(skeleton);
        return false;
    }
    flags |= kHasSkeletons;
    RegisterSkeleton(skeleton);
    return true;
}

// CreatePortalSystem or BuildPortalSystem has to come first; without a portal system the item is
// dropped with a log line.
void MeshSystem::AddMeshItem(const MeshItemDescription& description)
{
    if (portalSystem)
        portalSystem->AddMeshItem(description);
    else
        EngineLogPrintf(
            GetEngineLog(),
            "Can't add mesh item: %s to MeshSystem: %s, because no portals system is available.\n",
            description.name ? description.name : "", name.Text());
}

// An existing portal system is kept, so repeated calls are harmless. Unlike BuildPortalSystem,
// this also sets the flag.
void MeshSystem::CreatePortalSystem()
{
    flags |= kHasPortalSystem;
    if (!portalSystem)
        portalSystem = PortalSystem::Create(*this);
}

void MeshSystem::BuildPortalSystem()
{
    if (!portalSystem)
        portalSystem = PortalSystem::Build(*this);
}

// For a system without geometry the box is inside out, with its minimum above its maximum.
AABB MeshSystem::GetBounds() const
{
    AABB box;
    box.minimum = {bounds[0], bounds[1], bounds[2]};
    box.maximum = {bounds[3], bounds[4], bounds[5]};
    return box;
}

void MeshSystem::WalkIndexedTriangles(GeometryCallback& receiver)
{
    for (const auto& entry : meshes) {
        const Mesh* mesh = entry.second;
        // Level-of-detail meshes are left out, so the collision structures do not receive them
        // beside the outside mesh.
        if (mesh->portalSpace == kLodSpace || (mesh->portalSpace >= kLod1 && mesh->portalSpace <= kLod9))
            continue;
        // Compact triangles hold mesh numbers and section indices in 16 bits; the loaders refuse larger ones,
        // and a section without vertices has no corners to resolve.
        const auto meshNumber = static_cast<uint16_t>(mesh->meshNumber);
        for (int32_t i = 0; i < mesh->sectionCount; ++i) {
            const MeshSection* section = mesh->sections[size_t(i)];
            if (!section || !section->vertexPool)
                continue;
            const auto sectionIndex = static_cast<uint16_t>(section->sectionIndex);
            section->ForEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
                // The receiver gets numbers, not pointers; FindSection turns the mesh number and
                // section index back into a section.
                receiver.OnIndexedTriangle(meshNumber, sectionIndex, a, b, c);
            });
        }
    }
}

const MeshSection* MeshSystem::FindSection(int32_t meshId, int32_t sectionIndex)
{
    const Mesh* mesh = FindMeshByNumber(meshId);
    return mesh ? mesh->GetSection(sectionIndex) : nullptr;
}

// On false, corners before the failing index may already have been written.
bool MeshSystem::GetTrianglePositions(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                                      Vector3d corners[3])
{
    if (!section || !section->vertexPool)
        return false;
    const int32_t indices[3] = {i0, i1, i2};
    for (int i = 0; i < 3; ++i)
        if (!section->vertexPool->GetPosition(indices[i], corners[i].x, corners[i].y, corners[i].z))
            return false;
    return true;
}

// Without a section or material, the caller gets the default facts.
MeshSectionMaterial MeshSystem::GetSectionMaterial(const MeshSection* section)
{
    MeshSectionMaterial facts;
    if (section && section->material) {
        facts.material = section->material;
        facts.surfaceType = section->material->GetSurfaceType();
        facts.flags = section->material->flags;
    }
    return facts;
}

const char* MeshSystem::GetSectionMeshName(const MeshSection* section)
{
    return section ? section->name : nullptr;
}

void MeshSystem::WalkTransformedTriangle(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                                         GeometryCallback& receiver, const Matrix* firstTransform,
                                         const Matrix* secondTransform)
{
    if (!section || !section->vertexPool)
        return;
    VertexPool& pool = *section->vertexPool;
    const int32_t size = pool.GetVertexSize();
    // Work is done on copies because the pool's vertices are shared and must stay unmoved. Each
    // copy has room for 64 bytes.
    alignas(16) uint8_t vertices[3][64] = {};
    const int32_t indices[3] = {i0, i1, i2};
    for (int i = 0; i < 3; ++i) {
        const void* vertex = pool.GetVertex(indices[i]);
        // One missing vertex or an oversized format drops the whole triangle; the receiver is not
        // called with part of it.
        if (!vertex || size > 64)
            return;
        std::memcpy(vertices[i], vertex, size_t(size));
        Vector3d p;
        std::memcpy(&p, vertices[i], sizeof(float) * 3);
        // The order matters: if the first transform adds 10 to x and the second doubles it, x = 1
        // becomes 22, where the reverse order would give 12. A null transform is skipped.
        for (const Matrix* transform : {firstTransform, secondTransform})
            if (transform) {
                Vector3d moved;
                transform->TransformPoint(p, moved);
                p = moved;
            }
        // Only the leading three floats are replaced; the rest of the record goes out as stored,
        // without being transformed.
        std::memcpy(vertices[i], &p, sizeof(float) * 3);
    }
    Material* material = section->material;
    // The vertex records live on this call's stack, so a receiver that wants to keep them must
    // copy them. A section without a material sends a null handle and tile rate 1.
    receiver.OnPrimitive8(section->vertexFormat, &section->name, material ? material->GetHandle() : nullptr,
                          vertices[0], vertices[1], vertices[2], material ? material->tileRate : 1.0f);
}
