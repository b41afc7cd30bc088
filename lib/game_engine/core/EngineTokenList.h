// An ordered list of owned text tokens: the words of one keyword line.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class EngineTokenList {
public:
    size_t Count() const { return m_tokens.size(); }
    // The token at the index; the index must be below Count.
    const std::string& Get(size_t index) const { return m_tokens[index]; }
    void Clear() { m_tokens.clear(); }
    void Append(std::string token) { m_tokens.push_back(std::move(token)); }
    void Assign(std::vector<std::string> tokens) { m_tokens = std::move(tokens); }
    void Swap(EngineTokenList& other) noexcept { m_tokens.swap(other.m_tokens); }

private:
    std::vector<std::string> m_tokens;
};
