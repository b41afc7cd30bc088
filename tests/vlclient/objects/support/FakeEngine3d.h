// A recording engine for the client objects' tests: every call the object makes is written to a journal as
// text ("engine SetPos seq1 0"), and handles are named by the test.
#pragma once

#include "game_engine/core/ForceFieldSpheres.h"
#include "game_engine/render/ViewTint.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "vlclient/objects/ClientObjectEngine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

// Answers the client objects' engine calls in tests by writing lines of text to a journal and
// returning values the test has put in the public fields. Calls that create or locate something
// get a named handle from Handle; later calls pass that handle back, and NameOf turns it into its
// name again for the journal line. Lists, maps and flags filled in beforehand decide the answers
// and the refusals, and a journaled call that can be refused is written down before the refusal.
// Text reaches the journal through Note alone, which writes nothing while recording is off, though
// counters and stored records still change. Queries that return a pointer point into vectors held
// here, so changing such a vector ends the pointer's use.
struct EngineHandle;

namespace testkit {

// Names compared as the engine compares interned names: without ASCII case, since a name's text is the first
// spelling the process saw.
struct NoCaseLess {
    // Gives a strict order in which spellings that differ in ASCII case are equal, so a map using
    // it holds one entry for "Head" and "HEAD", and either spelling finds it.
    bool operator()(const std::string& a, const std::string& b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// A true result means that the call was taken, not that its handles were good: most overrides end
// in Note, which has no failing case, and a null or unknown handle is just written as "null" or
// "?". Failure has to be asked for through a field such as triggerRefused or missingMeshes, or
// follows from a record the test has not supplied.
class FakeEngine3d final : public ClientObjectEngine {
public:
    // Keeps a reference to the log, so the vector must outlive this engine. Other recorders may
    // write to the same vector, which puts their lines and these in one order of events.
    explicit FakeEngine3d(std::vector<std::string>& log) : journal(log) {}

    // A handle the journal shows by the name; the handles are distinct addresses, never dereferenced.
    EngineHandle* Handle(const std::string& name)
    {
        // Asking again for a name gives the first handle back, so two things made under one name
        // can't be told apart in the journal. The match is exact, unlike NoCaseLess: "Tank" and
        // "tank" get two handles.
        auto found = m_handles.find(name);
        if (found != m_handles.end())
            return found->second;
        // The address follows from the number of names held: the first is 0x1000 + 16 * 1 =
        // 0x1010, the second 0x1020. Addresses stay distinct as long as names are dropped from the
        // newest end. With three held, dropping the first would make the next address 0x1030,
        // which the third still uses.
        EngineHandle* handle = reinterpret_cast<EngineHandle*>(m_base + 16 * (m_handles.size() + 1));
        // Both maps have to change together: this one finds a handle by name, while m_byHandle
        // serves NameOf and the walk in ForgetHandlesFrom.
        m_handles[name] = handle;
        m_byHandle[handle] = name;
        return handle;
    }
    // The number of handles made so far. ForgetHandlesFrom forgets every handle made after the first count,
    // for a harness that runs input after input on one engine: once an input's objects are gone, their
    // handles are too, and the engine holds what it held before the input.
    size_t HandleCount() const { return m_handles.size(); }
    // Takes a count that HandleCount gave earlier. The dropped addresses are handed out again, so
    // a handle kept across this call reads as "?" until a new name takes its address, and as that
    // new name afterwards. The two handle maps shrink here; the counters behind names like "pack3"
    // go on counting.
    void ForgetHandlesFrom(size_t count)
    {
        // The address of the oldest handle to drop, by the same sum as in Handle. For a count of 2
        // it is 0x1000 + 16 * 3 = 0x1030, the third handle made, so 0x1010 and 0x1020 stay.
        const uintptr_t first = m_base + 16 * (count + 1);
        for (auto it = m_byHandle.begin(); it != m_byHandle.end();) {
            // Compared as integers, since the handles are made-up addresses with no object behind
            // them.
            if (reinterpret_cast<uintptr_t>(it->first) < first) {
                ++it;
                continue;
            }
            // Has to come before the next line: the name used as the key lives in the entry that
            // the next line destroys.
            m_handles.erase(it->second);
            it = m_byHandle.erase(it);
        }
    }
    std::string NameOf(EngineHandle* handle) const
    {
        // Null has its own word, so a journal line tells an absent handle from one this engine
        // didn't make or has forgotten, which reads as "?".
        if (handle == nullptr)
            return "null";
        auto found = m_byHandle.find(handle);
        return found != m_byHandle.end() ? found->second : "?";
    }
    // Uses the engine handle alone; the second value CreateEffect puts in an effect handle doesn't
    // appear in the journal.
    std::string NameOf(const EffectHandle& effect) const { return NameOf(effect.GetEngineHandle()); }

    bool SetSpherePackPos(EngineHandle* spherePack, const Vector3d& position) override
    {
        return Note("SetSpherePackPos " + NameOf(spherePack) + " " + Text(position));
    }
    bool SetSpherePackRaytrace(EngineHandle* spherePack, bool traceable) override
    {
        // A bool goes through to_string as an int, so flags read as 1 or 0 in the journal, here
        // and in the other calls that take one.
        return Note("SetSpherePackRaytrace " + NameOf(spherePack) + " " + std::to_string(traceable));
    }
    bool SetSpherePackPortalState(EngineHandle* spherePack, bool on) override
    {
        return Note("SetSpherePackPortalState " + NameOf(spherePack) + " " + std::to_string(on));
    }
    bool SetSpherePackMeshSequence(EngineHandle* spherePack, EngineHandle* sequence) override
    {
        return Note("SetSpherePackMeshSequence " + NameOf(spherePack) + " " + NameOf(sequence));
    }
    bool IsOutside(EngineHandle* spherePack) override
    {
        Note("IsOutside " + NameOf(spherePack));
        // One flag answers for all sphere packs; the handle matters to the journal line only.
        return outside;
    }
    bool SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position) override
    {
        // The bone is written as its number. The overload without a bone writes "root" in that
        // place, so the two lines differ.
        return Note("SetPos " + NameOf(sequence) + " " + std::to_string(bone) + " " + Text(position));
    }
    bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation) override
    {
        // The three angles are separated by spaces here but by commas in SetPosRot, which matters
        // to a test that compares whole lines.
        return Note("SetRot " + NameOf(sequence) + " " + std::to_string(bone) + " " +
                    std::to_string(rotation.x) + " " + std::to_string(rotation.y) + " " +
                    std::to_string(rotation.z));
    }
    bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) override
    {
        // Positions are kept by bone number alone, so two sequences asked for the same bone get
        // the same answer. A bone without an entry gives a default position and still returns
        // true, unlike GetSkeletonBonePos, which returns false.
        auto placed = bonePositions.find(bone);
        out = placed != bonePositions.end() ? placed->second : Vector3d{};
        return Note("GetBonePos " + NameOf(sequence) + " " + std::to_string(bone));
    }
    bool ProcessAnims(EngineHandle* sequence, float seconds) override
    {
        return Note("ProcessAnims " + NameOf(sequence) + " " + Text(seconds));
    }
    bool DetachSequence(EngineHandle* sequence) override
    {
        return Note("DetachSequence " + NameOf(sequence));
    }
    bool ReleaseMeshSequence(EngineHandle* sequence) override
    {
        return Note("ReleaseMeshSequence " + NameOf(sequence));
    }
    EffectHandle CreateEffect(InternedName name, const Vector3d* position, const EngineAngles*,
                               EngineHandle*, int32_t, int32_t mode) override
    {
        // A null position is allowed and reads "none". The unnamed arguments leave no trace in the
        // line.
        Note(std::string("CreateEffect ") + name.Text() + " " +
             (position != nullptr ? Text(*position) : "none") + " " + std::to_string(mode));
        // Named after the effect alone: creating the same effect twice gives the same handle, and
        // later lines can't show which of the two was meant.
        return {Handle(std::string("effect:") + name.Text()), 0};
    }
    bool SetEffectPosition(const EffectHandle& effect, const Vector3d& point) override
    {
        return Note("SetEffectPosition " + NameOf(effect) + " " + Text(point));
    }
    bool TerminateEffect(const EffectHandle& effect) override { return Note("TerminateEffect " + NameOf(effect)); }
    // Projectiles: "SetEffectPosSpool <effect> <position>", "TerminateEffectDeSpool <effect> <position>",
    // "SetSpherePackRangeSearch <mask> <radius>" (refused when rangeSearchRefused), and GetInRange answering
    // inRange.
    bool SetEffectPosSpool(const EffectHandle& effect, const Vector3d& position, const EngineAngles&) override
    {
        return Note("SetEffectPosSpool " + NameOf(effect) + " " + Text(position));
    }
    int32_t TerminateEffectDeSpool(const EffectHandle& effect, const Vector3d& position,
                                   const EngineAngles&) override
    {
        Note("TerminateEffectDeSpool " + NameOf(effect) + " " + Text(position));
        // Fixed, whether or not the effect is known.
        return 1;
    }
    bool SetSpherePackRangeSearch(EngineHandle*, uint32_t typeMask, float radius, int32_t) override
    {
        // Written before the answer, so a refused search still shows in the journal.
        Note("SetSpherePackRangeSearch " + std::to_string(typeMask) + " " + Text(radius));
        return !rangeSearchRefused;
    }
    const SpherePackContext* GetInRange(EngineHandle*, uint32_t, int32_t& count) override
    {
        // The count is set in both cases: 0 together with a null pointer, or the size of inRange.
        // The type mask isn't applied, so the test must list just the contexts the caller should
        // see.
        count = static_cast<int32_t>(inRange.size());
        return inRange.empty() ? nullptr : inRange.data();
    }
    bool rangeSearchRefused = false;
    std::vector<SpherePackContext> inRange;
    bool ReleaseEffectPackage(EngineHandle* package) override
    {
        return Note("ReleaseEffectPackage " + NameOf(package));
    }
    void SetViewTint(const ViewTint& tint) override
    {
        // The whole tint is kept for the test, while the journal line has three of its values. The
        // vector is there only to have Text join them with commas.
        viewTint = tint;
        Note("SetViewTint " + Text(Vector3d{tint.brightness, tint.saturation, tint.tintShare}));
    }
    uint32_t GetDebugFlags() override { return debugFlags; }
    // Debug drawing: "DebugCross <point> <colour hex> <value>", "AddWireTri <a> <b> <c> <colour hex> <value>".
    void DebugCross(const Vector3d& point, uint32_t colour, float value) override
    {
        Note("DebugCross " + Text(point) + " " + Hex(colour) + " " + Text(value));
    }
    void AddWireTri(const Vector3d& a, const Vector3d& b, const Vector3d& c, uint32_t colour,
                    float value) override
    {
        Note("AddWireTri " + Text(a) + " " + Text(b) + " " + Text(c) + " " + Hex(colour) + " " + Text(value));
    }
    static std::string Hex(uint32_t value)
    {
        // Room for the eight digits of a 32-bit value and the closing zero.
        char text[16];
        // No leading zeros: 0x0000FF00 reads "FF00", where both SetTfactor calls pad to eight
        // digits.
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }

