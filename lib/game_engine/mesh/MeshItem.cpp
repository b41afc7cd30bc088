// Mesh items: their records, resolution against the mesh systems, drawing, queries, surface effects and
// reports.
#include "game_engine/mesh/MeshItem.h"

#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/effects/EffectPackageDefinition.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/EffectSwapEntry.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshAction.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/VisiblePortalCodes.h"
#include "utils/ChunkWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The distinct material names of the system's sections, in mesh order.
std::vector<InternedName> MaterialsOf(const MeshSystem& system)
{
    std::vector<InternedName> names;
    for (const auto& [meshName, mesh] : system.meshes)
        for (int32_t i = 0; i < mesh->sectionCount; ++i)
            if (const MeshSection* section = mesh->GetSection(i)) {
                const InternedName material(section->materialName);
                // The linear search keeps each name at its first appearance, an order that a
                // sorted set would lose.
                if (std::find(names.begin(), names.end(), material) == names.end())
                    names.push_back(material);
            }
    return names;
}

// The value of one portal-space part of an item name: "o" the outside, digits a numbered space; -1 else.
int32_t SpaceOf(const std::string& part)
{
    if (part == "o")
        return MeshItem::kSpaceOutside;
    // The empty test is needed because all_of is true for an empty range, and atoi would then turn
    // "" into space 0. A sign is not a digit, so "-3" gives -1 as well. Taking unsigned char keeps
    // isdigit defined for characters above 127.
    if (part.empty() ||
        !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
    return MeshItem::kNumberedSpaceBase + std::atoi(part.c_str());
}

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // At most 511 characters and the terminator fit, so a longer line is cut, including its line
    // ending.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

} // namespace

MeshItem::MeshItem()
{
    matrix.SetIdentity();
}

MeshItem::~MeshItem()
{
    // The item owns its custom material and returns it to the pool. The mesh system belongs to the
    // factory, so it is left alone here.
    if (customMaterial)
        if (MyMem* memory = MyMem::Get())
            memory->Return(customMaterial);
    customMaterial = nullptr;
}

bool MeshItem::InitFromName(const char* itemName)
{
    type = index = 0;
    flags = 0;
    portalSpace1 = portalSpace2 = kSpaceUndefined;
    position = {};
    meshSystem = nullptr;
    name = InternedName(itemName);
    return true;
}

bool MeshItem::ReadRecord(MeshRecordReader& reader, UberMeshWriter* writer)
{
    std::unique_ptr<UberRecordWriter> out;
    if (writer)
        out = std::make_unique<UberRecordWriter>(*writer);
    // The pointers stand in the order the fields have in the record, which is also the order Save
    // writes them. Changing one side alone would shift each field after the change.
    int32_t* const header[] = {&type,         &index,       &itemNumber, reinterpret_cast<int32_t*>(&flags),
                               &portalSpace1, &portalSpace2};
    for (int32_t* field : header) {
        if (!reader.ReadInt32(*field))
            return false;
        if (out)
            out->WriteInt32(*field);
    }
    // The stored flags are read to move past them and to copy them to the writer, then dropped.
    // The item's flags are built anew, from the portal spaces below and from what
    // ResolveMeshSystem finds. The stored type is dropped in the same way further down.
    flags = 0;
    std::string text;
    if (!reader.ReadText(text))
        return false;
    name = InternedName(text.c_str());
    if (out)
        out->WriteText(name.Text());
    type = 0;
    if (!reader.ReadText(text))
        return false;
    baseName = InternedName(text.c_str());
    // Written before the alias lookup, so the copy holds the record's own base name and the alias
    // is applied again when that copy is read.
    if (out)
        out->WriteText(baseName.Text());
    InternedName substitute;
    if (AddendumFactory* addendum = AddendumFactory::Get())
        if (addendum->GetAlias(baseName, substitute))
            baseName = substitute;

    int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    if (out)
        out->WriteInt32(count);
    materialIndices.clear();
    // A count of zero or less is a warning and not a failure: the loop below does not run, and the
    // matrix is read straight after the count.
    if (count <= 0)
        EngineLogPrintf(GetEngineLog(), "**WARNING: MeshItem %s doesn't have any materials specified??\n",
                        name.Text());
    // A count the bytes left cannot hold is a damaged record, not an allocation.
    if (count > 0 && uint64_t(count) * 4 > reader.Remaining())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t materialIndex = 0;
        if (!reader.ReadInt32(materialIndex))
            return false;
        if (out)
            out->WriteInt32(materialIndex);
        materialIndices.push_back(materialIndex);
    }

    float values[16];
    if (!reader.ReadFloats(values, 16))
        return false;
    if (out)
        out->WriteFloats(values, 16);
    std::memcpy(matrix.m, values, sizeof values);
    // Row 3 of the matrix holds the translation, so the position is taken from there and has no
    // field of its own in the record.
    position = {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
    // A provisional box, two units wide on each axis and centred on the position. ComputeBounds
    // replaces it once the mesh system is known; if that system is missing, this box stays.
    boxMin = position - Vector3d{1.0f, 1.0f, 1.0f};
    boxMax = position + Vector3d{1.0f, 1.0f, 1.0f};
    visitStamp = 0;
    // This must come after the flags were cleared above, or the bit would be lost. Render uses it
    // to decide whether the item needs a level-of-detail record.
    if (portalSpace1 == kSpaceOutside || portalSpace2 == kSpaceOutside)
        flags |= kOutside;
    return true;
}

