// Markup tags and the extensions that create their objects; the library's standard table is built once and
// shared by every loader.
#pragma once

#include "ui/core/UILoaderExtension.h"
#include "utils/AsciiCase.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class UITagTable {
public:
    // Adds the tag, or replaces the extension of a tag already present (ASCII case ignored). The table keeps
    // its own copy of the tag; it does not own the extension.
    void Register(std::string_view tag, UILoaderExtension* extension);
    // The one-line form for library classes: the tag is served by the shared UIStandardLoader<T>.
    template <typename T> void Register(std::string_view tag)
    {
        Register(tag, &UIStandardLoader<T>::Instance());
    }

    // Null when the tag is not in the table.
    UILoaderExtension* Find(std::string_view tag) const;
    // The tags in the order they were first registered, spelt as then.
    const std::vector<std::string>& GetTags() const { return m_order; }
    size_t GetCount() const { return m_order.size(); }

    // The library's standard tags, registered once on first use.
    static const UITagTable& Standard();

private:
    // Hashed and compared with ASCII case ignored: a tag is looked up once per element of every page.
    struct NoCaseHash {
        using is_transparent = void;
        size_t operator()(std::string_view tag) const;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return AsciiEqualsNoCase(a, b); }
    };

    std::unordered_map<std::string, UILoaderExtension*, NoCaseHash, NoCaseEqual> m_extensions;
    std::vector<std::string> m_order;
};

// Fills a table with the library's standard tags, one line per class (UIStandardTags.cpp).
void UIRegisterStandardTags(UITagTable& table);
