// A numbered table of cursors shared by many widgets: a widget's cursor index from 0 to 9 is looked up in
// its own set and then in its ancestors' sets.
#pragma once

#include "ui/core/UIBaseObject.h"

#include <vector>

class UICursor;

class UICursorSet : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeCursorSet;
    // The largest table a set keeps; larger counts are cut to it.
    static constexpr int32_t MaxCount = 64;

    UICursorSet() = default;
    UICursorSet(const UICursorSet&) = delete;
    UICursorSet& operator=(const UICursorSet&) = delete;
    // Detaches every entry.
    ~UICursorSet() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "CursorSet"; }
    UIBaseObject* NewInstance() const override { return new UICursorSet; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "Count", and names starting with a digit, whose leading number is the index of an entry; indexed values
    // are also kept as text, so that entries beyond the count take effect once it is large enough (Link).
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Links the set, then every cursor in it.
    void Link() override;

    // The cursor at the index; null outside the table or for an empty entry.
    UICursor* GetCursor(int index) const;
    // Attaches the new cursor and detaches the old one; ignored outside the table.
    void SetCursor(int index, UICursor* cursor);
    int32_t GetCount() const { return static_cast<int32_t>(m_cursors.size()); }
    // Keeps the first entries that still fit and releases the rest; negative counts change nothing and counts
    // above MaxCount are cut to it.
    void SetCount(int32_t count);

private:
    std::vector<UICursor*> m_cursors;
};
