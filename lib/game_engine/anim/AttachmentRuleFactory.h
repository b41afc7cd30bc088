// Attachment rules (the rotation a parent's attachment bone takes when one sequence is attached to a bone of
// another) and their factory over the "ar_" keywords of the list "arule".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>

class AsciiDatabase;

// Three engine angles, as a mesh sequence's bone rotation takes them.
struct AttachmentRule {
    int32_t rotation[3] = {0, 0, 0};
};

// Rules are keyed "parent+parent bone+child+child bone"; a key without a rule falls back on
// "default+parent bone+child+child bone". Each key is replayed from the list on its first miss. Made once at
// engine start-up.
class AttachmentRuleFactory : public EngineCommandHandler, public EngineSingleton<AttachmentRuleFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Attachmentrulefactory;

    enum Keyword { kBegin = 0, kRotation = 1, kEnd = 2 };

    AttachmentRuleFactory();
    ~AttachmentRuleFactory() override;

    // The rule for attaching the child's bone to the parent's bone: true with its three angles, or false
    // with three zeros.
    bool GetRule(const char* parent, const char* parentBone, const char* child, const char* childBone,
                 int32_t rotation[3]);

    // The rule entered under the key, without replaying; null when there is none.
    const AttachmentRule* Lookup(InternedName key) const;

    bool Execute(int id, int argc, const char* const* argv) override;

private:
    const AttachmentRule* Find(InternedName key);

    InternedName m_currentKey{"null"}; // until the first "ar_begin"
    std::map<InternedName, AttachmentRule> m_rules;
    std::unique_ptr<AsciiDatabase> m_list;
};