void MeshItem::NameMaterials(const std::vector<InternedName>& table)
{
    materialNames.clear();
    // Each index yields exactly one name, so the names stay in step with materialIndices. With a
    // table of 3 names, the indices -1 and 3 both give "null".
    for (const int32_t materialIndex : materialIndices)
        materialNames.push_back(materialIndex >= 0 && size_t(materialIndex) < table.size()
                                    ? table[size_t(materialIndex)]
                                    : InternedName("null"));
}

bool MeshItem::Load(MeshRecordReader& reader, const std::vector<InternedName>& materialNameTable,
                    UberMeshWriter* writer)
{
    if (!ReadRecord(reader, writer))
        return false;
    Resolve(materialNameTable);
    return true;
}

bool MeshItem::LoadFromUber(MeshRecordReader& reader)
{
    // Only the record is read here. The item has no mesh system, material names or real bounds
    // until Resolve is called with the material table.
    return ReadRecord(reader, nullptr);
}

void MeshItem::Resolve(const std::vector<InternedName>& materialNameTable)
{
    NameMaterials(materialNameTable);
    ResolveMeshSystem();
}

void MeshItem::ResolveMeshSystem()
{
    MeshFactory* meshes = MeshFactory::Get();
    bool newlyLoaded = false;
    meshSystem = meshes ? meshes->GetMeshSystem(baseName, newlyLoaded) : nullptr;
    // Leaving here keeps the custom material, skeleton, flags and box as they were, so a failed
    // lookup does not undo an earlier resolution apart from the system pointer.
    if (!meshSystem) {
        EngineLogPrintf(GetEngineLog(), "Missing MeshSystem: %s for MeshItem:%s .\n", baseName.Text(),
                        name.Text());
        return;
    }
    lodCurve = meshSystem->GetLodCurve();

    // Resolving may happen more than once, and the earlier material set has to go back to the pool
    // before its pointer is overwritten.
    if (customMaterial)
        if (MyMem* memory = MyMem::Get())
            memory->Return(customMaterial);
    customMaterial = nullptr;
    if (!materialNames.empty())
        if (MyMem* memory = MyMem::Get()) {
            customMaterial = memory->Take<CustomMaterial>();
            // The set is kept only if SwapByPrefix reports success. Otherwise it goes back to the
            // pool, so a null customMaterial tells later code that the item has no swaps of its
            // own.
            if (customMaterial && !customMaterial->SwapByPrefix(MaterialsOf(*meshSystem), materialNames)) {
                memory->Return(customMaterial);
                customMaterial = nullptr;
            }
        }

    skeleton = meshSystem->FindSkeleton(baseName);
    // Both bits are cleared first so that resolving again cannot keep them from a previous
    // skeleton.
    flags &= ~(kHasSkeleton | kHasMarkers);
    if (skeleton) {
        flags |= kHasSkeleton;
        // One bone whose name begins with "ef_" in either case is enough, for example "EF_smoke".
        // AttachEffects later uses the bit to have the state attach embedded effects.
        for (const SkeletonBone& bone : skeleton->bones)
            if (strncasecmp(bone.name.Text(), "ef_", 3) == 0) {
                flags |= kHasMarkers;
                break;
            }
    }

    EffectPackageFactory* packages = EffectPackageFactory::Get();
    effectDefinition = packages ? packages->FindDefinition(baseName) : nullptr;
    if (effectDefinition) {
        if (effectDefinition->HasEffects())
            flags |= kHasEffects;
        else
            flags &= ~kHasEffects;
        // Set even when the definition holds no effects, because AttachEffects tests this bit and
        // not kHasEffects.
        flags |= kHasDefinition;
    }

    AnimationPackageFactory* animations = AnimationPackageFactory::Get();
    // Both halves are needed: a system flagged as having skeletons and an animation package under
    // the item's base name.
    if ((meshSystem->flags & MeshSystem::kHasSkeletons) && animations &&
        animations->GetPackage(baseName, false))
        flags |= kAnimated;

    ComputeBounds();
}

