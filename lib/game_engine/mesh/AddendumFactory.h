// The addendum: edits laid over compiled data assets (embedded effects, extra bones, bone reprograms,
// outlines), asset aliases and height nudges, read from and saved to "addendum.lst".
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Effect;
class Effector;

// The edits of one data asset. Rotations are three engine angles; positions are relative to the asset.
struct AddendumPackage {
    struct EmbeddedEffect {
        InternedName effect;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        int32_t a = 0, b = 0, c = 0;
    };
    struct Bone {
        InternedName name;
        InternedName parent;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        int32_t a = 0, b = 0, c = 0;
    };
    struct BoneReprogram {
        InternedName name;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float qx = 0.0f, qy = 0.0f, qz = 0.0f, qw = 0.0f;
    };

    explicit AddendumPackage(InternedName asset) : assetName(asset) {}

    // Appends the package's lines to the text, in the form the keywords read back.
    void Write(std::string& text) const;

    InternedName assetName;
    std::vector<EmbeddedEffect> embeddedEffects;
    std::vector<Bone> bones;
    std::vector<BoneReprogram> boneReprograms;
    float outlineHeight = 0.0f;
    int32_t outlineCount = 0;         // 0: no outline
    int32_t outlineFill = 0;          // the next point "addendum_outline_point" fills
    std::vector<Vector3d> outlinePoints; // outlineCount points
};

// An effect placed on an asset while the program runs: started at once at origin + position, restarted
// when its definition is rebuilt, ended when the instance goes.
class AddendumEffectInstance {
public:
    AddendumEffectInstance(InternedName asset, InternedName effect, const Vector3d& position,
                           const int32_t rotation[3], const Vector3d& origin);
    ~AddendumEffectInstance();
    AddendumEffectInstance(const AddendumEffectInstance&) = delete;
    AddendumEffectInstance& operator=(const AddendumEffectInstance&) = delete;

    // Restarts the effect when its definition's version has changed.
    void Refresh();

    InternedName assetName;
    InternedName effectName;
    Vector3d position;
    int32_t rotation[3] = {0, 0, 0};
    Vector3d origin;
    Effector* effector = nullptr;
    // Kept by its handle: a finite effect that has ended leaves it naming nothing.
    EffectHandle running;
    int32_t version = 0;
    bool merged = false; // already written into its package by a save

private:
    void Start();
};

// Made once when the engine's resources start, which run its list at once. The keywords are run from the text
// file (never compiled) with this factory as the only handler lines may reach; malformed lines are ignored.
// Placed effects go through the engine's EffectFactory.
class AddendumFactory : public EngineCommandHandler, public EngineSingleton<AddendumFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Addendumfactory;
    static constexpr const char* kListName = "addendum.lst";
    // Outlines of more points than this are refused.
    static constexpr int32_t kMaxOutlinePoints = 65536;

    enum Keyword {
        kPackage = 0,
        kEmbeddedEffect,
        kBone,
        kAlias,
        kBoneReprogram,
        kOutline,
        kOutlinePoint,
        kNudge,
    };

    struct Nudge {
        InternedName asset;
        int32_t key = 0;
        float value = 0.0f;
    };

    AddendumFactory();
    ~AddendumFactory() override;

    // Runs "addendum.lst" with this factory as the only permitted handler; false when it was not read.
    bool Load();
    // Writes the packages (with the placed effects merged into them, each once) and the aliases, through a
    // temporary file renamed over the path. False when the file can't be written.
    bool Save(const char* path = "addendum.lst");

    AddendumPackage* GetPackage(InternedName asset) const;
    bool GetAlias(InternedName name, InternedName& replacement) const;
    void SetAlias(InternedName name, InternedName replacement) { m_aliases[name] = replacement; }
    // The value of the first nudge of that asset and key.
    bool GetNudge(InternedName asset, int32_t key, float& value) const;

    void AddBone(InternedName asset, InternedName bone, InternedName parent, const Vector3d& position,
                 const int32_t rotation[3]);
    // Replaces the asset's outline by a copy of count points; the fill index stays. A count below 0 or above
    // kMaxOutlinePoints is refused with a log line.
    bool SetOutline(InternedName asset, int32_t count, const Vector3d* points, float height);
    // The outline's points, or null without a package.
    const Vector3d* GetOutline(InternedName asset, int32_t& count, float& height) const;
    // Places an effect on the asset and starts it. True.
    bool AddEffectInstance(InternedName asset, InternedName effect, const Vector3d& position,
                           const int32_t rotation[3], const Vector3d& origin);
    // Once per frame: restarts the placed effects whose definitions were rebuilt.
    void Update(int32_t unused);

    bool Execute(int id, int argc, const char* const* argv) override;

    const std::map<InternedName, std::unique_ptr<AddendumPackage>>& Packages() const { return m_packages; }
    const std::map<InternedName, InternedName>& Aliases() const { return m_aliases; }
    const std::vector<Nudge>& Nudges() const { return m_nudges; }
    const std::vector<std::unique_ptr<AddendumEffectInstance>>& PlacedEffects() const { return m_placed; }

private:
    AddendumPackage& Package(InternedName asset);

    AddendumPackage* m_current = nullptr;
    std::map<InternedName, std::unique_ptr<AddendumPackage>> m_packages;
    std::vector<std::unique_ptr<AddendumEffectInstance>> m_placed;
    std::vector<Nudge> m_nudges;
    std::map<InternedName, InternedName> m_aliases;
};