    // Body and look: mesh sequences are handles named after their mesh ("seq:<name>", a second
    // one of the same name "seq:<name>#2"), refused for names in missingMeshes; effect packages
    // "pkg:<name>"; mesh states answer meshStateVisible.
    EngineHandle* CreateMeshSequence(InternedName name) override
    {
        // Comes before the check for a missing mesh, so the attempt is journaled even when null is
        // returned.
        Note(std::string("CreateMeshSequence ") + name.Text());
        if (std::find(missingMeshes.begin(), missingMeshes.end(), name.Text()) != missingMeshes.end())
            return nullptr;
        // Counts sequences made under this name, refusals left out. The first gives 1 and the
        // plain "seq:tank", the second 2 and "seq:tank#2", so two sequences of one mesh have
        // separate handles.
        const int made = ++m_sequencesMade[name.Text()];
        return Handle(std::string("seq:") + name.Text() + (made > 1 ? "#" + std::to_string(made) : ""));
    }
    EngineHandle* GetMeshStateSequence(EngineHandle* meshState) override
    {
        Note("GetMeshStateSequence " + NameOf(meshState));
        // Built from the state's own name: a state "mesh:door" answers "seq:mesh:door", and asking
        // again gives the same handle. No list of the test's is consulted, so a null state gets a
        // handle too, "seq:null".
        return Handle("seq:" + NameOf(meshState));
    }
    bool IsVisible(EngineHandle*) override { return meshStateVisible; }
    bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                   const EngineAngles& rotation) override
    {
        // Testing recording before the text is put together spares the cost of building the
        // strings; the test inside Note would come after that work. The result is true either way.
        // The other calls written in this form do the same.
        return !recording || Note("SetPosRot " + NameOf(sequence) + " " + std::to_string(bone) + " " +
                                  Text(position) + " " + std::to_string(rotation.x) + "," +
                                  std::to_string(rotation.y) + "," + std::to_string(rotation.z));
    }
    bool SetPosRot(EngineHandle* sequence, const Vector3d& scale) override
    {
        // Journaled as "SetScale", not under the method's name, which keeps it apart from the
        // overload that takes a bone.
        return !recording || Note("SetScale " + NameOf(sequence) + " " + Text(scale));
    }
    bool AttachSequence(EngineHandle* child, EngineHandle* parent, InternedName parentBone,
                        InternedName childBone) override
    {
        return Note("AttachSequence " + NameOf(child) + " " + NameOf(parent) + " " + parentBone.Text() + " " +
                    childBone.Text());
    }
    bool RemoveMaterial(EngineHandle* sequence, const char* tag) override
    {
        // A null tag is a valid argument here and reads "all".
        return Note("RemoveMaterial " + NameOf(sequence) + " " + (tag != nullptr ? tag : "all"));
    }
    bool SwapMaterial(EngineHandle* sequence, const char* from, const char* to, const char*) override
    {
        // Both names are joined to the text directly, so neither may be null. The last argument
        // isn't journaled.
        return Note("SwapMaterial " + NameOf(sequence) + " " + from + " " + to);
    }
    EngineHandle* CreateEffectPackage(EngineHandle* sequence, InternedName name) override
    {
        Note("CreateEffectPackage " + NameOf(sequence) + " " + name.Text());
        // The handle takes the package's name and not the sequence's, so two sequences with the
        // same package share one handle and one entry in packageEffects, "pkg:tank" for example.
        return Handle(std::string("pkg:") + name.Text());
    }
    bool SetAlpha(EngineHandle* sequence, int32_t alpha, int32_t sourceBlend, int32_t destBlend,
                  bool toChildren) override
    {
        return !recording || Note("SetAlpha " + NameOf(sequence) + " " + std::to_string(alpha) + " " +
                                  std::to_string(sourceBlend) + " " + std::to_string(destBlend) + " " +
                                  std::to_string(toChildren));
    }
    int32_t SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate, int32_t sourceBlend,
                                     int32_t destBlend, int32_t toChildren) override
    {
        // A plain test in place of the short-circuit form, because the result is a number: 1 with
        // recording on or off.
        if (recording)
            Note("SurfaceEffectAlphaChange " + NameOf(sequence) + " " + std::to_string(target) + " " +
                 Text(rate) + " " + std::to_string(sourceBlend) + " " + std::to_string(destBlend) + " " +
                 std::to_string(toChildren));
        return 1;
    }
    bool SurfaceEffectSecondPassChange(EngineHandle* sequence, InternedName material, uint32_t colour,
                                       float fadeIn, float hold, float fadeOut, int32_t toChildren) override
    {
        // The colour is printed as a signed number, so 0xFFFFFFFF reads -1, while SetTfactor
        // writes its colour in hex.
        return !recording ||
               Note("SurfaceEffectSecondPassChange " + NameOf(sequence) + " " + material.Text() + " " +
                    std::to_string(static_cast<int32_t>(colour)) + " " + Text(fadeIn) + " " + Text(hold) +
                    " " + Text(fadeOut) + " " + std::to_string(toChildren));
    }
    bool SetFirstPassState(EngineHandle* sequence, bool on, bool toChildren) override
    {
        return !recording || Note("SetFirstPassState " + NameOf(sequence) + " " + std::to_string(on) + " " +
                                  std::to_string(toChildren));
    }
    bool SetTfactor(EngineHandle* sequence, uint32_t colour, bool toChildren) override
    {
        char text[16];
        // Eight lower-case digits: 0xFF8000 reads "00ff8000". The overload without toChildren
        // writes capitals, so an expected line has to use the case of the overload called.
        std::snprintf(text, sizeof text, "%08x", colour);
        return !recording ||
               Note("SetTfactor " + NameOf(sequence) + " " + text + " " + std::to_string(toChildren));
    }
    bool SetSecondPassMaterial(EngineHandle* sequence, InternedName material, bool toChildren) override
    {
        return !recording || Note("SetSecondPassMaterial " + NameOf(sequence) + " " + material.Text() + " " +
                                  std::to_string(toChildren));
    }
    bool SetFogState(EngineHandle* sequence, bool on) override
    {
        return !recording || Note("SetFogState " + NameOf(sequence) + " " + std::to_string(on));
    }
    bool RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d&) override
    {
        // Counted before the recording test, so the count is right when nothing is journaled.
        ++meshesDrawn;
        return !recording || Note("RenderMeshSequence " + NameOf(sequence) + " " + Text(seconds));
    }
    bool RenderSkeleton(EngineHandle* sequence, InternedName) override
    {
        return Note("RenderSkeleton " + NameOf(sequence));
    }
    bool QueueRaytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid, int32_t flags) override
    {
        return Note("QueueRaytrace " + Text(from) + " " + Text(to) + " " + std::to_string(ignoreGuid) + " " +
                    std::to_string(flags));
    }
    bool QueueRaytraceWithListener(const Vector3d& from, const Vector3d& to, RaytraceCallback* listener,
                                   int32_t userWord, int32_t ignoreGuid, int32_t priority, int32_t flags) override
    {
        // Keeps what the journal line leaves out: the listener, the user word, the priority and
        // the flags. A test needs them to answer the ray.
        queuedRays.push_back({from, to, listener, userWord, ignoreGuid, priority, flags});
        return Note("QueueRaytraceWithListener " + Text(from) + " " + Text(to) + " " + std::to_string(ignoreGuid));
    }
    bool CancelRaytraces(RaytraceCallback* listener) override
    {
        // Takes out all rays queued with this listener and leaves the others in their order, so a
        // test that goes through queuedRays afterwards doesn't call a listener that has cancelled.
        std::erase_if(queuedRays, [&](const QueuedRay& ray) { return ray.listener == listener; });
        return Note("CancelRaytraces");
    }
    bool PlaceDecalByName(const char* package, RaytraceTask* hit) override
    {
        // Reads the point through the task without a check, so hit must not be null, and neither
        // may the package name.
        return Note(std::string("PlaceDecalByName ") + package + " " + Text(hit->hitPoint));
    }
    bool HasDecalPackage(InternedName name) override
    {
        Note(std::string("HasDecalPackage ") + name.Text());
        // The spelling must match the list exactly, case included.
        return std::find(decalPackages.begin(), decalPackages.end(), name.Text()) != decalPackages.end();
    }

    // The avatar's members.
    bool ComputeRefPose(EngineHandle* system, int32_t x, int32_t y) override
    {
        return Note("ComputeRefPose " + NameOf(system) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    bool TriggerAnimation(EngineHandle* system, int32_t index, float speed,
                          EngineHandle* boneTemplate) override
    {
        // Journaled with "TriggerAnimation" and the index. The overload with a name and a speed
        // writes "TriggerAnimationByName".
        Note("TriggerAnimation " + NameOf(system) + " " + std::to_string(index) + " " + Text(speed) + " " +
             NameOf(boneTemplate));
        // triggerRefused acts on this overload, the one that takes an index; the two that take a
        // name return true regardless. The call is in the journal even when refused.
        return !triggerRefused;
    }
    bool ReleaseAllInfluence(EngineHandle* system, int32_t forgetLoop) override
    {
        return Note("ReleaseAllInfluence " + NameOf(system) + " " + std::to_string(forgetLoop));
    }
    bool SetEffectOrientation(const EffectHandle& effect, const EngineAngles& orientation) override
    {
        return Note("SetEffectOrientation " + NameOf(effect) + " " + std::to_string(orientation.x) + " " +
                    std::to_string(orientation.y) + " " + std::to_string(orientation.z));
    }

    // Avatar animation: the table binding is counted, not journalled (359 lines per avatar), into
    // boundSlots; durations answer animationDurations by index (0 when absent); triggerRefused makes every
    // TriggerAnimation fail.
    bool ReserveAnimIndex(EngineHandle* system, int32_t count, AnimationListener* listener) override
    {
        // Kept by the system's name so that a test can call the listener itself. Systems made from
        // the same package share a name, and then the last one to reserve holds the entry.
        listeners[NameOf(system)] = listener;
        // One list serves all systems, so it holds the bindings made since the latest reservation.
        // AnimId calls must follow ReserveAnimIndex, or their entries are lost here.
        boundSlots.clear();
        return Note("ReserveAnimIndex " + NameOf(system) + " " + std::to_string(count));
    }
    bool AnimId(EngineHandle*, int32_t index, InternedName key) override
    {
        // Added directly and not through Note, so the bindings are collected with recording off
        // too. A repeated index gives a second entry and doesn't replace the first.
        boundSlots.emplace_back(index, key.Text());
        return true;
    }
    float GetAnimationDuration(EngineHandle*, int32_t index) override
    {
        // Found by index alone: the same index has one duration for all systems. This lookup isn't
        // journaled.
        auto found = animationDurations.find(index);
        return found != animationDurations.end() ? found->second : 0.0f;
    }

    // Seat animations of vehicles: "SetAnimationTime <system> <index> <seconds>" and
    // "SetPos <sequence> root <position>"; lengths by name answer namedDurations (0 when absent), reference
    // positions answer referencePositions by "<sequence> <bone>" (false when absent).
    bool SetAnimationTime(EngineHandle* system, int32_t index, float time) override
    {
        return Note("SetAnimationTime " + NameOf(system) + " " + std::to_string(index) + " " + Text(time));
    }
    float GetAnimationDuration(EngineHandle*, InternedName key) override
    {
        // Kept apart from the durations by index, so a test must fill the table that matches the
        // overload its object calls.
        auto found = namedDurations.find(key.Text());
        return found != namedDurations.end() ? found->second : 0.0f;
    }
    bool GetSkeletonBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) override
    {
        // The key is the sequence's journal name, a space and the bone number, as in "seq:tank 4".
        // A second sequence of that mesh needs its own entry, "seq:tank#2 4".
        auto found = referencePositions.find(NameOf(sequence) + " " + std::to_string(bone));
        // On failure out is left as the caller had it, so the caller must look at the result
        // first.
        if (found == referencePositions.end())
            return false;
        out = found->second;
        return true;
    }
    bool SetPos(EngineHandle* sequence, const Vector3d& position) override
    {
        return Note("SetPos " + NameOf(sequence) + " root " + Text(position));
    }

    // The manager's members: factories and sphere packs are handles named "factoryN" and
    // "packN"; queries answer the test's records, and the visibility changes go out once.
    EngineHandle* CreateSpherePackFactory() override
    {
        Note("CreateSpherePackFactory");
        // The number goes up only when a factory is made, so refusals leave no gap: the first one
        // made is "factory1".
        return refuseFactories ? nullptr : Handle("factory" + std::to_string(++m_factories));
    }
    bool ReleaseSpherePackFactory(EngineHandle* factory) override
    {
        return Note("ReleaseSpherePackFactory " + NameOf(factory));
    }
    EngineHandle* CreateSpherePack(EngineHandle* factory, const Vector3d& position, float radius, void*,
                                   int32_t guid, const char* name) override
    {
        // The name is joined to the text directly and must not be null. The unnamed pointer
        // argument isn't journaled.
        Note("CreateSpherePack " + NameOf(factory) + " " + Text(position) + " " + Text(radius) + " " +
             std::to_string(guid) + " " + name);
        // A null factory is refused as well, so an object that got no factory gets no sphere pack
        // from it either.
        if (refuseSpherePacks || factory == nullptr)
            return nullptr;
        // Placed after the refusal, so only packs really handed out are counted.
        ++liveSpherePacks;
        return Handle("pack" + std::to_string(++m_spherePacks));
    }
    bool ReleaseSpherePack(EngineHandle* factory, EngineHandle* spherePack) override
    {
        // Goes down without checking either handle. One pack made and released gives 0; releasing
        // it a second time gives -1, which a test can see.
        --liveSpherePacks;
        return Note("ReleaseSpherePack " + NameOf(factory) + " " + NameOf(spherePack));
    }
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, const Vector3d& offset) override
    {
        // The same word begins the lines of both overloads. This one ends in three numbers joined
        // by commas, the other in a single radius.
        return Note("SetSpherePackCollisionCylinder " + NameOf(spherePack) + " " + Text(offset));
    }
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, float radius) override
    {
        return Note("SetSpherePackCollisionCylinder " + NameOf(spherePack) + " " + Text(radius));
    }
    bool SetSpherePackRadius(EngineHandle* spherePack, float radius) override
    {
        return Note("SetSpherePackRadius " + NameOf(spherePack) + " " + Text(radius));
    }
    bool SetSpherePackHeightScale(EngineHandle* spherePack, float scale) override
    {
        return Note("SetSpherePackHeightScale " + NameOf(spherePack) + " " + Text(scale));
    }
    const SpherePackContext* QuerySpherePacks(const Vector3d& centre, float radius, uint32_t typeMask,
                                              int32_t& count, uint32_t) override
    {
        Note("QuerySpherePacks " + Text(centre) + " " + Text(radius) + " " + std::to_string(typeMask));
        // The centre, radius and mask go to the journal and don't filter the results, so the test
        // must fill queryResults with what the search should find. An empty list gives a null
        // pointer and a count of 0.
        count = static_cast<int32_t>(queryResults.size());
        return queryResults.empty() ? nullptr : queryResults.data();
    }
    const SpherePackContext* GetVisibilityChange(int32_t& count) override
    {
        // Moved to a member so that the returned pointer stays good after the call, until the next
        // call replaces the list. The test can add new changes to visibilityChanges meanwhile.
        m_deliveredChanges = std::move(visibilityChanges);
        // A vector that has been moved from has no promised content, so it is emptied explicitly;
        // without that, changes might be delivered twice. A second call with nothing added gives
        // null and 0.
        visibilityChanges.clear();
        count = static_cast<int32_t>(m_deliveredChanges.size());
        return m_deliveredChanges.empty() ? nullptr : m_deliveredChanges.data();
    }
    int32_t UpdateSpherePacks(float seconds) override
    {
        Note("UpdateSpherePacks " + Text(seconds));
        // Fixed result; no pack is moved or changed by the update.
        return 0;
    }
    void FlushMeshRender() override { Note("FlushMeshRender"); }

    // Avatar appearance: bones answer their index in bones (0 when absent); swap packages are
    // accepted when swapPackages lists "<mesh name> <package>" (any sequence of that mesh); animation systems
    // are "anim:<package>" unless the package is in missingPackages; bone templates are "template:<name>".
    int32_t GetBoneIndex(EngineHandle* sequence, InternedName boneName) override
    {
        Note("GetBoneIndex " + NameOf(sequence) + " " + boneName.Text());
        auto found = bones.find(boneName.Text());
        // The sequence counts only as null or not null; the bone numbers are shared by all
        // sequences. An absent bone gives 0, the same answer as a bone listed with index 0.
        return sequence != nullptr && found != bones.end() ? found->second : 0;
    }
    bool ResetRootNodeTransform(EngineHandle* sequence) override
    {
        return Note("ResetRootNodeTransform " + NameOf(sequence));
    }
    bool SetSwapPackage(EngineHandle* sequence, InternedName packageName, const char*) override
    {
        Note("SetSwapPackage " + NameOf(sequence) + " " + packageName.Text());
        std::string mesh = NameOf(sequence);
        // Takes what follows the last colon: "seq:tank#2" becomes "tank#2" and "seq:mesh:door"
        // becomes "door". With no colon, rfind gives npos, adding 1 wraps to 0, and the whole name
        // is kept.
        mesh = mesh.substr(mesh.rfind(':') + 1);
        // Drops the number of a repeated sequence, "tank#2" to "tank", so one entry covers all
        // sequences of the mesh. Without a "#" the name stays whole.
        mesh = mesh.substr(0, mesh.find('#'));
        // The same form as the entries in swapPackages: mesh name, one space, package name. The
        // comparison is exact, case included.
        const std::string entry = mesh + " " + packageName.Text();
        return std::find(swapPackages.begin(), swapPackages.end(), entry) != swapPackages.end();
    }
    bool ShowMaterial(EngineHandle* sequence, const char* materialName, int32_t) override
    {
        return Note("ShowMaterial " + NameOf(sequence) + " " + materialName);
    }
    bool HideMaterial(EngineHandle* sequence, const char* materialName, int32_t) override
    {
        return Note("HideMaterial " + NameOf(sequence) + " " + materialName);
    }
    EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName packageName) override
    {
        Note("CreateAnimationSystem " + NameOf(sequence) + " " + packageName.Text());
        if (std::find(missingPackages.begin(), missingPackages.end(), packageName.Text()) !=
            missingPackages.end())
            return nullptr;
        // The handle carries the package name alone, so two sequences animated from one package
        // get the same system handle.
        return Handle(std::string("anim:") + packageName.Text());
    }
    bool ReleaseAnimationSystem(EngineHandle* system) override
    {
        return Note("ReleaseAnimationSystem " + NameOf(system));
    }
    EngineHandle* LocateBoneTemplate(InternedName name) override
    {
        Note(std::string("LocateBoneTemplate ") + name.Text());
        // Succeeds for whatever name is asked; there is no list of missing templates.
        return Handle(std::string("template:") + name.Text());
    }
    bool RegisterAudioCallback(EngineHandle* system, AnimationAudioCallback*) override
    {
        // The callback isn't kept, so a test can't reach it through this engine.
        return Note("RegisterAudioCallback " + NameOf(system));
    }

    // Placed mesh states: "FadeInKey <state> <key> <seconds> <channel>", "AddMeshStateSurfaceEffect
    // <state> <effect> <channel> <group or null>", "RemoveMeshStateSurfaceEffect <state> <channel> <group or
    // null>".
    bool FadeInKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) override
    {
        // Ends with the channel. The overload for packages writes the same first word with no
        // channel, so the lines differ in their last part.
        return Note("FadeInKey " + NameOf(meshState) + " " + key.Text() + " " + Text(seconds) + " " +
                    std::to_string(channel));
    }
    bool FadeOutKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) override
    {
        return Note("FadeOutKey " + NameOf(meshState) + " " + key.Text() + " " + Text(seconds) + " " +
                    std::to_string(channel));
    }
    bool ToggleKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) override
    {
        return Note("ToggleKey " + NameOf(meshState) + " " + key.Text() + " " + Text(seconds) + " " +
                    std::to_string(channel));
    }
    bool AddMeshStateSurfaceEffect(EngineHandle* meshState, InternedName effect, int32_t channel,
                                   const char* group) override
    {
        // A null group is a valid argument and is spelled out as "null"; joining a null pointer to
        // the text would be undefined behaviour.
        return Note("AddMeshStateSurfaceEffect " + NameOf(meshState) + " " + effect.Text() + " " +
                    std::to_string(channel) + " " + (group != nullptr ? group : "null"));
    }
    bool RemoveMeshStateSurfaceEffect(EngineHandle* meshState, int32_t channel, const char* group) override
    {
        return Note("RemoveMeshStateSurfaceEffect " + NameOf(meshState) + " " + std::to_string(channel) +
                    " " + (group != nullptr ? group : "null"));
    }

    // Placed objects: LocateObject answers the handle placedObjects names for the mesh system (null
    // when none); bone rotations come from boneRotations; mesh systems are "mesh:<name>".
    bool OpenMeshState(EngineHandle* state) override { return Note("OpenMeshState " + NameOf(state)); }
    bool CloseMeshState(EngineHandle* state) override { return Note("CloseMeshState " + NameOf(state)); }
    bool TriggerAnimation(EngineHandle* state, InternedName animation, int32_t scope) override
    {
        // Ends with the scope and has no speed or bone template, which sets it apart from the
        // lines of the other two overloads.
        return Note("TriggerAnimation " + NameOf(state) + " " + animation.Text() + " " + std::to_string(scope));
    }
    bool StopAnimation(EngineHandle* state, InternedName animation, int32_t scope) override
    {
        return Note("StopAnimation " + NameOf(state) + " " + animation.Text() + " " + std::to_string(scope));
    }
    bool SetInteriorLighting(EngineHandle* state, InternedName light, float seconds) override
    {
        return Note("SetInteriorLighting " + NameOf(state) + " " + light.Text() + " " + Text(seconds));
    }
    bool SetTfactor(EngineHandle* state, uint32_t colour) override
    {
        char text[16];
        // Eight capital digits, so 0xFF8000 reads "00FF8000"; the overload with toChildren uses
        // small letters.
        std::snprintf(text, sizeof text, "%08X", colour);
        return Note("SetTfactor " + NameOf(state) + " " + text);
    }
    EngineHandle* LocateObject(InternedName meshSystemName, const Vector3d& point) override
    {
        Note(std::string("LocateObject ") + meshSystemName.Text() + " " + Text(point));
        // Found by the mesh system's name alone. The point is journaled but takes no part in the
        // search, so two objects of one mesh system can't be given different answers by place.
        auto found = placedObjects.find(meshSystemName.Text());
        // The table holds a handle name, not a handle: Handle makes it on the first request and
        // gives the same one afterwards.
        return found != placedObjects.end() ? Handle(found->second) : nullptr;
    }
    bool GetBoneRot(EngineHandle* sequence, int32_t bone, int32_t out[3]) override
    {
        // Found by bone number alone, for all sequences. A bone without an entry gives three zeros
        // and the call still returns true.
        auto found = boneRotations.find(bone);
        const std::array<int32_t, 3> rotation = found != boneRotations.end() ? found->second
                                                                              : std::array<int32_t, 3>{};
        // Writes three numbers, so the caller's array must have room for three.
        std::copy(rotation.begin(), rotation.end(), out);
        return Note("GetBoneRot " + NameOf(sequence) + " " + std::to_string(bone));
    }
    EngineHandle* LocateMeshSystem(InternedName name) override
    {
        Note(std::string("LocateMeshSystem ") + name.Text());
        return Handle(std::string("mesh:") + name.Text());
    }
    // ---- end of placed mesh states ----

    // Effect packages and decals: a package's effects are the test's packageEffects
    // under the package's handle name, indexed by their place in the list; fades and triggers are journalled
    // with the effect's name ("FadeIn pkg:tank smoke1 0.2"); lookups are not. A sphere pack answers its
    // entry in spherePackPlaces (radius 0 and the origin when absent).
    struct Effect {
        std::string name;
        // On unless the test says otherwise, so an entry given by name alone is an effect that
        // IsInfinite answers true for.
        bool looping = true;
    };
    int32_t GetEffectIndex(EngineHandle* package, InternedName name) override
    {
        const std::vector<Effect>* effects = EffectsOf(package);
        if (effects == nullptr)
            return -1;
        // The first match wins when a name is listed twice. The place in the list is the index
        // that IsInfinite, FadeIn and FadeOut take, so reordering the list changes what an index
        // already handed out means.
        for (size_t i = 0; i < effects->size(); ++i)
            if ((*effects)[i].name == name.Text())
                return static_cast<int32_t>(i);
        // The same answer as for a package without a list. Passed on to FadeIn, it shows in the
        // journal as "#-1".
        return -1;
    }
    bool IsInfinite(EngineHandle* package, int32_t index) override
    {
        const Effect* effect = EffectAt(package, index);
        // False stands both for an effect that ends and for one that isn't there.
        return effect != nullptr && effect->looping;
    }
    bool FadeIn(EngineHandle* package, int32_t index, float seconds) override
    {
        // The index is turned back into a name, which keeps the line readable and independent of
        // the list's order. A fade on an unknown index is still journaled and returns true.
        return Note("FadeIn " + NameOf(package) + " " + EffectName(package, index) + " " + Text(seconds));
    }
    bool FadeOut(EngineHandle* package, int32_t index, float seconds) override
    {
        return Note("FadeOut " + NameOf(package) + " " + EffectName(package, index) + " " + Text(seconds));
    }
    bool TriggerEffect(EngineHandle* package, InternedName name) override
    {
        // Takes the name as given, with no look at packageEffects, so triggering an unlisted
        // effect also returns true.
        return Note("TriggerEffect " + NameOf(package) + " " + name.Text());
    }
    bool SetWorldPositionAndOrientation(EngineHandle* package, int32_t index, const Vector3d& position,
                                        const EngineAngles& orientation) override
    {
        return Note("SetWorldPositionAndOrientation " + NameOf(package) + " " + EffectName(package, index) +
                    " " + Text(position) + " " + std::to_string(orientation.x) + "," +
                    std::to_string(orientation.y) + "," + std::to_string(orientation.z));
    }
    bool FadeOutDecals(EngineHandle* sequence, float amount) override
    {
        return Note("FadeOutDecals " + NameOf(sequence) + " " + Text(amount));
    }
    bool FadeDecalsNear(const char* name, const char* otherName, const Vector3d& point, float radius,
                        float amount) override
    {
        return Note(std::string("FadeDecalsNear ") + name + " " + otherName + " " + Text(point) + " " +
                    Text(radius) + " " + Text(amount));
    }
    float GetSpherePackPosition(EngineHandle* spherePack, Vector3d& position) override
    {
        // The key is the pack's journal name, "pack1" for the first pack made, so a test can enter
        // the place before the pack exists.
        auto found = spherePackPlaces.find(NameOf(spherePack));
        if (found == spherePackPlaces.end()) {
            position = Vector3d{};
            return 0.0f;
        }
        position = found->second.first;
        // The second of the pair is the radius, returned as the result; the position goes out
        // through the argument.
        return found->second.second;
    }
    // Force fields: the engine's own sphere list, journaled as "AddForceFieldSphere <key> <radius>
    // <visible>", "RemoveForceFieldSphere <key>", "SetForceFieldSphereVisible <key> <visible>".
    bool AddForceFieldSphere(uint32_t key, const Vector3d& centre, float radius, bool visible) override
    {
        Note("AddForceFieldSphere " + std::to_string(key) + " " + Text(radius) + " " + std::to_string(visible));
        // The answer is the sphere list's own and not a fixed true, so adding, hiding and removing
        // act on real state. The centre goes to the list but not into the journal line.
        return forceFields.Add(key, centre, radius, visible);
    }
    bool RemoveForceFieldSphere(uint32_t key) override
    {
        Note("RemoveForceFieldSphere " + std::to_string(key));
        return forceFields.Remove(key);
    }
    bool SetForceFieldSphereVisible(uint32_t key, bool visible) override
    {
        Note("SetForceFieldSphereVisible " + std::to_string(key) + " " + std::to_string(visible));
        return forceFields.SetVisible(key, visible);
    }
    // Public so that a test can look at the spheres themselves as well as at the journal. It is
    // changed with recording off too.
    ForceFieldSpheres forceFields;
    // Weapons: "FadeInKey <package> <key> <seconds>", "TriggerAnimationByName <system> <key> <speed>
    // <bone template>".
    bool FadeInKey(EngineHandle* package, InternedName key, float seconds) override
    {
        return Note("FadeInKey " + NameOf(package) + " " + key.Text() + " " + Text(seconds));
    }
    bool FadeOutKey(EngineHandle* package, InternedName key, float seconds) override
    {
        return Note("FadeOutKey " + NameOf(package) + " " + key.Text() + " " + Text(seconds));
    }
    bool TriggerAnimation(EngineHandle* system, InternedName key, float speed,
                          EngineHandle* boneTemplate) override
    {
        // Has its own word, "TriggerAnimationByName", because the overload that takes an index has
        // arguments of the same shape and the lines would be easy to confuse.
        return Note("TriggerAnimationByName " + NameOf(system) + " " + key.Text() + " " + Text(speed) + " " +
                    NameOf(boneTemplate));
    }
    // Materials: those named in materialSurfaces are held, as "material:<name>", with that surface type;
    // "SetSurfaceType <material> <type>" changes it.
    EngineHandle* FindMaterial(InternedName name) override
    {
        // Having an entry is what makes a material exist, even when its surface type is 0. Without
        // an entry the answer is null and no handle is made.
        return materialSurfaces.count(name.Text()) != 0 ? Handle(std::string("material:") + name.Text())
                                                        : nullptr;
    }
    uint32_t GetSurfaceType(EngineHandle* material) override
    {
        const std::string name = NameOf(material);
        // Cuts the handle's prefix at the first colon, "material:ice" to "ice", so a colon within
        // the material's own name would survive. A material without an entry gives 0, as does one
        // listed with type 0.
        auto found = materialSurfaces.find(name.substr(name.find(':') + 1));
        return found != materialSurfaces.end() ? found->second : 0;
    }
    void SetSurfaceType(EngineHandle* material, uint32_t surfaceType) override
    {
        const std::string name = NameOf(material);
        Note("SetSurfaceType " + name + " " + std::to_string(surfaceType));
        // Writes to the table the test filled, so the next GetSurfaceType gives the new type, and
        // the test's first value is gone.
        materialSurfaces[name.substr(name.find(':') + 1)] = surfaceType;
    }
    // Hangars and shuttles: "SetCustomYonState <sequence> <on> <distance>", "SetMeshSequenceFlagBit
    // <sequence> <on>", "SetSpherePackFlagBit <pack> <on>"; the world's far clip is yonDistance and the last
    // frame time frameTime.
    bool SetCustomYonState(EngineHandle* sequence, bool on, float distance) override
    {
        return Note("SetCustomYonState " + NameOf(sequence) + " " + std::to_string(on) + " " + Text(distance));
    }
    float GetYonDistance() override { return yonDistance; }
    bool SetMeshSequenceFlagBit(EngineHandle* sequence, bool on) override
    {
        return Note("SetMeshSequenceFlagBit " + NameOf(sequence) + " " + std::to_string(on));
    }
    bool SetSpherePackFlagBit(EngineHandle* spherePack, bool on) override
    {
        return Note("SetSpherePackFlagBit " + NameOf(spherePack) + " " + std::to_string(on));
    }
    float GetFrameTime() override { return frameTime; }
    // True when a whole line equals the text; a part of a line doesn't match. The "engine " in
    // front is added here, so the caller leaves it out, as in Saw("FlushMeshRender"). Neither the
    // order nor the number of such lines is checked.
    bool Saw(const std::string& text) const
    {
        return std::find(journal.begin(), journal.end(), "engine " + text) != journal.end();
    }

    // The caller's vector, not a copy: clearing it between the steps of a test clears what Saw
    // looks through.
    std::vector<std::string>& journal;
    float yonDistance = 8192.0f;
    float frameTime = 0.0f;
    bool outside = true;
    uint32_t debugFlags = 0;
    // The tint last passed to SetViewTint; earlier ones can be seen in the journal only.
    ViewTint viewTint;
    // Body and look. With recording off the look's calls are counted only (the render benchmark).
    bool recording = true;
    // Names as CreateMeshSequence is asked for them, without "seq:" and in the exact spelling.
    std::vector<std::string> missingMeshes;
    bool meshStateVisible = true;
    // Calls to RenderMeshSequence since the engine was made; nothing here sets it back to zero.
    int meshesDrawn = 0;
    // The manager's.
    bool refuseFactories = false;
    // Refuses packs while factories are still made, so the two failures can be tested apart.
    bool refuseSpherePacks = false;
    // Packs made less packs released. Back at 0, there were as many releases as creations.
    int liveSpherePacks = 0;
    std::vector<SpherePackContext> queryResults;
    // Filled by the test and emptied by the next GetVisibilityChange, unlike queryResults, which
    // goes on answering until the test changes it.
    std::vector<SpherePackContext> visibilityChanges;
    // Avatar appearance.
    std::map<std::string, int32_t, NoCaseLess> bones;
    // By bone number, for GetBonePos. GetSkeletonBonePos reads referencePositions instead.
    std::map<int32_t, Vector3d> bonePositions;
    // The decal packages the engine knows.
    std::vector<std::string> decalPackages;
    // Rays queued with a listener and not yet cancelled; the test answers them.
    struct QueuedRay {
        Vector3d from;
        Vector3d to;
        RaytraceCallback* listener;
        int32_t userWord;
        int32_t ignoreGuid;
        int32_t priority;
        int32_t flags;
    };
    // In the order they were queued. QueueRaytrace, which has no listener, adds nothing here.
    std::vector<QueuedRay> queuedRays;
    // Entries read "<mesh name> <package>", such as "tank desert", with neither "seq:" nor "#2" in
    // the mesh name.
    std::vector<std::string> swapPackages;
    std::vector<std::string> missingPackages;
    // Effect packages and decals.
    std::map<std::string, std::vector<Effect>> packageEffects;
    // By the pack's journal name: its position, then its radius.
    std::map<std::string, std::pair<Vector3d, float>> spherePackPlaces;
    // Avatar animation.
    std::vector<std::pair<int32_t, std::string>> boundSlots;
    // The listener each animation system reserved its indices with, by the system's name.
    std::map<std::string, AnimationListener*> listeners;
    std::map<int32_t, float> animationDurations;
    std::map<std::string, float> namedDurations;
    std::map<std::string, Vector3d> referencePositions;
    // Stays on until the test turns it off, so repeated attempts fail as well.
    bool triggerRefused = false;
    // Placed objects.
    std::map<std::string, std::string> placedObjects;
    // Three angles for a bone number, in the order GetBoneRot writes them out.
    std::map<int32_t, std::array<int32_t, 3>> boneRotations;
    // Serves as both the list of materials that exist and their present surface types; the keys
    // have no "material:" in front.
    std::map<std::string, uint32_t> materialSurfaces;