bool MeshItem::ComputeBounds()
{
    // Looks the system up by base name instead of using meshSystem, so a direct call works before
    // Resolve and may itself trigger the load.
    MeshFactory* meshes = MeshFactory::Get();
    bool newlyLoaded = false;
    MeshSystem* system = meshes ? meshes->GetMeshSystem(baseName, newlyLoaded) : nullptr;
    if (!system) {
        EngineLogPrintf(GetEngineLog(),
                        "***MESH ITEM FAILURE!! => Failed to locate Mesh Data for (%s), unable to continue.",
                        baseName.Text());
        return false;
    }
    // The box starts inside out, so the first transformed corner replaces both ends on each axis.
    boxMin = {1.0e9f, 1.0e9f, 1.0e9f};
    boxMax = {-1.0e9f, -1.0e9f, -1.0e9f};
    // Each bit of the corner number picks the low or high bound of one axis. Corner 5 is binary
    // 101 and takes bounds 3, 1 and 5: high x, low y, high z. All eight corners are transformed
    // because under a rotation any of them can become an extreme in the world.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3d local{system->bounds[(corner & 1) ? 3 : 0], system->bounds[(corner & 2) ? 4 : 1],
                             system->bounds[(corner & 4) ? 5 : 2]};
        Vector3d world;
        matrix.TransformPoint(local, world);
        boxMin = {std::min(boxMin.x, world.x), std::min(boxMin.y, world.y), std::min(boxMin.z, world.z)};
        boxMax = {std::max(boxMax.x, world.x), std::max(boxMax.y, world.y), std::max(boxMax.z, world.z)};
    }
    return true;
}

void MeshItem::Save(ChunkWriter& writer) const
{
    ChunkRecordWriter out(writer);
    // The order has to match the header list in ReadRecord. Type and flags are written to keep the
    // layout, although reading drops both values.
    for (const int32_t value : {type, index, itemNumber, int32_t(flags), portalSpace1, portalSpace2})
        out.WriteInt32(value);
    out.WriteText(name.Text());
    // This is the name after any alias was applied on reading, so a saved record can differ here
    // from the one it was loaded from.
    out.WriteText(baseName.Text());
    out.WriteInt32(int32_t(materialIndices.size()));
    for (const int32_t materialIndex : materialIndices)
        out.WriteInt32(materialIndex);
    out.WriteFloats(&matrix.m[0][0], 16);

    EngineLog* log = GetEngineLog();
    const std::string separator(70, '=');
    EngineLogPrintf(log, "%s\n", separator.c_str());
    EngineLogPrintf(log, "Saving Mesh Item: %s : %d\n", name.Text(), index);
    EngineLogPrintf(log, "TYPE: %d\n", type);
    EngineLogPrintf(log, "INDEX: %d\n", index);
    EngineLogPrintf(log, "ITEM NUMBER: %d\n", itemNumber);
    EngineLogPrintf(log, "FLAGS: %d\n", int32_t(flags));
    EngineLogPrintf(log, "SPACE1: %d\n", portalSpace1);
    EngineLogPrintf(log, "SPACE2: %d\n", portalSpace2);
    EngineLogPrintf(log, "NAME: %s\n", name.Text());
    EngineLogPrintf(log, "BASE NAME: %s\n", baseName.Text());
    EngineLogPrintf(log, "Matrix Transform:\n");
    for (int row = 0; row < 4; ++row)
        EngineLogPrintf(log, "%0.2f %0.2f %0.2f %0.2f \n", matrix.m[row][0], matrix.m[row][1],
                        matrix.m[row][2], matrix.m[row][3]);
    EngineLogPrintf(log, "%s\n", separator.c_str());
}

