// The definitions' engine calls answered by the running engine's singletons.
#pragma once

#include "game_objects/definitions/DefinitionEngineServices.h"

class EngineDefinitionServices : public DefinitionEngineServices {
public:
    // The engine has no bone lookup by name yet: every answer is 0, no bone.
    int32_t GetBoneIndex(EngineHandle* meshSequence, InternedName bone) override;
    // Through the effect factory; nothing without one.
    void TerminateEffect(Effect* effect) override;
    // Through the material factory; null without one.
    Material* FindMaterial(InternedName name) override;
};
