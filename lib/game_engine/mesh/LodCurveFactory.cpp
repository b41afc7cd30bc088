// The "lod_" keywords and the on-demand replay of level-of-detail curves.
#include "game_engine/mesh/LodCurveFactory.h"

#include "game_engine/render/AsciiDatabase.h"

// Finds curves by name and builds missing ones from the list: GetLodCurve hands this handler to
// the list, whose keywords arrive in Execute, and then looks the name up again. m_current carries
// the curve from a lod_begin to the lod_curve after it. The map owns the curves, so the pointers
// given out last only as long as the factory.
LodCurveFactory::LodCurveFactory()
{
    AddToken("lod_begin", kBegin);
    AddToken("lod_curve", kCurve);
}

LodCurveFactory::~LodCurveFactory()
{
    m_current = nullptr;
    m_curves.clear();
    m_list.reset();
}

LodCurve* LodCurveFactory::Create(InternedName name, int count, const char* const* words)
{
    auto curve = std::make_unique<LodCurve>(name);
    curve->Build(count, words);
    LodCurve* made = curve.get();
    // Replacing an entry would free a curve whose pointer may be held elsewhere, so both callers
    // look the name up first.
    m_curves[name] = std::move(curve);
    return made;
}

LodCurve* LodCurveFactory::GetLodCurve(InternedName name, bool create)
{
    auto found = m_curves.find(name);
    if (found != m_curves.end())
        return found->second.get();
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("lodcurve");
    m_list->ExecuteSection(name, this);
    found = m_curves.find(name);
    if (found != m_curves.end())
        return found->second.get();
    if (!create)
        return nullptr;
    static const char* const kSingle[] = {"lod_curve", "2048"};
    return Create(name, 2, kSingle);
}

bool LodCurveFactory::Execute(int id, int argc, const char* const* argv)
{
    if (id == kBegin && argc == 2) {
        const InternedName name(argv[1]);
        const auto found = m_curves.find(name);
        if (found != m_curves.end()) {
            m_current = found->second.get();
            return true;
        }
        static const char* const kDefault[] = {"lod_curve", "10", "20", "30", "40"};
        m_current = Create(name, 5, kDefault);
    } else if (id == kCurve && argc > 1 && m_current) {
        // Rebuilds in place, so pointers already given out see the new levels.
        m_current->Build(argc, argv);
    }
    return true;
}