void MeshItem::GetCentroid(Vector3d& centroid) const
{
    if (!meshSystem) {
        centroid = position;
        return;
    }
    // The bounds are in the mesh's own space, so their middle is found first and then transformed.
    // With x bounds of -2 and 6 the local centre lies at x = 2, which can be far from the item's
    // position.
    const Vector3d centre{(meshSystem->bounds[0] + meshSystem->bounds[3]) * 0.5f,
                          (meshSystem->bounds[1] + meshSystem->bounds[4]) * 0.5f,
                          (meshSystem->bounds[2] + meshSystem->bounds[5]) * 0.5f};
    matrix.TransformPoint(centre, centroid);
}

void MeshItem::GetAngles(int32_t angles[3]) const
{
    matrix.GetAngles(angles[0], angles[1], angles[2]);
}

bool MeshItem::ParseSpaceName()
{
    // From the end: "_<n>", "_<b>", "_<a>", and a prefix before them.
    const std::string text = name.Text();
    // For "wall_o_3_12" the loop fills the parts from the back with "12", "3" and "o". The spaces
    // become the outside and numbered space 3, and the item number is 12.
    std::string parts[3];
    size_t end = text.size();
    for (int i = 2; i >= 0; --i) {
        // The search begins just before the previous underscore, and the test of end keeps end - 1
        // from wrapping at the start of the text. Three underscores are required: "_1_2_3" parses
        // with an empty prefix, while "1_2_3" fails on its last round.
        const size_t cut = end > 0 ? text.rfind('_', end - 1) : std::string::npos;
        if (cut == std::string::npos)
            return false;
        parts[i] = text.substr(cut + 1, end - cut - 1);
        end = cut;
    }
    const int32_t a = SpaceOf(parts[0]);
    const int32_t b = SpaceOf(parts[1]);
    const int32_t n = SpaceOf(parts[2]);
    // SpaceOf accepts "o" for any part, so it has to be refused separately for the item number. No
    // member is changed before this test, so a name that does not parse leaves the item as it was.
    if (a < 0 || b < 0 || n < 0 || parts[2] == "o")
        return false;
    portalSpace1 = a;
    portalSpace2 = b;
    // SpaceOf added the base for numbered spaces, and taking it off again gives the plain number.
    itemNumber = n - kNumberedSpaceBase;
    flags |= kNamedSpaces;
    return true;
}

void MeshItem::BindState(MeshState& state, LeafNode* leaf)
{
    state.Init(this, leaf);
}

void MeshItem::AttachEffects(const Matrix& parent, MeshState& state)
{
    if (!(flags & (kHasDefinition | kHasMarkers)))
        return;
    Matrix world;
    // The item's matrix comes first in the product, which places the item in its parent's space
    // and then the parent in the world.
    Matrix::Multiply(matrix, parent, world);
    if (flags & kHasMarkers)
        state.AttachEmbeddedEffects(skeleton, world);
    if (flags & kHasDefinition)
        state.CreateEffectPackage(baseName, skeleton, world);
}

MeshSystem* MeshItem::MarkVisited(int32_t stamp)
{
    // An item reached more than once under the same stamp hands out its system the first time
    // only. Null can also mean that the item has no system, so it is no proof of an earlier visit.
    if (visitStamp == stamp)
        return nullptr;
    visitStamp = stamp;
    return meshSystem;
}

MeshState* MeshItem::StateIn(PortalSystemState* states, bool byFlag) const
{
    if (!states)
        return nullptr;
    // Render passes true, so region items draw with their region states. The two intersection
    // queries pass false and use itemStates even for region items. The index is checked against
    // the array chosen, because the two have separate counts.
    if (byFlag && (flags & kRegionItem))
        return states->regionStates && index >= 0 && index < states->regionStateCount
                   ? &states->regionStates[index]
                   : nullptr;
    return states->itemStates && index >= 0 && index < states->itemStateCount ? &states->itemStates[index]
                                                                              : nullptr;
}

