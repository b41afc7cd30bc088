// The engine's mesh-system members: finding, building, saving and releasing mesh systems, and the lists of
// their meshes, sections, skeletons, bones and materials.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/EngineResultLists.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MeshReport.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/GeometryCallback.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Finds, builds, queries and releases mesh systems for callers that hold only names or handles.
// Calls by name go through the MeshFactory, while calls by handle go through CheckHandle and then
// work on the MeshSystem itself. List queries gather names into a local vector and pass it to
// EngineResultLists::Fill with a slot in the shared EngineResults object and a capacity. Most
// lists share one slot, so a caller should finish with one list before asking for the next; bone
// names and material names have slots of their own. The flag set by SetSkipFatTriangles sits in
// the same shared object and changes what later AddTri calls do.
constexpr int32_t kFatVertexFormat = 6;

// One report object serves every report call, made on first use.
MeshReport& Report()
{
    // A function-local static is built on the first call and then kept, so the text and the report
    // pointer handed out below both depend on this one object. The next Build works on it again.
    static MeshReport report;
    return report;
}

// The mesh system's skeleton GetBoneNames lists: the only one, the one named like the system, the first
// whose name does not end in two digits, else the last.
const Skeleton* ChooseSkeleton(const MeshSystem& system, InternedName name)
{
    // Leaving early on an empty container also keeps the rbegin() at the end of the function
    // valid.
    if (system.skeletons.empty())
        return nullptr;
    if (system.skeletons.size() == 1)
        return system.skeletons.begin()->second;
    for (const auto& [skeletonName, skeleton] : system.skeletons)
        if (strcasecmp(skeletonName.Text(), name.Text()) == 0)
            return skeleton;
    for (const auto& [skeletonName, skeleton] : system.skeletons) {
        const size_t length = std::strlen(skeletonName.Text());
        const char* text = skeletonName.Text();
        // The length test comes first so that the two reads stay inside the text; a name such as
        // "7" therefore counts as not ending in two digits. The casts matter because isdigit is
        // undefined for negative char values. With "arm01", "arm02" and "body" the choice is
        // "body"; with only the first two, the loop finds nothing and the container's last entry
        // is used.
        const bool twoDigits = length >= 2 && std::isdigit(static_cast<unsigned char>(text[length - 1])) &&
                               std::isdigit(static_cast<unsigned char>(text[length - 2]));
        if (!twoDigits)
            return skeleton;
    }
    return system.skeletons.rbegin()->second;
}

std::vector<const char*> MeshNames(const MeshSystem& system)
{
    std::vector<const char*> names;
    system.CollectMeshNames(names);
    return names;
}

const char* const* FillList(const std::vector<const char*>& from, int32_t& count)
{
    // Every list built through this helper lands in the same slot, EngineResults().list, so
    // GetMeshes followed by GetRegions reuses the storage of the first answer.
    return EngineResultLists::Fill(EngineResults().list, from, Engine3d::kListCapacity, count);
}

} // namespace

EngineHandle* Engine3d::LocateMeshSystem(InternedName name, bool& newlyLoaded)
{
    // Set before the factory is looked up, so the caller reads a defined value even when there is
    // no factory.
    newlyLoaded = false;
    MeshFactory* factory = MeshFactory::Get();
    MeshSystem* system = factory ? factory->GetMeshSystem(name, newlyLoaded) : nullptr;
    return system ? system->GetHandle() : nullptr;
}

EngineHandle* Engine3d::CreateMeshSystem(InternedName name, bool withPortalSystem)
{
    MeshFactory* factory = MeshFactory::Get();
    MeshSystem* system = factory ? factory->CreateMeshSystem(name, withPortalSystem) : nullptr;
    return system ? system->GetHandle() : nullptr;
}

bool Engine3d::ReleaseNamedMeshSystem(InternedName name)
{
    MeshFactory* factory = MeshFactory::Get();
    return factory && factory->DeleteMeshSystem(name);
}

