// The tag table and the shared standard table.
#include "ui/core/UITagTable.h"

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

UILoaderExtension* UITagTable::Find(std::string_view tag) const
{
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
