// The root of every UI object: type test by id, name and parent, reference counting, properties by name,
// object paths, cloning, duplication and linking.
#pragma once

#include "ui/core/UIDynamicProperties.h"
#include "ui/core/UINameCase.h"
#include "ui/core/UIString.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UITypes.h"
#include "utils/AsciiCase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class UIBaseObject;

// Property names, each once under ASCII case-insensitive comparison, in case-insensitive alphabetical order.
using UIPropertyNameSet = std::set<std::string, AsciiLessNoCase>;
using UIObjectList = std::vector<UIBaseObject*>;

// Directions of CanMoveChild and MoveChild.
enum UIMoveDirection : int {
    UIMoveTowardFront = 0,
    UIMoveTowardBack = 1,
    UIMoveToFront = 2,
    UIMoveToBack = 3,
};

class UIBaseObject {
public:
    static constexpr int TypeId = UITypeBaseObject;

    UIBaseObject() = default;
    // Copies the name and the dynamic properties; the copy has no parent and a count of 0.
    UIBaseObject(const UIBaseObject& other);
    // Frees the dynamic properties, then copies every property of the other object.
    UIBaseObject& operator=(const UIBaseObject& other);
    virtual ~UIBaseObject();

    virtual bool IsA(int typeId) const;
    // The tag under which the class is written in markup.
    virtual const char* GetTypeName() const;
    // A new default-constructed object of the same class.
    virtual UIBaseObject* NewInstance() const = 0;
    // Deletes the object; used for objects nobody attached and when the last reference goes.
    virtual void Destroy();
    // Reference counting. The user argument names the holder; nothing relies on it.
    virtual void Attach(UIBaseObject* user);
    // Destroys the object when it takes the count from 1 to 0; at 0 it leaves -1 and destroys nothing.
    virtual void Detach(UIBaseObject* user);
    virtual void GetPropertyNames(UIPropertyNameSet& names) const;
    virtual void RemoveProperty(std::string_view name);
    // Names starting "/", "../" or "parent." are forwarded to the root or the parent; "Name" sets the name;
    // other names are kept as dynamic properties (an empty value removes one). Classes test their own names
    // first and pass the rest to their base.
    virtual bool SetProperty(std::string_view name, const UIString& value);
    // False, with the value untouched, when nobody stores the name.
    virtual bool GetProperty(std::string_view name, UIString& value) const;
    virtual void ResetLocalizedStrings();
    // Writes every property name of the source, with an empty text where the source has no value.
    virtual void CopyPropertiesFrom(const UIBaseObject& source);
    virtual bool AddChild(UIBaseObject* child);
    virtual bool RemoveChild(UIBaseObject* child);
    virtual void SetFocusChild(UIBaseObject* child);
    // The descendant a dotted path names (names may themselves contain dots), or null.
    virtual UIBaseObject* GetChild(std::string_view path) const;
    // Replaces the list's contents with the children in order.
    virtual void GetChildren(UIObjectList& children) const;
    virtual int GetChildCount() const;
    virtual void ClearTemplateCache();
    virtual bool CanMoveChild(UIBaseObject* child, int direction) const;
    virtual bool MoveChild(UIBaseObject* child, int direction);
    // Writes again every text kept as a dynamic property (that RewritesOnLink allows), so that references
    // written before their targets existed resolve; values the class holds stay as they are. Containers link
    // themselves and then their children.
    virtual void Link();
    // A copy made with NewInstance and CopyPropertiesFrom, with cloned children; null when not cloneable.
    virtual UIBaseObject* Clone() const;

    int GetReferenceCount() const { return m_referenceCount; }
    // Gives back a reference taken with Attach, like Detach, but leaves an object that nobody else holds
    // alive with no references: for a builder that holds what it builds only while building it and then
    // hands it on unowned (the markup loader).
    void ReleaseHold();

    const std::string& GetName() const { return m_name; }
    void SetName(std::string_view name) { m_name = name; }
    bool IsNamed(std::string_view text) const { return UINamesEqualNoCase(m_name, text); }

    UIBaseObject* GetParent() const { return m_parent; }
    // Stores the pointer without taking a reference; containers call it on insertion and removal.
    void SetParent(UIBaseObject* parent) { m_parent = parent; }
    UIBaseObject* GetRoot() const;
    // The nearest ancestor (not this object) whose IsA(typeId) is true, or null.
    UIBaseObject* GetAncestorOfType(int typeId) const;
    // True when the object is this object or one of its ancestors.
    bool IsDescendantOf(const UIBaseObject* object) const;

