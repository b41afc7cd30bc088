// The bone templates that map one skeleton's bones onto another's.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up; it holds no templates until templates are loaded.
class BoneTemplateFactory : public EngineSingleton<BoneTemplateFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Bonetemplatefactory;
};