bool MeshItem::IsSeenUnder(int32_t portalCode) const
{
    const VisiblePortalCodes& visible = VisiblePortalCodes::Get();
    // These cases skip the visibility test and count as seen: no items in the visible list, one of
    // the two special codes, or an item with neither space defined.
    if (!visible.holdsItems || portalCode == kCodeViewOnly || portalCode == kCodeDoor ||
        (portalSpace1 == kSpaceUndefined && portalSpace2 == kSpaceUndefined))
        return true;
    // Clearing the space bits leaves the part of the code that tells instances apart. Combined
    // with each of the item's own spaces, it gives the codes to look for in the visible list.
    const int32_t instance = portalCode & ~int32_t(VisiblePortalCodes::kSpaceMask);
    for (const int32_t space : {portalSpace1, portalSpace2}) {
        if (space == kSpaceUndefined)
            continue;
        if (visible.Contains(instance | space))
            return true;
        // A walk from inside that saw the outside lists it bare.
        if (space == kSpaceOutside && visible.Contains(kSpaceOutside))
            return true;
    }
    return false;
}

void MeshItem::Render(const Matrix& view, PortalSystemState* states, int32_t portalCode)
{
    // An item refused by IsSeenUnder is not stamped, so the same walk can still draw it when it
    // arrives through another portal.
    if (visitStamp == s_visitCounter || !IsSeenUnder(portalCode))
        return;
    // Stamped before the state is looked up, so an item without a state is not tried again in this
    // walk.
    visitStamp = s_visitCounter;
    MeshState* state = StateIn(states, true);
    if (!state)
        return;
    state->lastDrawn = RenderCounters::frame;
    // Updated before anything is drawn, since the action's rotation angles are read further down.
    state->UpdateAction();
    CustomMaterial* custom = state->GetActiveMaterials();
    // The alternative mesh replaces the item's whole system and is drawn with the view matrix
    // alone; the item's own matrix is not applied.
    if (alternativeMesh) {
        alternativeMesh->Render(&view, custom);
        return;
    }
    MeshSequence* sequence = state->GetMeshStateSequence(false);
    if (sequence) {
        const RenderCore* core = RenderCore::Get();
        // Without a render core the sequence is still drawn, with a frame time of zero and the
        // camera at the origin.
        sequence->RenderMeshSequence(core ? core->GetFrameTime() : 0.0f,
                                     core ? core->GetCameraOrigin() : Vector3d{});
        return;
    }
    MeshLodState* lod = state->GetItemEffectRecord();
    MeshRender* queue = MeshRender::Get();
    // An item that touches the outside and has no level-of-detail record is drawn only when the
    // walk started in region zero. Other items need just a system and a queue.
    if (!meshSystem || !queue || !(lod || !(flags & kOutside) || s_walk.startedInRegionZero))
        return;
    // The transform is written straight into a matrix supplied by the render queue and passed on
    // by pointer, so it does not depend on a local variable of this call. If the queue has none to
    // give, the item is skipped.
    Matrix* transform = queue->NextMatrix();
    if (!transform)
        return;
    Matrix::Multiply(matrix, view, *transform);
    const MeshAction* action = state->action;
    if (action && (action->flags & MeshAction::kRotating)) {
        Matrix turn;
        turn.SetRotationFromAngleValues(EngineAngle(action->rotationAngles[0]),
                                        EngineAngle(action->rotationAngles[1]),
                                        EngineAngle(action->rotationAngles[2]));
        // The turn is the first factor, so it rotates the mesh about its own origin before the
        // item's matrix and the view place it. The result overwrites the second factor, which
        // Multiply has to allow.
        Matrix::Multiply(turn, *transform, *transform);
    }
    meshSystem->RenderLod(transform, custom, lod);
}

void MeshItem::RenderAlternative(Mesh* mesh, const Matrix& view, PortalSystemState* states, int32_t mode,
                                 int32_t value)
{
    (void)mode, (void)value;
    // The item must have an alternative mesh even when the caller supplies another one to draw in
    // its place. Portal visibility is not tested on this path.
    if (!alternativeMesh || visitStamp == s_visitCounter)
        return;
    visitStamp = s_visitCounter;
    MeshState* state = StateIn(states, true);
    if (!state)
        return;
    state->UpdateAction();
    (mesh ? mesh : alternativeMesh)->Render(&view, state->GetActiveMaterials());
}

