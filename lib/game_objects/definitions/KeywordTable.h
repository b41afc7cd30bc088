// Keyword tables: the rows that bind a definition class's keywords to the members they fill.
#pragma once

#include "utils/InternedName.h"

#include <vector>

// A definition class lists the keywords it parses straight into a member as an X-macro of rows
// X(member, type, default, parser): the member is named after its keyword, type and default declare it,
// and parser(text, member) fills it. The class declares its members by expanding the list with
// KEYWORD_MEMBER, its SetProperty dispatches through KeywordRow entries made from the same list, and the
// tests expand it again to check the defaults, so each keyword is written down once.
#define KEYWORD_MEMBER(member, type, def, parser) type member{def};

// One row of a class's dispatch: the interned keyword and the call that parses a text into its member.
template <class Owner> struct KeywordRow {
    InternedName key;
    void (*parse)(Owner& owner, const char* text);
};

// A KeywordRow for an entry of an X-macro list of Owner.
// clang-format off
#define KEYWORD_ROW(Owner, member, parser) \
    KeywordRow<Owner>{InternedName(#member), [](Owner& owner, const char* text) { parser(text, owner.member); }}
// clang-format on

// Compares the key with the rows' keywords in order (by interned pointer, so without regard to ASCII case)
// and parses the text with the first row that matches. False when none does.
template <class Owner>
bool DispatchKeyword(const std::vector<KeywordRow<Owner>>& rows, Owner& owner, InternedName key,
                     const char* text)
{
    for (const KeywordRow<Owner>& row : rows) {
        if (row.key == key) {
            row.parse(owner, text);
            return true;
        }
    }
    return false;
}
