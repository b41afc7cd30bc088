// The certifications one avatar holds, with the tests the certification terminal makes on them.
#pragma once

#include "utils/InternedName.h"

#include <vector>

class CertificationSet {
public:
    // Holds every default certification of the catalogue, in catalogue order.
    CertificationSet();
    virtual ~CertificationSet();

    // True for "None"; otherwise whether the name is held.
    bool Contains(InternedName name) const;
    // Whether a held certification is of the category named "weapons", "armor", "vehicles" or
    // "equipment"; false for any other name.
    bool HasCertificationInCategory(InternedName category) const;
    // Appends the name; false for "None" and for a name already held.
    bool Add(InternedName name);
    // Removes the name, the others keeping their order; false for a default certification and for a name
    // not held.
    bool Remove(InternedName name);
    // True for "None"; otherwise whether every prerequisite of the name but "None" is held.
    bool HasPrerequisitesFor(InternedName name) const;
    // False for "None"; otherwise whether no other held certification lists the name among its
    // prerequisites, so that giving it up leaves nothing without its prerequisite.
    bool HasNoDependents(InternedName name) const;
    // The prerequisites of the name, but "None", that are not held, in prerequisite order; none for "None".
    std::vector<InternedName> GetMissingPrerequisites(InternedName name) const;
    // The held certifications other than the name that list it among their prerequisites, in held order;
    // none for "None".
    std::vector<InternedName> GetDependents(InternedName name) const;
    // The held names in the order they were added; "None" is never among them.
    const std::vector<InternedName>& GetNames() const { return m_names; }

private:
    bool Holds(InternedName name) const;

    std::vector<InternedName> m_names;
};
