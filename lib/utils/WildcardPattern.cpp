// Wildcard conversion and matching.
#include "utils/WildcardPattern.h"

// Translates the pattern once, at construction, so that Matches only runs the compiled expression;
// "*.t?t" becomes "^.*\.t.t$".
WildcardPattern::WildcardPattern(const char* pattern) : m_pattern(pattern != nullptr ? pattern : "")
{
    m_expression.reserve(m_pattern.size() * 2 + 2);
    m_expression.push_back('^');
    for (const char c : m_pattern) {
        switch (c) {
        case '*':
            m_expression += ".*";
            m_wildcard = true;
            break;
        case '?':
            m_expression += '.';
            m_wildcard = true;
            break;
        case '.':
            m_expression += "\\.";
            break;
        default:
            m_expression += c;
            break;
        }
    }
    // A plain name stops here with no closing "$" and m_compiled null, which is why Matches then
    // returns false. A pattern that fails to compile also leaves it null.
    if (!m_wildcard)
        return;
    m_expression += '$';
    if (auto program = RegExp::Compile(m_expression.c_str()))
        m_compiled = std::make_unique<RegExp>(std::move(program));
}

bool WildcardPattern::Matches(const char* name) const
{
    return m_compiled != nullptr && name != nullptr && m_compiled->Matches(name);
}
