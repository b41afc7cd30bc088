// The tag table and the shared standard table.
#include "ui/core/UITagTable.h"

#include <cstdint>

void UITagTable::Register(std::string_view tag, UILoaderExtension* extension)
{
    const auto it = m_extensions.find(tag);
    if (it != m_extensions.end()) {
        it->second = extension;
        return;
    }
    m_extensions.emplace(std::string(tag), extension);
    m_order.emplace_back(tag);
}

size_t UITagTable::NoCaseHash::operator()(std::string_view tag) const
{
    // FNV-1a over the folded bytes.
    size_t hash = 14695981039346656037ull;
    for (char c : tag) {
        hash ^= static_cast<uint8_t>(AsciiToLower(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

UILoaderExtension* UITagTable::Find(std::string_view tag) const
{
    // A loader's own table is mostly empty: no hash for it.
    if (m_extensions.empty())
        return nullptr;
    const auto it = m_extensions.find(tag);
    return it == m_extensions.end() ? nullptr : it->second;
}

const UITagTable& UITagTable::Standard()
{
    static const UITagTable table = [] {
        UITagTable standard;
        UIRegisterStandardTags(standard);
        return standard;
    }();
    return table;
}
