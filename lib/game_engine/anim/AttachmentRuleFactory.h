// The rules by which one mesh sequence is attached to a bone of another.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up; it holds no rules until rules are loaded.
class AttachmentRuleFactory : public EngineSingleton<AttachmentRuleFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Attachmentrulefactory;
};
