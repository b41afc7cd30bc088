// A recording engine for the first-person view's tests: every call is written to a journal as text
// ("TriggerAnimation anim:fp_pistol@mesh:fp_bare_hands reload2 1"), handles are named after what made
// them, and the test says which animations, effects and bones exist.
#pragma once

#include "game_engine/core/Quaternion.h"
#include "vlclient/objects/FirstPersonEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// Stands in for the engine behind FirstPersonEngine, so a test can drive view code and then
// compare text. A test fills the public tables first (animations, effects, bones, missing meshes),
// runs the code, then searches the journal with Lines or Saw. Create calls mint handles from a
// name, and later calls turn the handle back into that name for their journal line. Calls that act
// on the engine append a line in call order, while plain lookups such as bone, effect and trigger
// queries answer from the tables and leave no trace.
struct EngineHandle;

namespace testkit {

class FakeFirstPersonEngine final : public FirstPersonEngine {
public:
    // A handle the journal shows by the name; distinct addresses, never dereferenced.
    EngineHandle* Handle(const std::string& name)
    {
        // The same name yields the same handle, so creating a mesh twice gives one address and the
        // journal can't tell the two apart by name.
        auto found = m_handles.find(name);
        if (found != m_handles.end())
            return found->second;
        // Entries are never erased, so the growing map size keeps addresses distinct: with the
        // base at 0x7000 the first name gets 0x7010 and the second 0x7020. Erasing on release
        // would let a later name reuse a live address.
        EngineHandle* handle = reinterpret_cast<EngineHandle*>(m_base + 16 * (m_handles.size() + 1));
        m_handles[name] = handle;
        m_byHandle[handle] = name;
        return handle;
    }
    std::string NameOf(EngineHandle* handle) const
    {
        // Null and unknown handles print as "null" and "?" instead of failing, so a call made with
        // a bad handle still shows up in the journal.
        if (handle == nullptr)
            return "null";
        auto found = m_byHandle.find(handle);
        return found != m_byHandle.end() ? found->second : "?";
    }
    // The journal's lines that begin with the text.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        // Matches from the start of the line only, and keeps call order. A prefix without a
        // trailing space also catches longer names: "SetSkin mesh:a" finds "SetSkin mesh:ab" too.
        // An empty prefix returns the whole journal.
        std::vector<std::string> lines;
        for (const std::string& line : journal)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    bool Saw(const std::string& line) const
    {
        // Needs the entire line to match, arguments included; use Lines when only the beginning is
        // known.
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }

    EngineHandle* CreateMeshSequence(InternedName name) override
    {
        Note("CreateMeshSequence " + std::string(name.Text()));
        // The attempt is journaled before this check, so a test sees the request even when the
        // mesh is listed as missing and null comes back.
        return missingMeshes.count(name.Text()) != 0 ? nullptr : Handle(std::string("mesh:") + name.Text());
    }
    bool ReleaseMeshSequence(EngineHandle* sequence) override
    {
        return Note("ReleaseMeshSequence " + NameOf(sequence));
    }
    void SetForceFullRes(EngineHandle* sequence, bool on) override
    {
        // The bool goes through std::to_string as an integer, so the line ends in "1" or "0", not
        // "true" or "false".
        Note("SetForceFullRes " + NameOf(sequence) + " " + std::to_string(on));
    }
    bool AttachSequence(EngineHandle* child, EngineHandle* parent, InternedName bone) override
    {
        return Note("AttachSequence " + NameOf(child) + " " + NameOf(parent) + " " + bone.Text());
    }
    bool DetachSequence(EngineHandle* sequence) override
    {
        return Note("DetachSequence " + NameOf(sequence));
    }
    int32_t GetBoneIndex(EngineHandle*, InternedName bone) override
    {
        auto found = bones.find(bone.Text());
        // An unlisted bone gives 0, the same answer as a bone listed with index 0. The sequence is
        // ignored, so one table serves every mesh.
        return found != bones.end() ? found->second : 0;
    }
    bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position, const EngineAngles& angles,
                   const Vector3d& pivot) override
    {
        return Note("SetPosRot " + NameOf(sequence) + " " + std::to_string(bone) + " " + Text(position) +
                    " " + Text(angles) + " " + Text(pivot));
    }
    bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& angles) override
    {
        return Note("SetRot " + NameOf(sequence) + " " + std::to_string(bone) + " " + Text(angles));
    }
    bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) override
    {
        // Puts the bone index in x so a test can tell from a position which bone was asked for:
        // bone 102 reads as (102,0,0). The output is written even for a null sequence, where only
        // the return value reports failure.
        out = {float(bone), 0.0f, 0.0f};
        return sequence != nullptr;
    }
    bool GetBoneQuat(EngineHandle* sequence, int32_t, Quaternion& out) override
    {
        out = Quaternion{};
        return sequence != nullptr;
    }
    bool ProcessAnims(EngineHandle* sequence, float) override
    {
        // The float argument is left out of the line, so tests don't depend on its value.
        return Note("ProcessAnims " + NameOf(sequence));
    }
    bool RenderMeshSequence(EngineHandle* sequence, float, const Vector3d&) override
    {
        return Note("RenderMeshSequence " + NameOf(sequence));
    }

    EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName package) override
    {
        Note("CreateAnimationSystem " + NameOf(sequence) + " " + package.Text());
        // The mesh is part of the name, so one package on two meshes gives two handles. Package
        // and Has rely on this "anim:<package>@<mesh>" shape when they take it apart.
        return Handle(std::string("anim:") + package.Text() + "@" + NameOf(sequence));
    }
    bool ReleaseAnimationSystem(EngineHandle* system) override
    {
        return Note("ReleaseAnimationSystem " + NameOf(system));
    }
    bool ReserveAnimIndex(EngineHandle* system, int32_t count, AnimationListener*) override
    {
        return Note("ReserveAnimIndex " + NameOf(system) + " " + std::to_string(count));
    }
    bool AnimId(EngineHandle* system, int32_t index, InternedName key) override
    {
        return Note("AnimId " + NameOf(system) + " " + std::to_string(index) + " " + key.Text());
    }
    bool HasTrigger(EngineHandle* system, InternedName key) override { return Has(system, key); }
    bool TriggerAnimation(EngineHandle* system, InternedName key, float speed) override
    {
        // A key the package lacks returns false before anything is journaled, so a
        // TriggerAnimation line proves that the key was found.
        if (!Has(system, key))
            return false;
        char rate[32];
        // %g drops trailing zeros, so a speed of 1.0 is journaled as "1" and 1.5 as "1.5".
        std::snprintf(rate, sizeof(rate), "%g", speed);
        return Note("TriggerAnimation " + Package(system) + " " + key.Text() + " " + rate);
    }
    float GetAnimationDuration(EngineHandle* system, InternedName key) override
    {
        if (!Has(system, key))
            return 0.0f;
        // Durations are looked up by key alone, so packages that share a key share its length. A
        // missing key has already returned 0, which keeps it apart from the 1 second default.
        auto found = durations.find(key.Text());
        return found != durations.end() ? found->second : 1.0f;
    }

    EngineHandle* CreateEffectPackage(EngineHandle* sequence, InternedName name) override
    {
        Note("CreateEffectPackage " + NameOf(sequence) + " " + name.Text());
        // Unlike animation systems, the handle leaves out the mesh, so the same package created on
        // two meshes shares one handle. Only the CreateEffectPackage line tells which mesh it was
        // made on.
        return Handle(std::string("fx:") + name.Text());
    }
    bool ReleaseEffectPackage(EngineHandle* package) override
    {
        return Note("ReleaseEffectPackage " + NameOf(package));
    }
    int32_t GetEffectIndex(EngineHandle*, InternedName key) override
    {
        auto found = std::find(effects.begin(), effects.end(), key.Text());
        // The index is the position in the effects list, so reordering that list changes the
        // indices and the bones derived from them. With {"flash", "smoke"}, "smoke" is 1 and its
        // bone 101; an unknown key is -1.
        return found != effects.end() ? static_cast<int32_t>(found - effects.begin()) : -1;
    }
    // The bone of effect N is 100 + N.
    int32_t GetEffectBoneIndex(EngineHandle*, int32_t index) override { return 100 + index; }
    bool TriggerEffect(EngineHandle* package, InternedName key) override
    {
        // Journaled without consulting the effects list, so a line here doesn't show that the
        // effect exists.
        return Note("TriggerEffect " + NameOf(package) + " " + key.Text());
    }
    bool FadeIn(EngineHandle* package, int32_t index, float) override
    {
        return Note("FadeIn " + NameOf(package) + " " + std::to_string(index));
    }
    bool FadeOut(EngineHandle* package, int32_t index, float) override
    {
        return Note("FadeOut " + NameOf(package) + " " + std::to_string(index));
    }

    EngineHandle* LocateMaterial(InternedName name) override
    {
        return Handle(std::string("mat:") + name.Text());
    }
    bool SetSpeedRollUV(EngineHandle* sequence, EngineHandle* material, float u, float) override
    {
        // The cast cuts u toward zero: 2.9 is journaled as "2" and 0.5 as "0". The second speed
        // isn't recorded.
        return Note("SetSpeedRollUV " + NameOf(sequence) + " " + NameOf(material) + " " +
                    std::to_string(int(u)));
    }
    bool SetSwapPackage(EngineHandle* sequence, InternedName package, const char*) override
    {
        return Note("SetSwapPackage " + NameOf(sequence) + " " + package.Text());
    }
    bool RemoveMaterial(EngineHandle* sequence, const char* tag) override
    {
        // A null tag is written as "all", which also keeps a null pointer out of the string
        // concatenation.
        return Note("RemoveMaterial " + NameOf(sequence) + " " + (tag != nullptr ? tag : "all"));
    }
    bool ShowMaterial(EngineHandle* sequence, const char* material, int32_t) override
    {
        return Note("ShowMaterial " + NameOf(sequence) + " " + material);
    }
    bool HideMaterial(EngineHandle* sequence, const char* material, int32_t) override
    {
        return Note("HideMaterial " + NameOf(sequence) + " " + material);
    }
    bool SetSkin(EngineHandle* sequence, const char* skin, const char*) override
    {
        return Note("SetSkin " + NameOf(sequence) + " " + skin);
    }

    EngineHandle* CreatePortalMembership() override
    {
        Note("CreatePortalMembership");
        // The name is fixed, so repeated creations return the same handle; count the
        // CreatePortalMembership lines to tell them apart.
        return Handle("portal");
    }
    bool ReleasePortalMembership(EngineHandle* membership) override
    {
        return Note("ReleasePortalMembership " + NameOf(membership));
    }
    int32_t NewPortalPos(EngineHandle* membership, const Vector3d& position) override
    {
        Note("NewPortalPos " + NameOf(membership) + " " + Text(position));
        return 0;
    }
    bool IsOutside(EngineHandle*) override { return outside; }
    bool SetOutside(EngineHandle* sequence, bool on) override
    {
        // Only journals the request. The flag that IsOutside returns is left alone and changes
        // only when the test sets it.
        return Note("SetOutside " + NameOf(sequence) + " " + std::to_string(on));
    }
    bool SetLightModulation(EngineHandle* sequence, float, float, float) override
    {
        return Note("SetLightModulation " + NameOf(sequence));
    }
    bool ClearLightModulation(EngineHandle* sequence) override
    {
        return Note("ClearLightModulation " + NameOf(sequence));
    }

    int32_t SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate, int32_t, int32_t,
                                     int32_t) override
    {
        char text[64];
        // The leading space separates the numbers from the handle name: target 128 at rate 0.5
        // ends the line with " 128 0.5".
        std::snprintf(text, sizeof(text), " %d %g", target, rate);
        Note("SurfaceEffectAlphaChange " + NameOf(sequence) + text);
        return 1;
    }
    bool SurfaceEffectSecondPassChange(EngineHandle* sequence, InternedName material, uint32_t colour, float,
                                       float, float, int32_t) override
    {
        char text[32];
        // Eight upper-case hex digits with leading zeros, so 0xFF00 is written as "0000FF00";
        // expected lines must use the same width.
        std::snprintf(text, sizeof(text), " %08X", colour);
        return Note("SurfaceEffectSecondPassChange " + NameOf(sequence) + " " + material.Text() + text);
    }
    bool SetFirstPassState(EngineHandle* sequence, bool on, bool) override
    {
        return Note("SetFirstPassState " + NameOf(sequence) + " " + std::to_string(on));
    }
    bool SetTfactor(EngineHandle* sequence, uint32_t colour, bool) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), " %08X", colour);
        return Note("SetTfactor " + NameOf(sequence) + text);
    }
    bool SetSecondPassMaterial(EngineHandle* sequence, InternedName material, bool) override
    {
        return Note("SetSecondPassMaterial " + NameOf(sequence) + " " + material.Text());
    }

    std::vector<std::string> journal;
    // The keys each animation package has ("fp_pistol" -> {"reload", ...}); others have none.
    std::map<std::string, std::set<std::string>> animations;
    // Natural lengths in seconds by key (1 second when not given).
    std::map<std::string, float> durations;
    // The effects of every package, in index order.
    std::vector<std::string> effects;
    // Bone indices by name, shared by all sequences.
    std::map<std::string, int32_t> bones;
    // Names as passed to CreateMeshSequence, without the "mesh:" prefix that the handles carry.
    std::set<std::string> missingMeshes;
    bool outside = false;

