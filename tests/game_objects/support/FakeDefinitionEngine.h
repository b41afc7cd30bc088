// Engine services for the client definitions in tests: bones and materials from tables, every lookup and
// every ended effect recorded. Installed while it lives.
#pragma once

#include "game_objects/definitions/DefinitionEngineServices.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

class FakeDefinitionEngine : public DefinitionEngineServices {
public:
    FakeDefinitionEngine() { Set(this); }
    ~FakeDefinitionEngine() override { Set(nullptr); }

    int32_t GetBoneIndex(EngineHandle* meshSequence, InternedName bone) override
    {
        boneLookups.push_back(bone.Text());
        lastMesh = meshSequence;
        const auto found = bones.find(bone.Text());
        return found != bones.end() ? found->second : 0;
    }
    void TerminateEffect(const EffectHandle& effect) override { terminated.push_back(effect); }
    Material* FindMaterial(InternedName name) override
    {
        materialLookups.push_back(name.Text());
        const auto found = materials.find(name.Text());
        return found != materials.end() ? found->second : nullptr;
    }

    // A stand-in address for a material, never dereferenced.
    template <class T> static T* Handle(uintptr_t value) { return reinterpret_cast<T*>(value * 16); }

    std::map<std::string, int32_t> bones;
    std::map<std::string, Material*> materials;
    std::vector<std::string> boneLookups;
    std::vector<std::string> materialLookups;
    std::vector<EffectHandle> terminated;
    EngineHandle* lastMesh = nullptr;
};

} // namespace testkit