bool MeshItem::IntersectSegment(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                                PortalSystemState* states)
{
    if (visitStamp == s_visitCounter || !meshSystem)
        return false;
    visitStamp = s_visitCounter;
    MeshState* state = StateIn(states, false);
    // An item whose state is not closed lets the segment through. An item without a state counts
    // as closed.
    if (state && !state->IsClosed())
        return false;
    Vector3d localStart, localEnd;
    // The segment is brought into the mesh's space, which spares transforming the geometry. The
    // matrix goes along with the query, and the true returned at the end means that the query ran,
    // not that something was hit.
    matrix.InverseTransformPoint(start, localStart);
    matrix.InverseTransformPoint(end, localEnd);
    meshSystem->SegmentQuery(task, localStart, localEnd, &matrix, nullptr);
    return true;
}

bool MeshItem::IntersectBox(const MeshBoxQuery& query, GeometryCallback& receiver, PortalSystemState* states)
{
    if (visitStamp == s_visitCounter || !meshSystem)
        return false;
    visitStamp = s_visitCounter;
    MeshState* state = StateIn(states, false);
    if (state && !state->IsClosed())
        return false;
    // The copy keeps the caller's other query settings; the box and the transform are the parts
    // replaced below.
    MeshBoxQuery local = query;
    local.box.minimum = {1.0e9f, 1.0e9f, 1.0e9f};
    local.box.maximum = {-1.0e9f, -1.0e9f, -1.0e9f};
    // The local box encloses all eight transformed corners, so under a rotation it can be larger
    // than the query box. A square of side 2 turned by 45 degrees needs a side of about 2.83, so
    // geometry outside the original box can reach the receiver.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3d world{(corner & 1) ? query.box.maximum.x : query.box.minimum.x,
                             (corner & 2) ? query.box.maximum.y : query.box.minimum.y,
                             (corner & 4) ? query.box.maximum.z : query.box.minimum.z};
        Vector3d point;
        matrix.InverseTransformPoint(world, point);
        local.box.minimum = {std::min(local.box.minimum.x, point.x), std::min(local.box.minimum.y, point.y),
                             std::min(local.box.minimum.z, point.z)};
        local.box.maximum = {std::max(local.box.maximum.x, point.x), std::max(local.box.maximum.y, point.y),
                             std::max(local.box.maximum.z, point.z)};
    }
    local.transform = &matrix;
    meshSystem->CoarseBoxQuery(local, receiver);
    return true;
}

bool MeshItem::HasSurfaceEffect(InternedName key) const
{
    if (!effectDefinition)
        return false;
    const EffectSwapPackage* package = effectDefinition->FindSwapPackage(key);
    if (!package)
        return false;
    // A mesh system decides the answer by itself; the alternative mesh is examined only for items
    // without one.
    if (meshSystem)
        return package->UsesMaterialOf(*meshSystem);
    if (alternativeMesh)
        for (const EffectSwapEntry& entry : package->entries)
            if (alternativeMesh->UsesMaterial(entry.material.Text()))
                return true;
    return false;
}

namespace {

// The meshes "<system>_1" to "<system>_5" of a loaded system when the mesh is the one named after it.
std::vector<Mesh*> LevelMeshesOf(const Mesh& mesh)
{
    std::vector<Mesh*> levels;
    MeshFactory* factory = MeshFactory::Get();
    if (!factory || mesh.name != mesh.systemName)
        return levels;
    // Searching the registry directly, instead of calling GetMeshSystem, keeps this lookup from
    // loading a system.
    const auto found = factory->Systems().find(mesh.systemName);
    if (found == factory->Systems().end() || !found->second)
        return levels;
    // For a system named "tree" this looks for "tree_1" up to "tree_5". A missing level is passed
    // over without ending the search, so "tree_3" is found even if "tree_2" does not exist.
    for (int level = 1; level <= 5; ++level) {
        char name[300];
        std::snprintf(name, sizeof name, "%s_%d", mesh.systemName.Text(), level);
        if (Mesh* levelMesh = found->second->LocateMesh(InternedName(name)))
            levels.push_back(levelMesh);
    }
    return levels;
}

} // namespace

