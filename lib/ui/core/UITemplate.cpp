// Templates: the stored body, its markup form, parameter expansion and instantiation.
#include "ui/core/UITemplate.h"

#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UIValueCodec.h"
#include "ui/core/UIWidget.h"

#include <algorithm>
#include <cstdint>

void UITemplate::GetPropertyNames(UIPropertyNameSet& names) const
{
    UIBaseObject::GetPropertyNames(names);
    names.insert("Size");
    names.insert("Template");
}

bool UITemplate::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Size"))
        return UIParsePoint(value, m_size);
    if (AsciiEqualsNoCase(name, "Template")) {
        SetMarkup(value);
        return true;
    }
    return UIBaseObject::SetProperty(name, value);
}

bool UITemplate::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Size"))
        return UIFormatPoint(value, m_size);
    if (AsciiEqualsNoCase(name, "Template")) {
        value.clear();
        bool first = true;
        for (const UIMarkupToken& token : m_tokens) {
            if (!first && (value.size() < 2 || value.back() != u'\n'))
                value += u"\r\n";
            first = false;
            std::string markup;
            UILoader::WriteToken(token, markup);
            value += UINarrowToWide(markup);
        }
        return true;
    }
    return UIBaseObject::GetProperty(name, value);
}

void UITemplate::SetMarkup(const UIString& markup)
{
    m_tokens.clear();
    const std::string text = UIWideToNarrow(markup);
    size_t position = 0;
    UIMarkupToken token;
    std::string error;
    while (position < text.size()) {
        if (UILoader::ReadToken(token, text, position, error)) {
            m_tokens.push_back(token);
        } else if (!error.empty()) {
            UILog::Instance().WriteAll(error, "\n");
            return;
        }
    }
    Notify(0, this, false);
}

bool UITemplate::IsScriptOrEffectorProperty(std::string_view name)
{
    // The last part of a path ("a.b/c"): found by a plain backward scan, as it is asked for every attribute
    // of every row.
    size_t start = name.size();
    while (start > 0 && name[start - 1] != '.' && name[start - 1] != '/')
        --start;
    const std::string_view last = name.substr(start);
    constexpr std::string_view suffix = "Effector";
    return (last.size() >= 2 && AsciiEqualsNoCase(last.substr(0, 2), "On")) ||
           (last.size() >= suffix.size() &&
            AsciiEqualsNoCase(last.substr(last.size() - suffix.size()), suffix));
}

void UITemplate::ExpandParameters(const UIBaseObject* item, std::u16string_view text, UIString& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'$') {
            // The run up to the next parameter, at once.
            const size_t next = std::min(text.find(u'$', i), text.size());
            out.append(text.substr(i, next - i));
            i = next;
            continue;
        }
        const size_t close = text.find(u'$', i + 1);
        const size_t end = close == std::u16string_view::npos ? text.size() : close;
        // The parameter's name, narrowed on the stack when short, as UIWideToNarrow narrows.
        const std::u16string_view wide = text.substr(i + 1, end - i - 1);
        char buffer[64];
        std::string longName;
        std::string_view name;
        if (wide.size() <= sizeof buffer) {
            for (size_t c = 0; c < wide.size(); ++c)
                buffer[c] = static_cast<char>(static_cast<uint8_t>(wide[c] & 0xFF));
            name = std::string_view(buffer, wide.size());
        } else {
            longName = UIWideToNarrow(wide);
            name = longName;
        }
        UIString value;
        if (item != nullptr && item->GetProperty(name, value))
            out += value;
        i = close == std::u16string_view::npos ? text.size() : close + 1;
    }
}

void UITemplate::Instantiate(UILoader& loader, const UIBaseObject* item, UIObjectList& widgets) const
{
    // A top-level object that is no widget may still receive children until its element closes.
    UIObjectList discards;
    // One token filled again for each stored one, so that its storage is reused.
    UIMarkupToken copy;
    for (const UIMarkupToken& token : m_tokens) {
        copy.Reset();
        copy.isData = token.isData;
        copy.isOpen = token.isOpen;
        copy.isClose = token.isClose;
        ExpandParameters(item, token.text, copy.text);
        // The stored attributes are in name order already: appended in turn, they stay in it.
        for (const auto& [name, value] : token.attributes) {
            auto& [copyName, copyValue] = copy.attributes.AppendUnordered();
            copyName = name;
            if (IsScriptOrEffectorProperty(name))
                copyValue = value;
            else
                ExpandParameters(item, value, copyValue);
        }

        UIBaseObject* created = nullptr;
        loader.ProcessToken(copy, created, false);
        if (created != nullptr) {
            if (created->IsA(UITypeWidget)) {
                created->Attach(nullptr);
                widgets.push_back(created);
            } else {
                discards.push_back(created);
            }
        }
        if (!discards.empty() && loader.GetOpenElementCount() == 0) {
            UILoader::ReleaseUnreferenced(discards);
            discards.clear();
        }
    }
    // A body may end with elements still open: they end with it.
    loader.CloseOpenElements();
    UILoader::ReleaseUnreferenced(discards);
}
