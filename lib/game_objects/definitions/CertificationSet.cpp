// The held certifications and their prerequisite tests.
#include "game_objects/definitions/CertificationSet.h"

#include "game_objects/definitions/CertificationCatalog.h"

#include <algorithm>

namespace {

// Keeps the list of held certification names and answers questions about it by combining that list
// with the current records of the catalogue. Add and Remove don't enforce prerequisites: a caller
// that cares must ask HasPrerequisitesFor before adding and HasNoDependents before removing.
// "None" is treated as held in queries but is never stored.
bool ListsPrerequisite(InternedName certification, InternedName prerequisite)
{
    const std::vector<InternedName>& prerequisites = GetPrerequisites(certification);
    return std::find(prerequisites.begin(), prerequisites.end(), prerequisite) != prerequisites.end();
}

} // namespace

CertificationSet::CertificationSet()
{
    std::vector<InternedName> names;
    GetAllCertificationNames(names);
    // The default flags are read once, here. Game property rules loaded afterwards don't change a
    // set that already exists, so the rules have to be applied first.
    for (const InternedName name : names) {
        if (IsDefaultCertification(name) && name != NoCertificationName() && !Holds(name))
            m_names.push_back(name);
    }
}

CertificationSet::~CertificationSet() = default;

bool CertificationSet::Holds(InternedName name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

bool CertificationSet::Contains(InternedName name) const
{
    return name == NoCertificationName() || Holds(name);
}

bool CertificationSet::HasCertificationInCategory(InternedName category) const
{
    const int32_t index = GetCategoryIndex(category);
    // Without this return, an unknown category would be -1 and would match held names outside the
    // catalogue, whose category is also -1.
    if (index < 0)
        return false;
    return std::any_of(m_names.begin(), m_names.end(),
                       [index](InternedName name) { return GetCertificationCategory(name) == index; });
}

bool CertificationSet::Add(InternedName name)
{
    // The name isn't checked against the catalogue, so an unknown one is stored too.
    if (name == NoCertificationName() || Holds(name))
        return false;
    m_names.push_back(name);
    return true;
}

bool CertificationSet::Remove(InternedName name)
{
    // Asks for the flag as it is now, not as it was when the set was made.
    if (IsDefaultCertification(name))
        return false;
    const auto found = std::find(m_names.begin(), m_names.end(), name);
    if (found == m_names.end())
        return false;
    m_names.erase(found);
    return true;
}

bool CertificationSet::HasPrerequisitesFor(InternedName name) const
{
    return name == NoCertificationName() || GetMissingPrerequisites(name).empty();
}

bool CertificationSet::HasNoDependents(InternedName name) const
{
    return name != NoCertificationName() && GetDependents(name).empty();
}

std::vector<InternedName> CertificationSet::GetMissingPrerequisites(InternedName name) const
{
    std::vector<InternedName> missing;
    if (name == NoCertificationName())
        return missing;
    // Looks one level deep: the prerequisites of a prerequisite are not examined.
    for (const InternedName prerequisite : GetPrerequisites(name)) {
        if (prerequisite != NoCertificationName() && !Holds(prerequisite))
            missing.push_back(prerequisite);
    }
    return missing;
}

std::vector<InternedName> CertificationSet::GetDependents(InternedName name) const
{
    std::vector<InternedName> dependents;
    if (name == NoCertificationName())
        return dependents;
    for (const InternedName held : m_names) {
        // A certification that lists itself must not count as its own dependent, or
        // HasNoDependents could never be true for it while it is held. The name asked about need
        // not be held.
        if (held != name && ListsPrerequisite(held, name))
            dependents.push_back(held);
    }
    return dependents;
}
