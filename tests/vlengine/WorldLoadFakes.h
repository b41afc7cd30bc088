// A world engine and host for the world's load, frame, waypoint and decal tests: every call is written to one
// log in order, and the answers (mesh systems, user data, fog, portals, rays, sphere packs) are set by the
// test.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "vlengine/MapScript.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace worldtest {

// Turns the calls a world makes on its engine, host and map script into short text lines, and
// answers its queries from public tables and fields. The engine, the host and the scripts the host
// creates hold a reference to one WorldLog, so their lines interleave in call order and the log
// must outlive them. Engine objects are plain handles made by NewHandle; a name stored beside a
// handle lets later lines say which object was meant. Tests fill the tables before the call that
// reads them, then compare the logged lines. Many pure queries answer without leaving a line.
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Defined apart from its declaration because GCC does not accept the format attribute in that
// position on a definition. The attribute has the compiler check the arguments from the second on
// against the format string.
inline std::string Format(const char* format, ...)
{
    // Longer results are cut to 511 characters; vsnprintf still ends them with a zero, so the
    // conversion to a string stays in bounds.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

class WorldLog {
public:
    // Takes the line by value and moves it in, so a temporary from Format is stored without
    // another copy.
    void Note(std::string line) { lines.push_back(std::move(line)); }
    // The lines that begin with the prefix, in order.
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // A line shorter than the prefix cannot match, and an empty prefix matches every line.
        for (const std::string& line : lines)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }
    // Counts by prefix, not by call name: "SetTimeOfDay" also counts the SetTimeOfDayTable and
    // SetTimeOfDayRate lines. Add the following space to count one call alone.
    size_t Count(const std::string& prefix) const { return Starting(prefix).size(); }
    // Needs the whole line, arguments included, so "SetRenderFlag" alone does not find
    // "SetRenderFlag 1".
    bool Has(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
    // Public so that a test can compare the full sequence, or clear it between two phases.
    std::vector<std::string> lines;
};

// Most tables are keyed by mesh name rather than by handle, which lets a test describe a mesh
// without holding its handle. A lookup that finds no entry generally gives false or null and
// leaves the caller's outputs as they were; the exceptions are noted at the methods.
class FakeWorldEngine final : public WorldEngine {
public:
    explicit FakeWorldEngine(WorldLog& log) : m_log(log) {}

    EngineHandle* NewHandle(int32_t type)
    {
        // Growing a deque at its end does not move its elements, so addresses handed out earlier
        // stay valid. A vector could reallocate here and leave the handles kept in the tables
        // dangling.
        m_handles.push_back({nullptr, type});
        return &m_handles.back();
    }
    std::string NameOf(EngineHandle* handle) const
    {
        // A null handle reads as "null" and one that was never given a name as "?", so a log line
        // can be built for either without a special case.
        const auto found = names.find(handle);
        return found != names.end() ? found->second : (handle == nullptr ? "null" : "?");
    }

    // Mesh systems that exist; those in loadsFromDisk report a load on their first location.
    EngineHandle* AddMesh(const std::string& name, bool fromDisk = false)
    {
        EngineHandle* handle = NewHandle(EHT_MESH_SYSTEM);
        // Registered both ways: by name for the locate calls, by handle for NameOf. Adding a name
        // again makes later locates return the new handle, while the old one keeps its name.
        meshes[name] = handle;
        names[handle] = name;
        if (fromDisk)
            loadsFromDisk.insert(name);
        return handle;
    }

    bool LocateMeshSystemPosition(EngineHandle* mesh, InternedName part, Vector3d& position,
                                  int32_t angles[3]) override
    {
        // The key joins mesh and part with a colon: part "door" of mesh "gate" is looked up as
        // "gate:door". On a hit the angles are always zero.
        const auto found = parts.find(NameOf(mesh) + ":" + part.Text());
        if (found == parts.end())
            return false;
        position = found->second;
        angles[0] = angles[1] = angles[2] = 0;
        return true;
    }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}

    EngineHandle* LocateMeshSystem(InternedName name) override
    {
        // The flag is dropped here, but the call still counts as the first location: a later
        // LocateMeshSystemLoaded for the same mesh reports no load.
        bool loaded = false;
        return LocateMeshSystemLoaded(name, loaded);
    }
    EngineHandle* LocateMeshSystemLoaded(InternedName name, bool& loadedNow) override
    {
        const auto found = meshes.find(name.Text());
        // Cleared before the early return, so an unknown mesh reports no load along with its null.
        loadedNow = false;
        if (found == meshes.end())
            return nullptr;
        // The insert succeeds only the first time, so a mesh from disk reports its load once. The
        // test on the left runs first, which keeps other meshes out of the loaded set.
        if (loadsFromDisk.count(name.Text()) != 0 && loaded.insert(name.Text()).second)
            loadedNow = true;
        return found->second;
    }
    bool AddQuadTree(EngineHandle* tree, InternedName mesh, int32_t id, const Vector3d& p, const Vector3d&,
                     const int32_t[3]) override
    {
        m_log.Note(
            Format("AddQuadTree %s %s %d %g %g %g", NameOf(tree).c_str(), mesh.Text(), id, p.x, p.y, p.z));
        // The call is logged even for a null tree, which shows as "null" and makes the placement
        // fail.
        return tree != nullptr;
    }
    bool MapFixup(EngineHandle* mesh, float& x, float& y) override
    {
        // Keyed by the mesh's name; a mesh without an entry keeps the caller's x and y.
        const auto found = fixups.find(NameOf(mesh));
        if (found == fixups.end())
            return false;
        x = found->second.first;
        y = found->second.second;
        return true;
    }
    const void* GetUserData(EngineHandle* mesh, int32_t& size) override
    {
        const auto found = userData.find(NameOf(mesh));
        if (found == userData.end()) {
            size = 0;
            return nullptr;
        }
        // The size is in bytes, not entries: three values give 12. The returned pointer aims into
        // the stored vector, so it holds only until a test changes that entry.
        size = int32_t(found->second.size() * sizeof(int32_t));
        return found->second.data();
    }
    bool ResolveMeshAlias(InternedName name, InternedName& replacement) override
    {
        const auto found = aliases.find(name.Text());
        if (found == aliases.end())
            return false;
        // Follows a single step; a replacement that is itself an alias is not resolved further.
        replacement = InternedName(found->second.c_str());
        return true;
    }
    bool GetObjectHeightFixup(InternedName map, int32_t id, float& offset) override
    {
        // Found by id alone; the map's name appears in the log but does not select the entry. Only
        // hits are logged, so an object without a fixup leaves no line.
        const auto found = heightFixups.find(id);
        if (found == heightFixups.end())
            return false;
        m_log.Note(Format("GetObjectHeightFixup %s %d", map.Text(), id));
        offset = found->second;
        return true;
    }
    bool UnloadMeshSystem(InternedName name) override
    {
        m_log.Note(Format("UnloadMeshSystem %s", name.Text()));
        return true;
    }
    void FreeMapMaterials(InternedName combined, InternedName mesh) override
    {
        m_log.Note(Format("FreeMapMaterials %s %s", combined.Text(), mesh.Text()));
    }
    EngineHandle* LocateUberMesh(InternedName map) override
    {
        m_log.Note(Format("LocateUberMesh %s", map.Text()));
        // Each call makes a new handle, even for the same map, and never fails. The "uber_" name
        // then identifies it in the load and release lines.
        EngineHandle* handle = NewHandle(EHT_UBER_MESH);
        names[handle] = std::string("uber_") + map.Text();
        return handle;
    }
    void LoadUberMesh(EngineHandle* uber, bool mapped) override
    {
        m_log.Note(Format("LoadUberMesh %s %d", NameOf(uber).c_str(), mapped ? 1 : 0));
    }
    void ReleaseUberMesh(EngineHandle* uber) override { m_log.Note("ReleaseUberMesh " + NameOf(uber)); }
    void RegisterTexturePack(const char* file, int32_t bit, uint32_t flags, bool preload) override
    {
        m_log.Note(Format("RegisterTexturePack %s %d %u %d", file, bit, flags, preload ? 1 : 0));
    }
    void AddTexturePack(int32_t bit, const char* file) override
    {
        m_log.Note(Format("AddTexturePack %d %s", bit, file));
    }
    uint32_t GetTextureMemory() override { return textureMemory; }
    void SetSurfaceSource(SurfaceSource*) override { m_log.Note("SetSurfaceSource"); }
    void ClearLights() override { m_log.Note("ClearLights"); }
    void LogPerformance(const char* text) override { m_log.Note(std::string("LogPerformance ") + text); }
    EngineHandle* CreateQuadTree(float minX, float minY, float maxX, float maxY, int32_t depth) override
    {
        // The counter is raised before use, so a first tree with bounds 0 0 100 200 and depth 3 is
        // named "tree1(0 0 100 200 3)". It keeps trees with equal bounds apart in later render and
        // release lines.
        const std::string name = Format("tree%d(%g %g %g %g %d)", ++m_trees, minX, minY, maxX, maxY, depth);
        m_log.Note("CreateQuadTree " + name);
        EngineHandle* handle = NewHandle(EHT_QUAD_TREE);
        names[handle] = name;
        return handle;
    }
    void ReleaseQuadTree(EngineHandle* tree) override { m_log.Note("ReleaseQuadTree " + NameOf(tree)); }
    void SetTimeOfDayTable(InternedName name) override
    {
        m_log.Note(Format("SetTimeOfDayTable %s", name.Text()));
    }
    void SetTimeOfDayRate(float rate) override { m_log.Note(Format("SetTimeOfDayRate %g", rate)); }
    void SetTimeOfDay(float seconds) override { m_log.Note(Format("SetTimeOfDay %g", seconds)); }
    void AdvanceTimeOfDay(float seconds, bool apply) override
    {
        m_log.Note(Format("AdvanceTimeOfDay %g %d", seconds, apply ? 1 : 0));
    }

    // The frame.
    bool GetFogParameters(uint32_t& colour, float& end, float& start, float& density) override
    {
        // The end distance comes before the start in the parameter list. Only colour and end can
        // be set by a test; start and density are fixed.
        colour = fogColour;
        end = fogEnd;
        start = 0.1f;
        density = 1.0f;
        return true;
    }
    void PushFogState(uint32_t flags, uint32_t colour, float end, float, float) override
    {
        // Flags and colour are hexadecimal without a 0x. Flags 3 with the default fog colour and
        // end give "PushFogState 3 ff102030 8192"; the last two floats are not logged.
        m_log.Note(Format("PushFogState %x %08x %g", flags, colour, end));
    }
    void SetFogColor(uint32_t colour) override { m_log.Note(Format("SetFogColor %08x", colour)); }
    void SetRenderFlag(bool on) override { m_log.Note(Format("SetRenderFlag %d", on ? 1 : 0)); }
    void ResetRenderState() override { m_log.Note("ResetRenderState"); }
    void PopRenderState() override { m_log.Note("PopRenderState"); }
    void UpdateLights(float) override { m_log.Note("UpdateLights"); }
    void RenderQuadTree(EngineHandle* tree, const Vector3d&) override
    {
        m_log.Note("RenderQuadTree " + NameOf(tree));
    }
    bool RenderFromPortalLocation(EngineHandle* leaf, const Vector3d&, uint32_t colour) override
    {
        // Six digits are a minimum: 0x102030 prints as 102030, but a colour with its top byte set
        // prints all eight digits.
        m_log.Note(Format("RenderFromPortalLocation %s %06x", NameOf(leaf).c_str(), colour));
        return portalShowsOutdoors;
    }
    EngineHandle* LocatePortal(EngineHandle* tree, const Vector3d&) override
    {
        // The portal depends on the tree alone; the position is ignored, so a tree with an entry
        // reports that portal from everywhere.
        const auto found = portals.find(tree);
        return found != portals.end() ? found->second : nullptr;
    }
    bool GetLeafNodeInfo(EngineHandle*, QuadTreeLeafInfo& info) override
    {
        // Every leaf reports the same id, and no other field of the info is written.
        info.id = 77;
        return true;
    }
    void FlushMeshRender() override { m_log.Note("FlushMeshRender"); }
    void FlushMeshRenderSorted() override { m_log.Note("FlushMeshRenderSorted"); }
    void RenderDeferredObjects() override { m_log.Note("RenderDeferredObjects"); }
    void RenderPipelines() override { m_log.Note("RenderPipelines"); }
    void UpdateWorldEffects(const Vector3d&, float) override { m_log.Note("UpdateWorldEffects"); }
    void EndWorldRender(float) override { m_log.Note("EndWorldRender"); }
    std::string TakeExceptionText() override
    {
        std::string text;
        // The swap empties the stored text, so a message is handed out once and the next call
        // returns an empty string.
        text.swap(exceptionText);
        return text;
    }
    void SetProjection(float fov, float aspect, float nearZ, float farZ) override
    {
        m_log.Note(Format("SetProjection %g %g %g %g", fov, aspect, nearZ, farZ));
    }
    void SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override
    {
        m_log.Note(Format("SetViewport %d %d %d %d", x0, y0, x1, y1));
    }
    void SetCamera(const Vector3d& eye, const Vector3d& target, const Vector3d& up) override
    {
        m_log.Note(Format("SetCamera %g %g %g -> %g %g %g up %g %g %g", eye.x, eye.y, eye.z, target.x,
                          target.y, target.z, up.x, up.y, up.z));
    }
    float GetScreenWidth() override { return 640.0f; }
    float GetScreenHeight() override { return 480.0f; }
    bool GetCameraJolt(float, Vector3d& offset, int32_t angles[3]) override
    {
        // Without a jolt the offset and angles are left untouched, so the caller must not read
        // them after false.
        if (!jolt)
            return false;
        offset = joltOffset;
        for (int i = 0; i < 3; ++i)
            angles[i] = joltAngles[i];
        return true;
    }
    void GetCameraPosition(Vector3d& out) override { out = camera; }
    bool GroundHeightAt(const Vector3d&, float& height, Vector3d*) override
    {
        // The height is written even when there is no ground; only the return value tells whether
        // it counts.
        height = groundHeight;
        return hasGround;
    }

    // Waypoints.
    EffectHandle CreateEffect(InternedName name, const Vector3d&, const Vector3d&, uint32_t flags) override
    {
        m_log.Note(Format("CreateEffect %s %u", name.Text(), flags));
        // The handle takes the effect's own name, so the release, alpha and colour lines can be
        // matched to this creation.
        EngineHandle* handle = NewHandle(EHT_EFFECT);
        names[handle] = name.Text();
        return {handle, 0};
    }
    void ReleaseEffect(const EffectHandle& effect) override
    {
        m_log.Note("ReleaseEffect " + NameOf(effect.GetEngineHandle()));
    }
    void SetGlobalAlpha(const EffectHandle& effect, int32_t alpha) override
    {
        m_log.Note(Format("SetGlobalAlpha %s %d", NameOf(effect.GetEngineHandle()).c_str(), alpha));
    }
    void SetModulateColor(const EffectHandle& effect, uint32_t argb) override
    {
        m_log.Note(Format("SetModulateColor %s %08x", NameOf(effect.GetEngineHandle()).c_str(), argb));
    }
    EngineHandle* CreateMeshSequence(InternedName model) override
    {
        m_log.Note(Format("CreateMeshSequence %s", model.Text()));
        // The attempt is logged before the failure, so a test can see that a missing sequence was
        // asked for.
        if (!sequencesExist)
            return nullptr;
        EngineHandle* handle = NewHandle(EHT_MESH_SEQUENCE);
        names[handle] = std::string("seq_") + model.Text();
        return handle;
    }
    void ReleaseMeshSequence(EngineHandle* s) override { m_log.Note("ReleaseMeshSequence " + NameOf(s)); }
    void SetAnimationLODBias(EngineHandle*, float bias) override
    {
        m_log.Note(Format("SetAnimationLODBias %g", bias));
    }
    void SetSwapPackage(EngineHandle*, InternedName package) override
    {
        m_log.Note(Format("SetSwapPackage %s", package.Text()));
    }
    void SetSequencePosition(EngineHandle*, const Vector3d& p) override
    {
        m_log.Note(Format("SetSequencePosition %g %g %g", p.x, p.y, p.z));
    }
    EngineHandle* CreateAnimationSystem(EngineHandle*, InternedName model) override
    {
        m_log.Note(Format("CreateAnimationSystem %s", model.Text()));
        EngineHandle* handle = NewHandle(EHT_ANIMATION_SYSTEM);
        names[handle] = std::string("anim_") + model.Text();
        return handle;
    }
    void TriggerAnimation(EngineHandle*, InternedName animation, float speed) override
    {
        m_log.Note(Format("TriggerAnimation %s %g", animation.Text(), speed));
    }
    void ReleaseAnimationSystem(EngineHandle* a) override
    {
        m_log.Note("ReleaseAnimationSystem " + NameOf(a));
    }
    void SetTfactor(EngineHandle* s, uint32_t argb) override
    {
        m_log.Note(Format("SetTfactor %s %08x", NameOf(s).c_str(), argb));
    }
    void RenderMeshSequence(EngineHandle* s, float, const Vector3d&) override
    {
        m_log.Note("RenderMeshSequence " + NameOf(s));
    }
    EngineHandle* LocateMaterial(InternedName name) override
    {
        // A new handle for every call, so two lookups of one name give different pointers; compare
        // materials by name instead.
        EngineHandle* handle = NewHandle(EHT_MATERIAL);
        names[handle] = name.Text();
        return handle;
    }
    InternedName GetMaterialName(EngineHandle* material) override
    {
        return InternedName(NameOf(material).c_str());
    }
    bool ProjectToScreen(const Vector3d& p, float& x, float& y) override
    {
        m_log.Note(Format("ProjectToScreen %g %g %g", p.x, p.y, p.z));
        // The coordinates are fixed and are written even when the point counts as off screen.
        x = 100.0f;
        y = 50.0f;
        return onScreen;
    }
    void DrawScreenQuad(EngineHandle* material, const ScreenQuadCorner c[4]) override
    {
        m_log.Note(Format("DrawScreenQuad %s %g %g %g %g %g %g %g %g", NameOf(material).c_str(), c[0].x,
                          c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y));
    }
    void EndDecalsAt(InternedName decal, const Vector3d& p) override
    {
        m_log.Note(Format("EndDecalsAt %s %g %g %g", decal.Text(), p.x, p.y, p.z));
    }

    // Warpgate decals.
    int32_t GetMeshRenderCount() override { return meshRenderCount; }
    int32_t ClassifySphereInView(const Vector3d&, float) override { return sphereView; }
    void QuerySpherePacks(const Vector3d&, float radius, uint32_t mask,
                          std::vector<WorldSpherePack>& found) override
    {
        m_log.Note(Format("QuerySpherePacks %g %u", radius, mask));
        // Replaces whatever the caller's vector held. Radius and mask are only logged; the packs
        // are not filtered by them.
        found = spherePacks;
    }
    // A ray answers by its flags: the field ray (0x10002) and the ground ray (3).
    bool RaytraceHit(const Vector3d& from, const Vector3d& to, int32_t, uint32_t flags,
                     WorldRayHit& hit) override
    {
        m_log.Note(
            Format("RaytraceHit %x %g %g %g -> %g %g %g", flags, from.x, from.y, from.z, to.x, to.y, to.z));
        // The flags must match a key exactly. The ray is logged before the lookup, so misses
        // appear too, with the hit left unwritten.
        const auto found = rays.find(flags);
        if (found == rays.end())
            return false;
        hit = found->second;
        // The field ray hits at its far end, so its point follows the ray the caller built. Other
        // rays return the stored point unchanged.
        if (flags == 0x10002)
            hit.point = to;
        return true;
    }
    bool PlaceDecal(InternedName decal, const WorldRayHit& hit) override
    {
        m_log.Note(Format("PlaceDecal %s %g %g %g", decal.Text(), hit.point.x, hit.point.y, hit.point.z));
        return true;
    }

    // The ground cover, the detail objects and the deconstruction outlines: mesh triangles fed to callbacks
    // (format and three corners of position, normal, texture coordinate), vertex buffers kept as arrays, the
    // outline cache and the effectors that exist.
    struct MeshTriangle {
        int32_t format;
        // Eight floats a corner: three for position, three for the normal and two for the texture
        // coordinate.
        float corners[3][8];
    };
    bool PerformCallbacks(EngineHandle* mesh, GeometryCallback& callback) override
    {
        m_log.Note("PerformCallbacks " + NameOf(mesh));
        // Indexing adds an empty list for an unknown mesh, so it simply yields no callbacks. A
        // callback must not add triangles to the mesh being walked, as that could invalidate the
        // loop.
        for (const MeshTriangle& t : meshTriangles[NameOf(mesh)])
            callback.OnMeshTriangle(t.format, nullptr, nullptr, t.corners[0], t.corners[1], t.corners[2]);
        return mesh != nullptr;
    }
    EngineHandle* CreateVertexBuffer(int32_t count) override
    {
        EngineHandle* buffer = NewHandle(13);
        // Zero-filled, with 24 bytes for each of count: a count of 4 gives 96 bytes. The handle
        // gets no name.
        vertexBuffers[buffer].assign(size_t(count) * 24, 0);
        return buffer;
    }
    void ReleaseVertexBuffer(EngineHandle* buffer) override
    {
        m_log.Note("ReleaseVertexBuffer");
        // Frees the bytes, so pointers from earlier locks become invalid and a later lock of this
        // buffer returns null.
        vertexBuffers.erase(buffer);
    }
    void* LockVertexBuffer(EngineHandle* buffer) override
    {
        const auto found = vertexBuffers.find(buffer);
        // Points straight into the stored bytes, so what the caller writes stays readable in
        // vertexBuffers after the unlock.
        return found != vertexBuffers.end() ? found->second.data() : nullptr;
    }
    void UnlockVertexBuffer(EngineHandle* buffer, int32_t count) override
    {
        m_log.Note(Format("UnlockVertexBuffer %d", count));
        // Kept for RenderVertexBuffer, which receives no count of its own; a buffer never unlocked
        // renders with 0.
        drawCounts[buffer] = count;
    }
    void RenderVertexBuffer(EngineHandle* buffer, EngineHandle* material) override
    {
        m_log.Note(Format("RenderVertexBuffer %d %s", drawCounts[buffer], NameOf(material).c_str()));
    }
    void PushRenderStateColor(uint32_t set, uint32_t clear, uint32_t argb) override
    {
        m_log.Note(Format("PushRenderStateColor %x %x %08x", set, clear, argb));
    }
    void SetWorldTransform(const Matrix*) override { m_log.Note("SetWorldTransform"); }
    int32_t ClassifyBox(const float[6]) override { return boxView; }
    bool GetAddendumOutline(InternedName mesh, std::vector<Vector3d>& points, float& height) override
    {
        const auto found = outlines.find(mesh.Text());
        if (found == outlines.end())
            return false;
        points = found->second.first;
        height = found->second.second;
        return true;
    }
    void SetAddendumOutline(InternedName mesh, const std::vector<Vector3d>& points, float height) override
    {
        m_log.Note(Format("SetAddendumOutline %s %zu %g", mesh.Text(), points.size(), height));
        // Stored in the table GetAddendumOutline reads, so an outline set once is found by the
        // next query. A second set for the same mesh replaces it.
        outlines[mesh.Text()] = {points, height};
    }
    EngineHandle* FindEffector(InternedName name) override
    {
        // Only listed names exist. Each hit gives a new handle, so the pointer serves as a yes or
        // no rather than an identity.
        return effectors.count(name.Text()) != 0 ? NewHandle(0) : nullptr;
    }
    EffectHandle ExecuteEffector(EngineHandle*, const Vector3d& p, const int32_t[3]) override
    {
        m_log.Note(Format("ExecuteEffector %g %g %g", p.x, p.y, p.z));
        // The effect's handle has no name, so NameOf gives "?" for it, unlike one from
        // CreateEffect.
        return {NewHandle(EHT_EFFECT), 0};
    }
    void TerminateEffect(const EffectHandle&) override { m_log.Note("TerminateEffect"); }
    void SurfaceEffectAlphaChange(EngineHandle*, int32_t target, float rate, int32_t source, int32_t dest,
                                  int32_t children) override
    {
        m_log.Note(Format("SurfaceEffectAlphaChange %d %g %d %d %d", target, rate, source, dest, children));
    }
    void CancelSurfaceEffects(EngineHandle*, bool children) override
    {
        m_log.Note(Format("CancelSurfaceEffects %d", int(children)));
    }
    std::map<std::string, std::vector<MeshTriangle>> meshTriangles;
    std::map<EngineHandle*, std::vector<uint8_t>> vertexBuffers;
    std::map<EngineHandle*, int32_t> drawCounts;
    std::map<std::string, std::pair<std::vector<Vector3d>, float>> outlines;
    std::set<std::string> effectors;
    int32_t boxView = 0;

    std::map<std::string, EngineHandle*> meshes;
    std::set<std::string> loadsFromDisk;
    // Filled by the engine as meshes are located; clearing it makes the disk meshes report a load
    // again.
    std::set<std::string> loaded;
    // A test that makes its own handle with NewHandle can name it here to have it readable in the
    // log.
    std::map<EngineHandle*, std::string> names;
    std::map<std::string, Vector3d> parts;
    std::map<std::string, std::pair<float, float>> fixups;
    std::map<std::string, std::vector<int32_t>> userData;
    std::map<std::string, std::string> aliases;
    std::map<int32_t, float> heightFixups;
    std::map<EngineHandle*, EngineHandle*> portals;
    std::map<uint32_t, WorldRayHit> rays;
    std::vector<WorldSpherePack> spherePacks;
    uint32_t textureMemory = 256000000;
    uint32_t fogColour = 0xFF102030;
    float fogEnd = 8192.0f;
    bool portalShowsOutdoors = false;
    std::string exceptionText;
    bool jolt = false;
    Vector3d joltOffset;
    int32_t joltAngles[3] = {0, 0, 0};
    Vector3d camera;
    float groundHeight = 0.0f;
    bool hasGround = false;
    bool sequencesExist = true;
    bool onScreen = true;
    int32_t meshRenderCount = 1;
    int32_t sphereView = 1;

private:
    WorldLog& m_log;
    // Owns every handle until the engine is destroyed. The release calls remove nothing here, so a
    // released handle can still be named.
    std::deque<EngineHandle> m_handles;
    int m_trees = 0;
};

