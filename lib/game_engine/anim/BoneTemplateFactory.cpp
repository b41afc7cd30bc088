// The "btc_" keywords and the on-demand replay of bone templates.
#include "game_engine/anim/BoneTemplateFactory.h"

#include "game_engine/render/AsciiDatabase.h"
#include "utils/LeadingNumber.h"

// Builds named sets of bone weights on request and answers weight queries on them. GetBoneTemplate
// returns a stored template or replays the list's section of that name, during which Execute opens
// a template, fills it and closes it through m_current. The factory owns the templates and hands
// out plain pointers.
bool BoneTemplate::GetWeight(InternedName bone, float& weight) const
{
    const auto found = weights.find(bone);
    if (found == weights.end())
        return false;
    weight = found->second;
    return true;
}

BoneTemplateFactory::BoneTemplateFactory()
{
    AddToken("btc_begin", kBegin);
    AddToken("btc_bone", kBone);
    AddToken("btc_end", kEnd);
}

BoneTemplateFactory::~BoneTemplateFactory()
{
    m_current = nullptr;
    m_list.reset();
    m_templates.clear();
}

BoneTemplate* BoneTemplateFactory::GetBoneTemplate(InternedName name)
{
    auto found = m_templates.find(name);
    if (found != m_templates.end())
        return found->second.get();
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("bone_templates");
    m_list->ExecuteSection(name, this);
    // The replay reports nothing back here; a template it defined is found only by searching
    // again.
    found = m_templates.find(name);
    return found != m_templates.end() ? found->second.get() : nullptr;
}

bool BoneTemplateFactory::Execute(int id, int argc, const char* const* argv)
{
    switch (id) {
    case kBegin:
        if (argc == 2) {
            const InternedName name(argv[1]);
            // A repeated "btc_begin" empties and refills the same object, so pointers handed out
            // earlier stay valid.
            auto& slot = m_templates[name];
            if (!slot)
                slot = std::make_unique<BoneTemplate>(name);
            slot->weights.clear();
            m_current = slot.get();
        }
        break;
    case kBone:
        if (argc == 3 && m_current) {
            const float weight = static_cast<float>(ParseLeadingDouble(argv[2]));
            // A weight of 0 or below is not entered, so GetWeight returns false for that bone
            // instead of giving 0.
            if (weight > 0.0f)
                m_current->SetWeight(InternedName(argv[1]), weight);
        }
        break;
    case kEnd:
        // Bone lines after this are ignored until the next "btc_begin".
        m_current = nullptr;
        break;
    default:
        break;
    }
    return true;
}