const char* const* Engine3d::GetBoneNames(const char* meshSystemName, int32_t& count)
{
    // Zeroing the count first covers each early return below, so a null list comes with a count of
    // 0.
    count = 0;
    MeshFactory* factory = MeshFactory::Get();
    if (!factory || !meshSystemName)
        return nullptr;
    const InternedName name(meshSystemName);
    bool newlyLoaded = false;
    // The lookup goes by name, so it may be this call that brings the system in; the newlyLoaded
    // answer is dropped.
    MeshSystem* system = factory->GetMeshSystem(name, newlyLoaded);
    if (!system)
        return nullptr;
    std::vector<const char*> names;
    // A system without the skeleton flag still reports a single bone, "root", so callers get a
    // usable name. A system with the flag set but no skeletons gives null instead.
    if (!(system->flags & MeshSystem::kHasSkeletons)) {
        names.push_back("root");
    } else {
        const Skeleton* skeleton = ChooseSkeleton(*system, name);
        if (!skeleton)
            return nullptr;
        for (const SkeletonBone& bone : skeleton->bones)
            names.push_back(bone.name.Text());
    }
    return EngineResultLists::Fill(EngineResults().boneNames, names, kBoneNameCapacity, count);
}

void Engine3d::SetSkipFatTriangles(bool on, int32_t)
{
    // The flag belongs to no single mesh system: once on, it affects AddTri for all of them until
    // it is turned off. The second parameter is unnamed and has no effect.
    EngineResults().skipFatTriangles = on;
}

const char* Engine3d::GetMeshSystemReport(const char* meshSystemName, int32_t* summary)
{
    // A null name is replaced by the text "null", so the report is built for a system of that name
    // rather than from a null pointer. The returned text belongs to the shared report.
    return Report().Build(InternedName(meshSystemName ? meshSystemName : "null"), summary).c_str();
}

const MeshReport* Engine3d::GetMeshSystemTextureReport(const char* meshSystemName)
{
    Report().Build(InternedName(meshSystemName ? meshSystemName : "null"));
    // The caller gets the shared object itself, not a copy, so a later call to either report
    // method changes what this pointer shows.
    return &Report();
}

EngineHandle* Engine3d::LocateMesh(EngineHandle* handle, InternedName meshName)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "LocateMesh");
    Mesh* mesh = system ? system->LocateMesh(meshName) : nullptr;
    return mesh ? mesh->GetHandle() : nullptr;
}

bool Engine3d::RenderMeshSystem(EngineHandle* handle, const Matrix* transform, const Vector3d& viewPoint)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "RenderMeshSystem");
    if (!system)
        return false;
    system->Render(viewPoint, transform, nullptr, nullptr, 0, nullptr);
    return true;
}

bool Engine3d::GetMeshSystemBound(EngineHandle* handle, Vector3d& minimum, Vector3d& maximum)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetMeshSystemBound");
    if (!system)
        return false;
    // The six bounds are stored as the minimum corner followed by the maximum corner: {-1, -2, 0,
    // 1, 2, 5} gives minimum (-1, -2, 0) and maximum (1, 2, 5). Neither output is written when the
    // handle fails.
    minimum = {system->bounds[0], system->bounds[1], system->bounds[2]};
    maximum = {system->bounds[3], system->bounds[4], system->bounds[5]};
    return true;
}

bool Engine3d::PerformCallbacks(EngineHandle* handle, GeometryCallback* receiver)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "PerformCallbacks");
    if (!system || !receiver)
        return false;
    system->PerformCallbacks(*receiver);
    return true;
}

int32_t Engine3d::HasSkeleton(EngineHandle* handle)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "HasSkeleton");
    return system && (system->flags & MeshSystem::kHasSkeletons) ? 1 : 0;
}

bool Engine3d::ReleaseMeshSystem(EngineHandle* handle)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "ReleaseMeshSystem");
    MeshFactory* factory = MeshFactory::Get();
    if (!system || !factory)
        return false;
    // A registered system leaves the registry with it, so the factory never hands out a freed system.
    const auto found = factory->Systems().find(system->name);
    // Comparing the pointer as well as the name matters because the registry may hold a different
    // system under the same name. Deleting by name would then remove that other system, so an
    // unregistered one is released by pointer instead.
    if (found != factory->Systems().end() && found->second == system)
        return factory->DeleteMeshSystem(system->name);
    return factory->ReleaseMeshSystem(system);
}

bool Engine3d::CollectMeshSystem(EngineHandle* handle)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "CollectMeshSystem");
    if (!system)
        return false;
    system->CollectMeshSystem();
    return true;
}

