// What property writes could not make of their texts: values read only in part, and references that name no
// object of the kind they need. The markup loader collects these notes to report markup mistakes in
// "ui.log"; outside a collector nothing is noted and nothing is reported.
#pragma once

#include "ui/core/UIString.h"

#include <string>
#include <string_view>
#include <vector>

class UIBaseObject;

// A collector is current from its construction to its destruction; collectors nest, the innermost being
// current. Everything runs on the UI thread.
class UIPropertyNotes {
public:
    // A reference property that still names nothing after linking wrote its text again.
    struct Unresolved {
        const UIBaseObject* object; // identifies the element; not to be used once the load is over
        std::string element;        // Describe(object), taken when noted
        std::string property;
        UIString value;
    };

    UIPropertyNotes();
    // Hands the unresolved properties collected here on to the enclosing collector.
    ~UIPropertyNotes();
    UIPropertyNotes(const UIPropertyNotes&) = delete;
    UIPropertyNotes& operator=(const UIPropertyNotes&) = delete;

    // Whether anyone collects: callers skip the work of a note nobody would read.
    static bool IsCollecting() { return s_current != nullptr; }
    // A value text held characters that belong to none of its numbers, or too few or too many of them, and
    // was read as far as it went.
    static void NotePartialValue();
    // A reference property's text named no object of the kind the property needs.
    static void NoteUnresolvedReference();
    // Linking wrote the property's text again and the reference still names nothing.
    static void NoteUnresolvedProperty(const UIBaseObject& object, std::string_view property,
                                       const UIString& value);

    // How reports name an object: its type name (its tag) and its path.
    static std::string Describe(const UIBaseObject& object);

    bool HasPartialValue() const { return m_partialValue; }
    // Forgets the partial value and unresolved reference noted so far (the unresolved properties stay), so
    // that one collector serves a run of writes asked about one by one.
    void ClearValueNotes() { m_partialValue = m_unresolvedReference = false; }
    bool HasUnresolvedReference() const { return m_unresolvedReference; }
    const std::vector<Unresolved>& GetUnresolvedProperties() const { return m_unresolvedProperties; }

private:
    static inline UIPropertyNotes* s_current = nullptr;

    UIPropertyNotes* m_enclosing;
    bool m_partialValue = false;
    bool m_unresolvedReference = false;
    std::vector<Unresolved> m_unresolvedProperties;
};
