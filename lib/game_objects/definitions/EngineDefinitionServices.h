// The definitions' engine calls answered by the running engine's singletons.
#pragma once

#include "game_objects/definitions/DefinitionEngineServices.h"

class EngineDefinitionServices : public DefinitionEngineServices {
public:
    // Through the running engine; 0 (no bone) without one.
    int32_t GetBoneIndex(EngineHandle* meshSequence, InternedName bone) override;
    // Through the running engine, which leaves an effect that has ended alone; nothing without one.
    void TerminateEffect(const EffectHandle& effect) override;
    // Through the material factory; null without one.
    Material* FindMaterial(InternedName name) override;
};