bool Engine3d::SaveMeshSystem(EngineHandle* handle, bool withCollision, int32_t option)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "SaveMeshSystem");
    if (!system)
        return false;
    // The flag has to be set before Save so that the save sees it. Passing false does not clear
    // it: a system that already has the flag is saved with it still on, and SetCollisionRepFlag is
    // the way to remove it.
    if (withCollision)
        system->flags |= MeshSystem::kHasCollision;
    system->Save(option != 0);
    return true;
}

bool Engine3d::SetUserData(EngineHandle* handle, int32_t size, const void* bytes)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "SetUserData");
    if (!system)
        return false;
    system->SetUserData(size, bytes);
    return true;
}

const void* Engine3d::GetUserData(EngineHandle* handle, int32_t& size)
{
    // GetUserData on the system is skipped when the handle fails, so the size is given its value
    // here first.
    size = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetUserData");
    return system ? system->GetUserData(size) : nullptr;
}

bool Engine3d::AddSkeleton(EngineHandle* handle, const char* skeletonName, int32_t boneCount,
                           const EngineBoneRecord* bones, int32_t overrideCount,
                           const EngineBoneOverride* overrides)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "AddSkeleton");
    MyMem* memory = MyMem::Get();
    if (!system || !memory)
        return false;
    // A null array or a negative count gives no records, so the loop never reads a null pointer.
    // Without the max, a count of -1 would turn into a huge size_t and the vector could not be
    // allocated.
    std::vector<SkeletonBone> records(bones ? size_t(std::max(boneCount, 0)) : 0);
    for (size_t i = 0; i < records.size(); ++i) {
        const EngineBoneRecord& from = bones[i];
        SkeletonBone& bone = records[i];
        bone.name = InternedName(from.name ? from.name : "null");
        bone.parent = from.parent;
        bone.key.tag = from.tag;
        // The key is one run of floats: 0 to 2 are the position, 3 to 6 the rotation, and the
        // stretch matrix starts at 7. The copy length comes from the matrix member, so the record
        // must hold that many floats after the first seven.
        bone.key.position = {from.key[0], from.key[1], from.key[2]};
        bone.key.rotation = {from.key[3], from.key[4], from.key[5], from.key[6]};
        std::memcpy(bone.key.stretch.m, from.key + 7, sizeof(bone.key.stretch.m));
    }
    Skeleton* skeleton = memory->New<Skeleton>(skeletonName, records.data(), int32_t(records.size()));
    if (!skeleton)
        return false;
    // The null test sits in the loop condition, so a null array adds nothing whatever the count
    // says, and a negative count runs no pass. The overrides go in before AddSkeleton, so the
    // system receives a finished skeleton.
    for (int32_t i = 0; overrides && i < overrideCount; ++i)
        skeleton->overrides.emplace_back(InternedName(overrides[i].name ? overrides[i].name : "null"),
                                         overrides[i].value);
    system->AddSkeleton(skeleton);
    return true;
}

bool Engine3d::AddMeshItem(EngineHandle* handle, const MeshItemDescription* description)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "AddMeshItem");
    if (!system || !description)
        return false;
    system->AddMeshItem(*description);
    return true;
}

bool Engine3d::AddTri(EngineHandle* handle, const char* meshName, const char* materialName,
                      int32_t vertexFormat, const void* a, const void* b, const void* c)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "AddTri");
    if (!system)
        return false;
    // A triangle is dropped only when both conditions meet: its format is 6 and the skip flag is
    // on. The call still returns true, because a skipped triangle is not a failure; with format 5,
    // or with the flag off, it is added.
    if (vertexFormat != kFatVertexFormat || !EngineResults().skipFatTriangles)
        system->AddTri(meshName, materialName, vertexFormat, a, b, c);
    return true;
}

bool Engine3d::AddTri(EngineHandle* handle, EngineHandle* materialHandle, const char* meshName,
                      int32_t vertexFormat, const void* a, const void* b, const void* c)
{
    const Material* material = CheckHandle<Material>(materialHandle, "AddTri");
    if (!material)
        return false;
    // Handing over to the overload that takes a material name keeps the skip rule in one place.
    // The system handle is checked there, after the material handle has passed.
    return AddTri(handle, meshName, material->name.Text(), vertexFormat, a, b, c);
}