// Its settings are plain fields that a test may change between calls; the next query sees the new
// value.
class FakeWorldHost final : public WorldHost {
public:
    explicit FakeWorldHost(WorldLog& log) : m_log(log) {}
    void SetDetailFloraLevel(int32_t) override {}
    bool ToggleWorkingSetAnalysis() override { return false; }
    bool TakeTriangleWebRebuild() override { return false; }
    void SetNearestBuildingLighting(const Vector3d&, int32_t) override {}
    // Only declared here, because the body needs FakeMapScript to be complete and that class
    // follows.
    std::unique_ptr<MapScript> CreateMapScript(InternedName mapName) override;
    // True when at least one bit of the mask is set: with features 6, mask 4 gives true and mask 1
    // false. A zero mask is never enabled.
    bool IsEngineFeatureEnabled(uint32_t mask) override { return (features & mask) != 0; }
    uint32_t GetRenderFlags() override { return renderFlags; }
    uint32_t GetDebugFlags() override { return debugFlags; }
    float GetTimeOfDayFactor() override { return timeOfDayFactor; }
    int32_t GetPrefetchLevel() override { return prefetchLevel; }
    // Writes the same field the getter reads, so a level set by the code under test is visible
    // both to it and to the test.
    void SetPrefetchLevel(int32_t level) override { prefetchLevel = level; }
    float GetMaxYon() override { return maxYon; }
    ResourceDatabase* GetObjectDatabase() override { return database; }
    void UpdateAudio(float) override { m_log.Note("UpdateAudio"); }
    void SetAudioListener(const Vector3d&, const int32_t[3], int32_t) override
    {
        m_log.Note("SetAudioListener");
    }

