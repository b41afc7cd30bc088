// Collecting what property writes could not make of their texts.
#include "ui/core/UIPropertyNotes.h"

#include "ui/core/UIBaseObject.h"

#include <iterator>

// Keeps the collectors as a stack through one static pointer: construction saves the current
// collector and takes its place, destruction puts the saved one back. Collectors must therefore
// end in the reverse order of their creation. The static note functions write to the innermost one
// and do nothing when there is none.
UIPropertyNotes::UIPropertyNotes() : m_enclosing(s_current)
{
    s_current = this;
}

UIPropertyNotes::~UIPropertyNotes()
{
    s_current = m_enclosing;
    // Only the unresolved properties move outwards; the two value flags end with this collector,
    // leaving the enclosing one's own flags as they were.
    if (m_enclosing != nullptr)
        m_enclosing->m_unresolvedProperties.insert(m_enclosing->m_unresolvedProperties.end(),
                                                   std::make_move_iterator(m_unresolvedProperties.begin()),
                                                   std::make_move_iterator(m_unresolvedProperties.end()));
}

void UIPropertyNotes::NotePartialValue()
{
    if (s_current != nullptr)
        s_current->m_partialValue = true;
}

void UIPropertyNotes::NoteUnresolvedReference()
{
    if (s_current != nullptr)
        s_current->m_unresolvedReference = true;
}

void UIPropertyNotes::NoteUnresolvedProperty(const UIBaseObject& object, std::string_view property,
                                             const UIString& value)
{
    if (s_current == nullptr)
        return;
    s_current->m_unresolvedProperties.push_back({&object, Describe(object), std::string(property), value});
}

std::string UIPropertyNotes::Describe(const UIBaseObject& object)
{
    return std::string(object.GetTypeName()) + " '" + object.GetAbsolutePath() + "'";
}