private:
    // Returns true so that a call can journal itself and report success in one expression.
    bool Note(const std::string& line)
    {
        journal.push_back(line);
        return true;
    }
    // "anim:<package>@<mesh>" -> "<package>@<mesh>"
    std::string Package(EngineHandle* system) const
    {
        const std::string name = NameOf(system);
        return name.rfind("anim:", 0) == 0 ? name.substr(5) : name;
    }
    bool Has(EngineHandle* system, InternedName key) const
    {
        const std::string package = Package(system);
        // Cuts the name at '@' to get the table's key: "fp_pistol@mesh:fp_bare_hands" becomes
        // "fp_pistol". The tables therefore apply to a package whichever mesh it sits on.
        auto found = animations.find(package.substr(0, package.find('@')));
        return found != animations.end() && found->second.count(key.Text()) != 0;
    }
    static std::string Text(const Vector3d& v)
    {
        char text[96];
        // Adding 0.0f turns negative zero into plain zero, which %g would otherwise print as "-0"
        // and so break comparisons with "(0,0,0)".
        std::snprintf(text, sizeof(text), "(%g,%g,%g)", v.x + 0.0f, v.y + 0.0f, v.z + 0.0f);
        return text;
    }
    static std::string Text(const EngineAngles& a)
    {
        return "<" + std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z) + ">";
    }

    // These two maps mirror each other and are filled together in Handle; NameOf prints "?" for an
    // address found only outside them.
    std::map<std::string, EngineHandle*> m_handles;
    std::map<EngineHandle*, std::string> m_byHandle;
    // Nonzero, so no minted handle can equal null.
    uintptr_t m_base = 0x7000;
};

} // namespace testkit