    uint32_t features = 0;
    uint32_t renderFlags = 0;
    uint32_t debugFlags = 0;
    float timeOfDayFactor = 1.0f;
    int32_t prefetchLevel = 4;
    float maxYon = 1024.0f;
    // Not owned; null means the world has no object database, unless a test supplies one that
    // outlives its use.
    ResourceDatabase* database = nullptr;
    // Whether the map script places meshes over four tiles.
    bool tiled = false;

private:
    WorldLog& m_log;
};

// Places through the engine's quadtree call, one id further each time.
class FakeMapScript final : public MapScript {
public:
    FakeMapScript(WorldLog& log, InternedName map) : m_log(log)
    {
        // Logged on construction, so the log shows at which point of the load the script was
        // created.
        m_log.Note(Format("MapScript %s", map.Text()));
    }
    int32_t PlaceMesh(EngineHandle*, InternedName mesh, int32_t id, const Vector3d& p, const Vector3d&,
                      const int32_t[3]) override
    {
        m_log.Note(Format("PlaceMesh %s %d %g %g %g", mesh.Text(), id, p.x, p.y, p.z));
        // Returns the id for the next placement. A caller that passes each result on logs 10, 11
        // and 12 for three placements from 10 and ends with 13. PlaceObject counts the same way.
        return id + 1;
    }
    int32_t PlaceObject(EngineHandle*, InternedName mesh, int32_t id, const Vector3d& p, const Vector3d&,
                        const int32_t[3]) override
    {
        m_log.Note(Format("PlaceObject %s %d %g %g %g", mesh.Text(), id, p.x, p.y, p.z));
        return id + 1;
    }
    void AttachEditor(EngineHandle*) override {}
    const char* GetEditorStatus() override { return "editing"; }
    void AddScriptObject(InternedName, InternedName, const Vector3d&, const int32_t[3]) override {}
    void SelectNearest(const Vector3d&) override {}
    void MoveSelected(const Vector3d&, const int32_t[3]) override {}
    void DeleteSelected() override {}
    void SaveScript() override {}

private:
    WorldLog& m_log;
};

// Inline because the definition sits in a header outside its class; without it, two test sources
// including the header would define it twice.
inline std::unique_ptr<MapScript> FakeWorldHost::CreateMapScript(InternedName mapName)
{
    // Hands over the host's own log, so the script's placements fall in order among the engine and
    // host lines. The caller owns the script.
    return std::make_unique<FakeMapScript>(m_log, mapName);
}

} // namespace worldtest
