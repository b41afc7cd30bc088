// The "anims" keywords and the lookup of texture animations.
#include "game_engine/anim/AnimFactory.h"

#include "game_engine/anim/Anim.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/render/AsciiDatabase.h"
#include "utils/LeadingNumber.h"

#include <strings.h>

// Builds the table of texture animations by replaying a keyword list through Execute. The keywords
// are registered before the replay, since it calls back with their ids. One line makes an
// animation current and a later one sets it up, so the two share m_current, which is cleared after
// each replay. GetAnim replays a single section when a name is not in the table.
AnimFactory::AnimFactory()
{
    AddToken("anc_begin", kBegin);
    AddToken("anc_anim", kAnim);
    List().ExecuteAll(this);
    m_current = nullptr;
}

AnimFactory::~AnimFactory() = default;

AsciiDatabase& AnimFactory::List()
{
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>(kListName);
    return *m_list;
}

bool AnimFactory::Execute(int id, int argc, const char* const* argv)
{
    switch (id) {
    case kBegin:
        if (argc == 2) {
            // The lookup inserts an empty slot for a new name. A repeated name keeps its Anim
            // object, so pointers to it stay valid while its frames are rebuilt.
            std::unique_ptr<Anim>& anim = m_anims[InternedName(argv[1])];
            if (!anim)
                anim = std::make_unique<Anim>(InternedName(argv[1]));
            m_current = anim.get();
        }
        // A known keyword counts as handled even when its line is ignored; only an unknown id
        // returns false.
        return true;
    case kAnim:
        if (argc == 6 && m_current)
            SetUp(argc, argv);
        return true;
    default:
        return false;
    }
}

void AnimFactory::SetUp(int, const char* const* argv)
{
    const int32_t frames = ParseLeadingInt(argv[1]);
    const int32_t columns = ParseLeadingInt(argv[2]);
    const int32_t rows = ParseLeadingInt(argv[3]);
    const int32_t rate = ParseLeadingInt(argv[4]);
    const bool backAndForth = strcasecmp(argv[5], "true") == 0;
    if (frames == 0)
        return;
    const char* name = m_current->GetName().Text();
    if (rate < 1) {
        EngineLogPrintf(GetEngineLog(), "ANIM: %s has a frame rate of %d, line ignored\n", name, rate);
        return;
    }
    // These limits also meet Setup's need for positive counts, and keep a grid to at most 1024 x
    // 1024 cells.
    if (frames < 0 || frames > kMaxFrames || columns < 1 || columns > kMaxGrid || rows < 1 ||
        rows > kMaxGrid) {
        EngineLogPrintf(GetEngineLog(), "ANIM: %s has %d frames on a %d x %d grid, line ignored\n", name,
                        frames, columns, rows);
        return;
    }
    m_current->Setup(frames, columns, rows, rate, backAndForth);
}

void AnimFactory::LoadSection(InternedName name)
{
    List().ExecuteSection(name, this);
    // The list has no end keyword: a replayed section leaves no animation open for later lines.
    m_current = nullptr;
}

Anim* AnimFactory::GetAnim(InternedName name)
{
    auto found = m_anims.find(name);
    if (found == m_anims.end()) {
        // A miss is not remembered, so an undefined name replays its section on every call.
        LoadSection(name);
        found = m_anims.find(name);
    }
    return found != m_anims.end() ? found->second.get() : nullptr;
}

void AnimFactory::CreateMaterials()
{
    // Can run again after more animations are loaded, as frames that have a material keep it.
    for (auto& [name, anim] : m_anims)
        anim->CreateMaterials();
}
