// The level-of-detail curves of mesh systems.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once when the engine's resources start; it holds no curves until curves are loaded.
class LodCurveFactory : public EngineSingleton<LodCurveFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Lodcurvefactory;
};