bool MeshItem::ApplySurfaceEffect(CustomMaterial* target, InternedName key, const char* tag,
                                  MeshSequence* sequence)
{
    // An animated sequence handles the swap itself, and the target material is not touched.
    if (sequence)
        return sequence->SetSwapPackage(key, tag);
    if (!target)
        return false;
    // The old swaps under this tag go before the new package is looked up, so a key without a
    // package still clears them and then returns false.
    target->RemoveSwaps(tag);
    // Without a tag the target starts again from the item's own material swaps, and the effect is
    // then laid over them.
    if (!tag && customMaterial)
        target->CopyFrom(*customMaterial);
    const EffectSwapPackage* package = effectDefinition ? effectDefinition->FindSwapPackage(key) : nullptr;
    if (!package)
        return false;
    bool found = false;
    for (const EffectSwapEntry* entry : package->InNameOrder()) {
        std::vector<const char*> from, to;
        const char* replacement = entry->materialReplacement.Text();
        // An overlay entry uses its material name directly without asking any mesh, so it counts
        // as found even when no mesh uses that material.
        if (entry->flags & EffectSwapEntry::kOverlayName) {
            from.push_back(entry->material.Text());
            to.push_back(replacement);
        } else if (meshSystem) {
            for (const auto& [meshName, mesh] : meshSystem->meshes)
                mesh->CollectMaterialSwaps(entry->material.Text(), replacement, from, to);
        } else if (alternativeMesh) {
            alternativeMesh->CollectMaterialSwaps(entry->material.Text(), replacement, from, to);
            // A mesh that stands for its whole system brings that system's level-of-detail meshes along.
            for (Mesh* level : LevelMeshesOf(*alternativeMesh))
                level->CollectMaterialSwaps(entry->material.Text(), replacement, from, to);
        }
        // The two lists are read in pairs, so whatever fills them must add to both together. An
        // entry may hide and swap the same material, and a pair counts as found even if neither
        // flag is set.
        for (size_t i = 0; i < from.size(); ++i) {
            found = true;
            if (entry->flags & EffectSwapEntry::kHide)
                target->HideMaterial(from[i]);
            if (entry->flags & EffectSwapEntry::kSwapMaterial)
                target->AddSwap(from[i], to[i], tag);
        }
    }
    return found;
}

void MeshItem::Report(std::string& text) const
{
    Append(text, "MeshItem: %s (%s) Index: %d ItemNumber: %d\r\n", baseName.Text(), name.Text(), index,
           itemNumber);
    Append(text, "PortalSpace1: %d PortalSpace2: %d\r\n", portalSpace1, portalSpace2);
    for (int row = 0; row < 4; ++row)
        Append(text, "ROW%d: %0.4f %0.4f %0.4f %0.4f\r\n", row, matrix.m[row][0], matrix.m[row][1],
               matrix.m[row][2], matrix.m[row][3]);
    Quaternion rotation;
    matrix.GetQuaternion(rotation);
    Append(text, "Quat: %0.4f %0.4f %0.4f %0.4f\r\n", rotation.x, rotation.y, rotation.z, rotation.w);
    Matrix turned;
    // The angles are taken from a matrix rebuilt from the quaternion, so the two printed rotations
    // describe the same turn.
    turned.SetRotationFromQuaternion(rotation);
    int32_t angles[3];
    turned.GetAngles(angles[0], angles[1], angles[2]);
    // The mask keeps the low 14 bits, so negative angles print as positive ones: -1 appears as
    // 00003FFF, and 0x4000 wraps to 0.
    Append(text, "Euler Rotation: %08X %08X %08X\r\n", uint32_t(angles[0] & 0x3FFF),
           uint32_t(angles[1] & 0x3FFF), uint32_t(angles[2] & 0x3FFF));
    Append(text, "Pos: %0.4f %0.4f %0.4f\r\n", position.x, position.y, position.z);
    if (meshSystem && meshSystem->collision)
        meshSystem->collision->Report(text);
    else
        text += "No collision rep.\r\n";
}