bool Engine3d::AddTriLOD(EngineHandle* handle, const char* meshName, const char* materialName,
                         int32_t vertexFormat, const void* a, const void* b, const void* c, int32_t level)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "AddTriLOD");
    if (!system)
        return false;
    // The skip flag is not consulted here, so level-of-detail triangles of format 6 are added even
    // while AddTri drops them.
    system->AddTriLOD(meshName, materialName, vertexFormat, a, b, c, level);
    return true;
}

bool Engine3d::AddQuickTri(EngineHandle* handle, EngineHandle* materialHandle, int32_t vertexFormat,
                           const void* a, const void* b, const void* c)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "AddQuickTri");
    Material* material = CheckHandle<Material>(materialHandle, "AddQuickTri");
    if (!system || !material)
        return false;
    // The material goes in as a pointer, not by name as in AddTri, and no mesh name is given. The
    // skip flag has no effect on this path either.
    system->AddQuickTri(material, vertexFormat, a, b, c);
    return true;
}

InternedName Engine3d::GetMeshSystemName(EngineHandle* handle)
{
    EngineResultLists& results = EngineResults();
    // The slot changes only for a good handle. On a failed one the method returns the name already
    // held there.
    if (const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetMeshSystemName"))
        results.meshSystemName = system->name;
    return results.meshSystemName;
}

bool Engine3d::SetCollisionRepFlag(EngineHandle* handle, bool on)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "SetCollisionRepFlag");
    if (!system)
        return false;
    // Only the collision bit changes; the other flags keep their values. The collision object is
    // neither made nor freed, and RenderCollisionRepresentation looks at that object rather than
    // at this bit.
    system->flags =
        on ? system->flags | MeshSystem::kHasCollision : system->flags & ~MeshSystem::kHasCollision;
    return true;
}

bool Engine3d::AddContour(EngineHandle* handle, int32_t pointCount, const float* points)
{
    MeshSystem* system = CheckHandle<MeshSystem>(handle, "AddContour");
    if (!system)
        return false;
    // A negative count becomes 0, but points is passed on as it came.
    system->AddContour(std::max(pointCount, 0), points);
    return true;
}

int32_t Engine3d::GetContourCount(EngineHandle* handle)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetContourCount");
    return system ? system->GetContourCount() : 0;
}

const Vector3d* Engine3d::GetContour(EngineHandle* handle, int32_t index, int32_t& pointCount)
{
    pointCount = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetContour");
    return system ? system->GetContour(index, pointCount) : nullptr;
}

bool Engine3d::LocateMeshSystemPosition(EngineHandle* handle, InternedName name, Vector3d& position,
                                        int32_t angles[3])
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "LocateMeshSystemPosition");
    return system && system->LocateMeshSystemPosition(name, position, angles);
}

bool Engine3d::GetMaterialList(EngineHandle* handle, MaterialListCallback* receiver)
{
    const MeshSystem* system = nullptr;
    // The type is read straight from the handle, so the null test must come first. A null handle
    // goes to the else branch, where CheckHandle deals with it. A sequence handle is accepted as a
    // way to reach the mesh system it belongs to; the overload that returns a list takes only a
    // system handle.
    if (handle && handle->type == EHT_MESH_SEQUENCE) {
        const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetMaterialList");
        system = sequence ? sequence->GetMeshSystem() : nullptr;
    } else {
        system = CheckHandle<MeshSystem>(handle, "GetMaterialList");
    }
    if (!system || !receiver)
        return false;
    system->GetMaterialList(*receiver);
    return true;
}

const char* const* Engine3d::GetMaterialList(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetMaterialList");
    if (!system)
        return nullptr;
    std::vector<const char*> names;
    system->GetMaterialList(names);
    // Material names have their own slot and capacity, so this list is not overwritten by
    // GetMeshes or the other calls that use FillList.
    return EngineResultLists::Fill(EngineResults().materialNames, names, kMaterialNameCapacity, count);
}

bool Engine3d::RenderCollisionRepresentation(EngineHandle* handle, const Matrix* transform, int32_t highlight)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "RenderCollisionRepresentation");
    if (!system || !system->collision)
        return false;
    Matrix copy;
    // A null transform means identity, so the collision shape is then drawn in its own
    // coordinates.
    if (transform)
        copy = *transform;
    else
        copy.SetIdentity();
    system->collision->Render(copy, highlight);
    return true;
}

EngineHandle* Engine3d::GetCollisionRepresentation(EngineHandle* handle)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetCollisionRepresentation");
    return system && system->collision ? system->collision->GetHandle() : nullptr;
}

