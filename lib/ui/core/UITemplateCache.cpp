// Template instances per data item, their item properties and the write-back of user edits.
#include "ui/core/UITemplateCache.h"

#include "ui/core/UIData.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIWidget.h"

#include <string>
#include <utility>
#include <vector>

UITemplateCache::~UITemplateCache()
{
    Clear();
}

const UIObjectList* UITemplateCache::Find(const UIData* item) const
{
    const auto it = m_instances.find(const_cast<UIData*>(item));
    return it == m_instances.end() ? nullptr : &it->second;
}

bool UITemplateCache::IsSafeInstanceProperty(std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('.', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (AsciiEqualsNoCase(part, "parent") || AsciiEqualsNoCase(part, "this"))
            return false;
        start = end + 1;
    }
    // A dot run ("a..b") would step out through the parent form "../".
    if (name.find("..") != std::string_view::npos)
        return false;
    return !UITemplate::IsScriptOrEffectorProperty(name);
}

const UIObjectList* UITemplateCache::Instantiate(UIData* item, const UITemplate& tmpl, UIBaseObject* parent)
{
    UILoader loader;
    UIObjectList widgets;
    tmpl.Instantiate(loader, item, widgets);

    for (UIBaseObject* object : widgets) {
        auto* widget = static_cast<UIWidget*>(object);
        widget->SetParent(parent);
        widget->Link();
        widget->AddCallback(this);
        if (item == nullptr)
            continue;
        // The item's properties "<widget name>.<property>", copied before any is applied (applying one may run
        // the widget's scripts, and one may rename the widget).
        const std::string widgetName = widget->GetName();
        std::vector<std::pair<std::string, UIString>> properties;
        item->ForEachDynamicProperty([&](const std::string& name, const UIString& value) {
            if (name.size() > widgetName.size() + 1 && name[widgetName.size()] == '.' &&
                AsciiEqualsNoCase(std::string_view(name).substr(0, widgetName.size()), widgetName))
                properties.emplace_back(name, value);
        });
        for (const auto& [name, value] : properties) {
            const std::string_view rest = std::string_view(name).substr(widgetName.size() + 1);
            if (!IsSafeInstanceProperty(rest)) {
                UILog::Instance().WriteAll("Refused item property '", name, "' for template instance '",
                                           widgetName, "'\n");
                continue;
            }
            widget->SetProperty(rest, value);
        }
    }

    // The new reference is taken before the old instance lets go of its own, so an item that only this
    // cache holds survives its replacement.
    if (item != nullptr)
        item->Attach(static_cast<UIBaseObject*>(nullptr));
    Remove(item);
    if (item != nullptr)
        item->Attach(static_cast<UINotification*>(this));
    return &(m_instances[item] = std::move(widgets));
}

void UITemplateCache::Remove(UIData* item)
{
    const auto it = m_instances.find(item);
    if (it == m_instances.end())
        return;
    if (item != nullptr)
        item->Detach(static_cast<UINotification*>(this));
    const UIObjectList widgets = std::move(it->second);
    m_instances.erase(it);
    for (UIBaseObject* object : widgets) {
        static_cast<UIWidget*>(object)->RemoveCallback(this);
        object->Detach(nullptr);
    }
    if (item != nullptr)
        item->Detach(static_cast<UIBaseObject*>(nullptr));
}

void UITemplateCache::Clear()
{
    while (!m_instances.empty())
        Remove(m_instances.begin()->first);
}

void UITemplateCache::Notify(UINotificationServer*, UIBaseObject* argument, int)
{
    if (argument != nullptr && argument->IsA(UITypeData) && argument != m_writingItem)
        Remove(static_cast<UIData*>(argument));
}

void UITemplateCache::OnPropertyChanged(UIWidget* widget, std::string_view name, const UIString& value)
{
    if (widget == nullptr || widget->GetName().empty())
        return;
    for (const auto& [item, widgets] : m_instances) {
        for (UIBaseObject* instance : widgets) {
            if (instance != widget)
                continue;
            const std::string property = widget->GetName() + "." + std::string(name);
            // The widget's name may come from item data; a name that reaches outside the item is not written.
            if (!IsSafeInstanceProperty(property) || item == nullptr)
                return;
            m_writingItem = item;
            item->SetProperty(property, value);
            m_writingItem = nullptr;
            return;
        }
    }
}