private:
    // The one place that writes to the journal. It returns true even when it drops the line, so an
    // override can journal and report success in a single return, and switching recording off
    // doesn't change what the caller sees.
    bool Note(const std::string& text)
    {
        if (!recording)
            return true;
        journal.push_back("engine " + text);
        return true;
    }
    static std::string Text(float value)
    {
        char text[32];
        // %g gives at most six significant digits and no trailing zeros: 0.2f reads "0.2", 1.0f
        // reads "1" and 1234567 reads "1.23457e+06". Values that differ beyond the sixth digit
        // look equal in the journal.
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // Three numbers joined by commas without spaces, "1,0,-2.5" for example, so that a vector
    // stays one word in a line whose parts are separated by spaces.
    static std::string Text(const Vector3d& v) { return Text(v.x) + "," + Text(v.y) + "," + Text(v.z); }
    // Effect packages.
    const std::vector<Effect>* EffectsOf(EngineHandle* package) const
    {
        // Looked up by the journal name with its prefix, so a test's key is "pkg:tank" and not
        // "tank". The returned pointer is into the map and lasts while the entry does.
        auto found = packageEffects.find(NameOf(package));
        return found != packageEffects.end() ? &found->second : nullptr;
    }
    const Effect* EffectAt(EngineHandle* package, int32_t index) const
    {
        const std::vector<Effect>* effects = EffectsOf(package);
        // The negative case is tested before the cast, since -1 as a size_t would be a huge
        // number. An unknown package, a negative index and one past the end all give null.
        if (effects == nullptr || index < 0 || static_cast<size_t>(index) >= effects->size())
            return nullptr;
        return &(*effects)[static_cast<size_t>(index)];
    }
    std::string EffectName(EngineHandle* package, int32_t index) const
    {
        const Effect* effect = EffectAt(package, index);
        // An index with no effect is written as "#" and the number, such as "#7", so the line
        // shows the bad index and the call needs no failure path.
        return effect != nullptr ? effect->name : "#" + std::to_string(index);
    }

    // Above zero, so that no handle equals null, which NameOf and the refusals give a meaning of
    // their own.
    static constexpr uintptr_t m_base = 0x1000;
    std::map<std::string, EngineHandle*> m_handles;
    // The reverse of m_handles. It is ordered by address, which is also the order in which the
    // handles were made.
    std::map<EngineHandle*, std::string> m_byHandle;
    // Body and look.
    std::map<std::string, int> m_sequencesMade;
    // The manager's.
    int m_factories = 0;
    // Goes up with each pack handed out and isn't lowered by a release, so a new pack doesn't take
    // the name of one already released.
    int m_spherePacks = 0;
    // Holds the list last handed out by GetVisibilityChange, for as long as its caller may be
    // reading it.
    std::vector<SpherePackContext> m_deliveredChanges;
};

} // namespace testkit