const char* const* Engine3d::GetMeshes(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetMeshes");
    // The temporary vector lives until the end of the full expression, long enough for FillList to
    // read it.
    return system ? FillList(MeshNames(*system), count) : nullptr;
}

const char* const* Engine3d::GetMeshSections(EngineHandle* handle, int32_t meshIndex, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetMeshSections");
    if (!system)
        return nullptr;
    const std::vector<const char*> meshes = MeshNames(*system);
    // The index counts in the order MeshNames gives, the same order GetMeshes uses. The sign is
    // tested before the cast, since -1 as a size_t would be a huge number. With three meshes, 0 to
    // 2 are valid, while 3 and -1 give null.
    if (meshIndex < 0 || size_t(meshIndex) >= meshes.size())
        return nullptr;
    // The vector is first made full size to serve as the output buffer, then cut to the number
    // GetMeshSections returns. That call finishes before resize starts, so the buffer pointer
    // stays valid while it is being filled.
    std::vector<const char*> sections(kListCapacity);
    sections.resize(size_t(
        system->GetMeshSections(InternedName(meshes[size_t(meshIndex)]), sections.data(), kListCapacity)));
    return FillList(sections, count);
}

const char* Engine3d::GetMeshSectionInfo(EngineHandle* handle, InternedName meshName,
                                         InternedName materialName, const char*& text, int32_t& vertexBytes)
{
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetMeshSectionInfo");
    const char* info = nullptr;
    int32_t bytes = 0;
    // Results go into locals first, so text and vertexBytes keep the caller's values unless the
    // whole lookup succeeds.
    if (!system || !system->GetMeshSectionInfo(meshName, materialName, info, bytes) || !info)
        return nullptr;
    std::string& shared = EngineResults().sectionInfo;
    // Copying into the shared string gives the caller a pointer that lasts until the next
    // successful call. The return value and text are the same pointer.
    shared = info;
    text = shared.c_str();
    vertexBytes = bytes;
    return shared.c_str();
}

const char* const* Engine3d::GetSkeletons(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetSkeletons");
    if (!system)
        return nullptr;
    std::vector<const char*> names;
    system->GetSkeletons(names);
    return FillList(names, count);
}

const char* const* Engine3d::GetSkeleton(EngineHandle* handle, InternedName skeletonName, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetSkeleton");
    const Skeleton* skeleton = system ? system->FindSkeleton(skeletonName) : nullptr;
    if (!skeleton)
        return nullptr;
    std::vector<const char*> rows;
    // The list holds the rows the skeleton writes to describe itself, not skeleton names as in
    // GetSkeletons. An unknown name has already returned null with a count of 0.
    skeleton->DescribeRows(rows);
    return FillList(rows, count);
}

const char* const* Engine3d::GetRegions(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetRegions");
    if (!system)
        return nullptr;
    std::vector<const char*> names;
    system->GetRegions(names);
    return FillList(names, count);
}

namespace {

// The name at that place in the system's region list; null outside it.
const char* RegionNameAt(const MeshSystem& system, int32_t regionIndex)
{
    std::vector<const char*> names;
    system.GetRegions(names);
    return regionIndex >= 0 && size_t(regionIndex) < names.size() ? names[size_t(regionIndex)] : nullptr;
}

} // namespace

const char* const* Engine3d::GetPortals(EngineHandle* handle, int32_t regionIndex, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetPortals");
    // The caller's index refers to the order in which the system lists its regions, so it is
    // turned into a name first and the portals are then looked up by that name. A failed handle
    // and an index out of range both leave the name null and share one exit.
    const char* regionName = system ? RegionNameAt(*system, regionIndex) : nullptr;
    if (!regionName)
        return nullptr;
    std::vector<const char*> texts;
    system->GetPortals(InternedName(regionName), texts);
    return FillList(texts, count);
}

const char* const* Engine3d::GetMeshItems(EngineHandle* handle, int32_t regionIndex, int32_t& count)
{
    count = 0;
    const MeshSystem* system = CheckHandle<MeshSystem>(handle, "GetMeshItems");
    // The region name is needed only to prove that the index is valid; GetMeshItems below is not
    // told which region was asked for.
    if (!system || !RegionNameAt(*system, regionIndex))
        return nullptr;
    system->GetMeshItems(); // the portal system fills no list
    return FillList({}, count);
}
