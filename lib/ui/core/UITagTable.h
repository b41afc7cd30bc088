// Markup tags and the extensions that create their objects; the library's standard table is built once and
// shared by every loader.
#pragma once

#include "ui/core/UILoaderExtension.h"
#include "utils/AsciiCase.h"

#include <cstdint>
#include <string>
#include <string_view>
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
    UILoaderExtension* Find(std::string_view tag) const { return Find(tag, Hash(tag)); }
    // The same with the tag's hash, for a caller that looks the tag up in more than one table.
    UILoaderExtension* Find(std::string_view tag, uint32_t hash) const;
    static uint32_t Hash(std::string_view tag);
    // The tags in the order they were first registered, spelt as then.
    const std::vector<std::string>& GetTags() const { return m_order; }
    size_t GetCount() const { return m_order.size(); }

    // The library's standard tags, registered once on first use.
    static const UITagTable& Standard();

private:
    // Open addressing over a power-of-two array, hashed and compared with ASCII case ignored: a tag is looked
    // up once per element of every page.
    // The entry's index, or -1.
    int32_t IndexOf(std::string_view tag, uint32_t hash) const;
    // Sizes the slots for the entries and places them all again.
    void Grow();

    struct Entry {
        std::string tag;
        UILoaderExtension* extension;
    };
    // In registration order; m_order spells each tag as first registered.
    std::vector<Entry> m_entries;
    // The index of an entry in each slot, or -1 for an empty one; empty while the table is.
    std::vector<int32_t> m_slots;
    std::vector<std::string> m_order;
};

// Fills a table with the library's standard tags, one line per class (UIStandardTags.cpp).
void UIRegisterStandardTags(UITagTable& table);
