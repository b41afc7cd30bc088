// The level-of-detail curves of mesh systems, sequences and portal systems, defined by the "lod_" keywords of
// the list "lodcurve".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/mesh/LodCurve.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;

// Every curve by name, each built when an object of that name first asks for it. Made once when the engine's
// resources start.
class LodCurveFactory : public EngineCommandHandler, public EngineSingleton<LodCurveFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Lodcurvefactory;

    enum Keyword { kBegin = 0, kCurve = 1 };

    LodCurveFactory();
    ~LodCurveFactory() override;

    // The curve of that name, replaying its section of the list on a miss. Without one, null; or with
    // create, a new curve of the single distance 2048 (level 0 everywhere).
    LodCurve* GetLodCurve(InternedName name, bool create);

    bool Execute(int id, int argc, const char* const* argv) override;

private:
    LodCurve* Create(InternedName name, int count, const char* const* words);

    std::map<InternedName, std::unique_ptr<LodCurve>> m_curves;
    LodCurve* m_current = nullptr;
    std::unique_ptr<AsciiDatabase> m_list;
};
