// File-name wildcard patterns ("*" and "?"), converted to an anchored regular expression and matched with it.
#pragma once

#include "utils/RegExp.h"

#include <memory>
#include <string>

class WildcardPattern {
public:
    // Converts the pattern: "*" becomes ".*", "?" becomes ".", "." a literal dot; every other byte is kept,
    // so regular-expression syntax such as sets and groups still works inside a pattern. Only a pattern
    // with "*" or "?" is compiled.
    explicit WildcardPattern(const char* pattern);

    // True when the pattern holds "*" or "?". A pattern without wildcards names one plain file.
    bool HasWildcard() const { return m_wildcard; }
    // True when the pattern compiled and matches the whole name; always false without wildcards.
    bool Matches(const char* name) const;

    const std::string& Pattern() const { return m_pattern; }
    const std::string& Expression() const { return m_expression; }

private:
    bool m_wildcard = false;
    std::string m_pattern;
    std::string m_expression;
    std::unique_ptr<RegExp> m_compiled;
};
