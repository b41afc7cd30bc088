// A handle on an interned name: one pointer per distinct name, compared and ordered by that pointer.
#pragma once

#include <cstddef>
#include <functional>

class InternedName {
public:
    // The interned pointer of a text (creating the name table on first use). A null text gives the constant
    // text "null", which is not in the table and differs from the interned "null".
    static const char* Make(const char* text);

    // The constant "null" name.
    InternedName() : m_text(Make(nullptr)) {}
    explicit InternedName(const char* text) : m_text(Make(text)) {}

    const char* Text() const { return m_text; }

    friend bool operator==(InternedName a, InternedName b) { return a.m_text == b.m_text; }
    friend bool operator<(InternedName a, InternedName b)
    {
        return std::less<const char*>()(a.m_text, b.m_text);
    }

private:
    const char* m_text;
};

template <> struct std::hash<InternedName> {
    size_t operator()(InternedName name) const noexcept { return std::hash<const char*>()(name.Text()); }
};
