// Bone templates (a weight per named bone, masking an animation to those bones) and their factory over the
// "btc_" keywords of the list "bone_templates".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;

// Only bones with a weight above 0 are listed. The game holds the template through its embedded handle.
class BoneTemplate {
public:
    explicit BoneTemplate(InternedName templateName) : name(templateName), handle{this, EHT_BONE_TEMPLATE} {}
    ~BoneTemplate()
    {
        handle.object = nullptr;
        weights.clear();
    }
    BoneTemplate(const BoneTemplate&) = delete;
    BoneTemplate& operator=(const BoneTemplate&) = delete;

    EngineHandle* GetHandle() { return &handle; }
    // Enters or replaces the bone's weight.
    void SetWeight(InternedName bone, float weight) { weights[bone] = weight; }
    // True with the bone's weight when the template lists it.
    bool GetWeight(InternedName bone, float& weight) const;

    InternedName name;
    std::map<InternedName, float> weights;
    EngineHandle handle;
};

// A template is made on its first request by replaying the list's section of that name, with this factory
// as the only handler lines may reach meanwhile; templates live as long as the factory. Made once at engine
// start-up.
class BoneTemplateFactory : public EngineCommandHandler, public EngineSingleton<BoneTemplateFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Bonetemplatefactory;

    enum Keyword { kBegin = 0, kBone = 1, kEnd = 2 };

    BoneTemplateFactory();
    ~BoneTemplateFactory() override;

    // The template of that name, or null when the list defines none.
    BoneTemplate* GetBoneTemplate(InternedName name);

    bool Execute(int id, int argc, const char* const* argv) override;

private:
    std::map<InternedName, std::unique_ptr<BoneTemplate>> m_templates;
    BoneTemplate* m_current = nullptr;
    std::unique_ptr<AsciiDatabase> m_list;
};
