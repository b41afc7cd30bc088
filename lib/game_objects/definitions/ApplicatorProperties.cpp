// The keyword dispatch of the applicator definition.
#include "game_objects/definitions/ApplicatorProperties.h"

namespace {

// Turns the header's keyword list into table rows and tries them before the weapon definition, so
// a key handled by a row is not passed on.
#define APPLICATOR_ROW(member, type, def, parser) KEYWORD_ROW(ApplicatorProperties, member, parser),

const std::vector<KeywordRow<ApplicatorProperties>>& Keywords()
{
    // Built on the first call and shared by all instances.
    static const std::vector<KeywordRow<ApplicatorProperties>> rows{
        APPLICATOR_PROPERTIES_KEYWORDS(APPLICATOR_ROW)};
    return rows;
}

} // namespace

ApplicatorProperties::~ApplicatorProperties() = default;

void ApplicatorProperties::SetProperty(InternedName key, const char* text)
{
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    WeaponProperties::SetProperty(key, text);
}