    bool HasProperty(std::string_view name) const;
    // Inline: asked at every attribute the loader sets, mostly of objects that keep no dynamic property.
    bool HasDynamicProperty(std::string_view name) const
    {
        return !m_dynamicProperties.empty() && m_dynamicProperties.Find(name) != nullptr;
    }
    // Calls visit(name, value) for each dynamic property, in the order of GetPropertyNames; visit must not
    // change the object's properties.
    template <typename Visit> void ForEachDynamicProperty(Visit&& visit) const
    {
        for (const auto& [name, value] : m_dynamicProperties)
            visit(name, value);
    }
    void ClearDynamicProperties();
    void RemovePropertyRecursive(std::string_view name);

    // Typed reads: GetProperty, then the value codec's parse; false when absent or unparsable.
    bool GetPropertyBoolean(std::string_view name, bool& value) const;
    bool GetPropertyInteger(std::string_view name, int& value) const;
    bool GetPropertyUnsigned(std::string_view name, unsigned& value) const;
    bool GetPropertyLong(std::string_view name, long& value) const;
    bool GetPropertyFloat(std::string_view name, float& value) const;
    bool GetPropertyPoint(std::string_view name, UIPoint& value) const;
    bool GetPropertyRect(std::string_view name, UIRect& value) const;
    bool GetPropertyColor(std::string_view name, UIColor& value) const;
    bool GetPropertyNarrow(std::string_view name, std::string& value) const;

    // The object a path names: "this", names and dotted paths below this object and then below each
    // ancestor in turn, a leading "/" for the root. Null for an empty path, "/" alone or no match.
    UIBaseObject* FindObject(std::string_view path) const;
    // FindObject, then null unless the result IsA(typeId).
    UIBaseObject* GetObjectFromPath(std::string_view path, int typeId) const;
    UIBaseObject* GetObjectFromPath(std::u16string_view path, int typeId) const;
    // GetObjectFromPath for the text of a reference property being set: a non-empty path that finds nothing
    // is noted as an unresolved reference for whoever collects such notes (UIPropertyNotes).
    UIBaseObject* ResolveReference(std::u16string_view path, int typeId) const;

    // "/" followed by the dotted names from below the root down to this object.
    std::string GetAbsolutePath() const;
    // The path by which this object names the target (empty for null).
    void GetRelativePath(const UIBaseObject* target, std::string& path) const;
    // GetRelativePath widened: how an object-valued property reads back.
    void FormatObjectReference(UIString& value, const UIBaseObject* target) const;

    // As Clone, but the copy resolves relative references against this object's parent, and children are
    // duplicated even where they would refuse to be cloned.
    UIBaseObject* DuplicateObject() const;

protected:
    // The child-lookup rule of containers: the path's prefixes that end before a '.', then the whole path,
    // shortest first; for each, the children in order whose names match it; the rest of the path is looked
    // up below a matching child.
    template <typename Children>
    static UIBaseObject* FindChildByPath(std::string_view path, const Children& children);

    // Adds the clones (or duplicates) of this object's children to the copy.
    void CopyChildrenInto(UIBaseObject& copy, bool duplicate) const;
    // Whether Link writes this dynamic property again. A class whose stored text sets up state that a
    // second write would set up anew (rather than resolve) answers false for it.
    virtual bool RewritesOnLink(std::string_view name) const;

private:
    int32_t m_referenceCount = 0;
    std::string m_name;
    UIBaseObject* m_parent = nullptr;
    UIDynamicProperties m_dynamicProperties;
};

template <typename Children>
UIBaseObject* UIBaseObject::FindChildByPath(std::string_view path, const Children& children)
{
    size_t end = 0;
    while (true) {
        const size_t dot = path.find('.', end);
        const bool whole = dot == std::string_view::npos;
        const std::string_view candidate = whole ? path : path.substr(0, dot);
        for (const auto& child : children) {
            if (child == nullptr || !child->IsNamed(candidate))
                continue;
            if (whole)
                return child;
            if (UIBaseObject* found = child->GetChild(path.substr(dot + 1)))
                return found;
        }
        if (whole)
            return nullptr;
        end = dot + 1;
    }
}
