// The "ar_" keywords and the rule lookup with its fallback key.
#include "game_engine/anim/AttachmentRuleFactory.h"

#include "game_engine/render/AsciiDatabase.h"
#include "utils/Resource.h"

#include <string>

namespace {

// Turns the names of a parent, its bone, a child and the child's bone into a three-angle rotation.
// GetRule joins the names into a key and asks Find, which looks in the map and on a miss has the
// list replay that section with the factory as handler. Execute then fills the same map, with
// m_currentKey tying each rotation line to the "ar_begin" before it.
std::string Text(const char* name)
{
    return name ? name : "null";
}

} // namespace

AttachmentRuleFactory::AttachmentRuleFactory()
{
    AddToken("ar_begin", kBegin);
    AddToken("ar_rot", kRotation);
    AddToken("ar_end", kEnd);
}

AttachmentRuleFactory::~AttachmentRuleFactory()
{
    m_list.reset();
    m_rules.clear();
}

const AttachmentRule* AttachmentRuleFactory::Lookup(InternedName key) const
{
    const auto found = m_rules.find(key);
    return found != m_rules.end() ? &found->second : nullptr;
}

const AttachmentRule* AttachmentRuleFactory::Find(InternedName key)
{
    auto found = m_rules.find(key);
    if (found != m_rules.end())
        return &found->second;
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("arule");
    m_list->ExecuteSection(key, this);
    // Searched again because the replay adds its rules to the map through Execute.
    found = m_rules.find(key);
    return found != m_rules.end() ? &found->second : nullptr;
}

bool AttachmentRuleFactory::GetRule(const char* parent, const char* parentBone, const char* child,
                                    const char* childBone, int32_t rotation[3])
{
    // With "a", "b", null and "c" the keys tried are "a+b+null+c" and then "default+b+null+c".
    const std::string tail = Text(parentBone) + "+" + Text(child) + "+" + Text(childBone);
    const AttachmentRule* rule = Find(InternedName((Text(parent) + "+" + tail).c_str()));
    if (!rule)
        rule = Find(InternedName(("default+" + tail).c_str()));
    for (int i = 0; i < 3; ++i)
        rotation[i] = rule ? rule->rotation[i] : 0;
    return rule != nullptr;
}

bool AttachmentRuleFactory::Execute(int id, int argc, const char* const* argv)
{
    if (id == kBegin && argc == 2) {
        m_currentKey = InternedName(argv[1]);
    } else if (id == kRotation && argc == 4) {
        // The entry is made here and not at "ar_begin", so a section without a rotation line
        // leaves no rule and the lookup still counts as a miss.
        AttachmentRule& rule = m_rules[m_currentKey];
        for (int i = 0; i < 3; ++i)
            rule.rotation[i] = static_cast<int32_t>(ParseHexPrefix(argv[1 + i]));
    }
    return true;
}
