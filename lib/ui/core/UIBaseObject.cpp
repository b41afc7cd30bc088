// The shared protocol of UI objects: counting, properties, paths, copies and links.
#include "ui/core/UIBaseObject.h"

#include "ui/core/UIClassPropertyNames.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPropertyNotes.h"
#include "ui/core/UIValueCodec.h"

namespace {

// The rest of the name after a case-insensitive prefix, or false when the prefix is absent.
bool StripPrefixNoCase(std::string_view name, std::string_view prefix, std::string_view& rest)
{
    // A name shorter than the prefix is refused first, and on false rest keeps what the caller
    // had. "Parent.Width" with the prefix "parent." leaves "Width".
    if (name.size() < prefix.size() || !AsciiEqualsNoCase(name.substr(0, prefix.size()), prefix))
        return false;
    rest = name.substr(prefix.size());
    return true;
}

std::string_view StripLeadingSlashes(std::string_view name)
{
    // A name of slashes alone finds no other character; substr would throw on npos, so that case
    // becomes the empty name. "//a.b" gives "a.b".
    const size_t first = name.find_first_not_of('/');
    return first == std::string_view::npos ? std::string_view() : name.substr(first);
}

} // namespace

// The count and parent keep their default initializers, since the copy has neither holders nor a
// container yet. The fields are copied directly because virtual calls made here would not reach a
// derived class.
UIBaseObject::UIBaseObject(const UIBaseObject& other)
    : m_name(other.m_name), m_dynamicProperties(other.m_dynamicProperties)
{
}

UIBaseObject& UIBaseObject::operator=(const UIBaseObject& other)
{
    // Self-assignment would clear the very properties that are about to be read. Clearing is
    // needed because CopyPropertiesFrom leaves alone any name the source does not list. The count
    // and parent stay, as assignment changes neither holders nor container.
    if (this != &other) {
        ClearDynamicProperties();
        CopyPropertiesFrom(other);
    }
    return *this;
}

UIBaseObject::~UIBaseObject()
{
    // The derived parts are already destroyed at this point, so virtual calls on this object reach
    // only the base versions.
    m_dynamicProperties.Clear();
    if (UIManager* manager = UIManager::Existing())
        manager->ForgetDestroyedObject(this);
}

bool UIBaseObject::IsA(int typeId) const
{
    return typeId == TypeId;
}

const char* UIBaseObject::GetTypeName() const
{
    return "BaseObject";
}

void UIBaseObject::Destroy()
{
    // Requires an object made with new; the caller must not touch it afterwards.
    delete this;
}

void UIBaseObject::Attach(UIBaseObject*)
{
    ++m_referenceCount;
}

void UIBaseObject::Detach(UIBaseObject*)
{
    // The count drops to 0 before Destroy, so code run during destruction sees an unheld object.
    // The early return matters: the decrement below would write to deleted memory.
    if (m_referenceCount == 1) {
        m_referenceCount = 0;
        Destroy();
        return;
    }
    --m_referenceCount;
}

void UIBaseObject::ReleaseHold()
{
    // A count of 1 becomes 0 without Destroy, so whoever receives the object must attach or
    // destroy it. A count of 0 stays as it is.
    if (m_referenceCount > 0)
        --m_referenceCount;
}

namespace {

// Set while UIGetClassPropertyNames asks: the base then lists only its own name.
bool g_listClassNamesOnly = false;

} // namespace

void UIGetClassPropertyNames(const UIBaseObject& object, UIPropertyNameSet& names)
{
    // GetPropertyNames has no parameter for this choice, so the flag carries it past the overrides
    // to the base. It must be reset afterwards, or later copies would miss the dynamic properties.
    g_listClassNamesOnly = true;
    object.GetPropertyNames(names);
    g_listClassNamesOnly = false;
}

void UIBaseObject::GetPropertyNames(UIPropertyNameSet& names) const
{
    // Names are added to what the set already holds, so a derived class can put in its own and
    // then call the base.
    names.insert("Name");
    if (!g_listClassNamesOnly) {
        for (const auto& entry : m_dynamicProperties)
            names.insert(entry.first);
    }
}

void UIBaseObject::RemoveProperty(std::string_view name)
{
    // Path prefixes are not followed here as they are in SetProperty: the name is taken literally
    // as a key of this object's dynamic properties.
    m_dynamicProperties.Remove(name);
}

bool UIBaseObject::SetProperty(std::string_view name, const UIString& value)
{
    std::string_view rest;
    // All leading slashes at once: the root's root is the root, and a long run must not recurse deeply.
    if (!name.empty() && name[0] == '/')
        return GetRoot()->SetProperty(StripLeadingSlashes(name), value);
    // Each call peels off one step: "../../Width" reaches the parent as "../Width" and the
    // grandparent as "Width". Without a parent the write fails and nothing is stored.
    if (StripPrefixNoCase(name, "../", rest) || StripPrefixNoCase(name, "parent.", rest))
        return m_parent != nullptr && m_parent->SetProperty(rest, value);
    // Tested before the dynamic properties so that the name never gets a second copy there. An
    // empty value therefore empties the name instead of removing an entry.
    if (AsciiEqualsNoCase(name, "Name")) {
        // Narrowed into the name's own storage, as UIWideToNarrow narrows.
        m_name.resize(value.size());
        // Only the low byte of each unit survives: 0x0141 is stored as 0x41, the letter A.
        for (size_t i = 0; i < value.size(); ++i)
            m_name[i] = static_cast<char>(static_cast<uint8_t>(value[i] & 0xFF));
        return true;
    }
    // Removal succeeds even when the name was not stored. It goes through the virtual
    // RemoveProperty, so an override takes part.
    if (value.empty()) {
        RemoveProperty(name);
        return true;
    }
    m_dynamicProperties.Set(name, value);
    return true;
}

bool UIBaseObject::GetProperty(std::string_view name, UIString& value) const
{
    std::string_view rest;
    if (!name.empty() && name[0] == '/')
        return GetRoot()->GetProperty(StripLeadingSlashes(name), value);
    // The prefixes are taken in the same order as in SetProperty, so a path reads from the object
    // it would write to.
    if (StripPrefixNoCase(name, "../", rest) || StripPrefixNoCase(name, "parent.", rest))
        return m_parent != nullptr && m_parent->GetProperty(rest, value);
    if (AsciiEqualsNoCase(name, "Name")) {
        value = UINarrowToWide(m_name);
        return true;
    }
    const UIString* kept = m_dynamicProperties.Find(name);
    if (kept == nullptr)
        return false;
    value = *kept;
    return true;
}

void UIBaseObject::ResetLocalizedStrings()
{
}

void UIBaseObject::CopyPropertiesFrom(const UIBaseObject& source)
{
    UIPropertyNameSet names;
    source.GetPropertyNames(names);
    for (const std::string& name : names) {
        // A fresh string for each name: GetProperty leaves it untouched on failure, and a shared
        // one would hand the previous property's text to this name. The empty text then removes
        // any dynamic property of that name here.
        UIString value;
        source.GetProperty(name, value);
        SetProperty(name, value);
    }
}

bool UIBaseObject::AddChild(UIBaseObject*)
{
    // The base holds no children. The false result is what tells CopyChildrenInto that the child
    // was not taken.
    return false;
}

bool UIBaseObject::RemoveChild(UIBaseObject*)
{
    return false;
}

void UIBaseObject::SetFocusChild(UIBaseObject*)
{
}

UIBaseObject* UIBaseObject::GetChild(std::string_view) const
{
    return nullptr;
}

void UIBaseObject::GetChildren(UIObjectList&) const
{
}

int UIBaseObject::GetChildCount() const
{
    return 0;
}

void UIBaseObject::ClearTemplateCache()
{
}

bool UIBaseObject::CanMoveChild(UIBaseObject*, int) const
{
    return false;
}

bool UIBaseObject::MoveChild(UIBaseObject*, int)
{
    return false;
}

void UIBaseObject::Link()
{
    // Only texts the object keeps as they were written can name what did not exist then: references to
    // objects defined further on, and properties of children added later. They are written again; values
    // the class holds itself stay as loaded, so linking changes no state, fires no event and runs no script.
    if (m_dynamicProperties.empty())
        return;
    // Works on a copy because SetProperty may add or remove entries while the loop runs.
    const std::vector<std::pair<std::string, UIString>> entries(m_dynamicProperties.begin(),
                                                                m_dynamicProperties.end());
    for (const auto& [name, value] : entries) {
        if (!RewritesOnLink(name))
            continue;
        if (!UIPropertyNotes::IsCollecting()) {
            SetProperty(name, value);
            continue;
        }
        bool unresolved = false;
        {
            // One collector per write ties an unresolved reference to this name. The block ends it
            // before the property is reported below.
            UIPropertyNotes notes;
            SetProperty(name, value);
            unresolved = notes.HasUnresolvedReference();
        }
        if (unresolved)
            UIPropertyNotes::NoteUnresolvedProperty(*this, name, value);
    }
    if (m_dynamicProperties.empty())
        m_dynamicProperties.Clear();
}

bool UIBaseObject::RewritesOnLink(std::string_view) const
{
    return true;
}

UIBaseObject* UIBaseObject::Clone() const
{
    UIBaseObject* copy = NewInstance();
    if (copy == nullptr)
        return nullptr;
    // Properties are written before children are added. The copy has no parent meanwhile, so a
    // relative path can find only the copy itself or something below it.
    copy->CopyPropertiesFrom(*this);
    CopyChildrenInto(*copy, false);
    return copy;
}

UIBaseObject* UIBaseObject::DuplicateObject() const
{
    UIBaseObject* copy = NewInstance();
    if (copy == nullptr)
        return nullptr;
    // The parent is lent as a bare pointer so that FindObject can climb from the copy; the parent
    // does not list the copy as a child. It is taken back before returning, since the copy belongs
    // to no container yet.
    copy->m_parent = m_parent;
    copy->CopyPropertiesFrom(*this);
    CopyChildrenInto(*copy, true);
    copy->m_parent = nullptr;
    return copy;
}

void UIBaseObject::CopyChildrenInto(UIBaseObject& copy, bool duplicate) const
{
    UIObjectList children;
    GetChildren(children);
    for (UIBaseObject* child : children) {
        // A null copy is skipped and the remaining children are still copied. A refused copy with
        // a count above 0 is left to its holder, whose later Detach would otherwise act on a
        // deleted object.
        UIBaseObject* childCopy = duplicate ? child->DuplicateObject() : child->Clone();
        // A copy the container refuses would belong to nobody.
        if (childCopy != nullptr && !copy.AddChild(childCopy) && childCopy->GetReferenceCount() == 0)
            childCopy->Destroy();
    }
}

UIBaseObject* UIBaseObject::GetRoot() const
{
    // An object without a parent is its own root, so the result is never null and callers use it
    // unchecked.
    const UIBaseObject* object = this;
    while (object->m_parent != nullptr)
        object = object->m_parent;
    return const_cast<UIBaseObject*>(object);
}

UIBaseObject* UIBaseObject::GetAncestorOfType(int typeId) const
{
    for (UIBaseObject* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if (ancestor->IsA(typeId))
            return ancestor;
    }
    return nullptr;
}

bool UIBaseObject::IsDescendantOf(const UIBaseObject* object) const
{
    // The walk starts at this object, so it counts as its own descendant; a null argument gives
    // false.
    for (const UIBaseObject* current = this; current != nullptr; current = current->m_parent) {
        if (current == object)
            return true;
    }
    return false;
}

bool UIBaseObject::HasProperty(std::string_view name) const
{
    UIString value;
    return GetProperty(name, value);
}

void UIBaseObject::ClearDynamicProperties()
{
    m_dynamicProperties.Clear();
}

void UIBaseObject::RemovePropertyRecursive(std::string_view name)
{
    RemoveProperty(name);
    // The children are listed into a separate vector, and each one repeats the removal for its own
    // subtree.
    UIObjectList children;
    GetChildren(children);
    for (UIBaseObject* child : children)
        child->RemovePropertyRecursive(name);
}

namespace {

// The parser runs only when the property exists, so an absent one leaves value untouched. T fixes
// the pointer type, which selects the UIParseInteger for int, unsigned or long.
template <typename T>
bool ReadTyped(const UIBaseObject& object, std::string_view name, T& value,
               bool (*parse)(std::u16string_view, T&))
{
    UIString text;
    return object.GetProperty(name, text) && parse(text, value);
}

} // namespace

bool UIBaseObject::GetPropertyBoolean(std::string_view name, bool& value) const
{
    return ReadTyped<bool>(*this, name, value, UIParseBoolean);
}

bool UIBaseObject::GetPropertyInteger(std::string_view name, int& value) const
{
    return ReadTyped<int>(*this, name, value, UIParseInteger);
}

bool UIBaseObject::GetPropertyUnsigned(std::string_view name, unsigned& value) const
{
    return ReadTyped<unsigned>(*this, name, value, UIParseInteger);
}

bool UIBaseObject::GetPropertyLong(std::string_view name, long& value) const
{
    return ReadTyped<long>(*this, name, value, UIParseInteger);
}

bool UIBaseObject::GetPropertyFloat(std::string_view name, float& value) const
{
    return ReadTyped<float>(*this, name, value, UIParseFloat);
}

bool UIBaseObject::GetPropertyPoint(std::string_view name, UIPoint& value) const
{
    return ReadTyped<UIPoint>(*this, name, value, UIParsePoint);
}

bool UIBaseObject::GetPropertyRect(std::string_view name, UIRect& value) const
{
    return ReadTyped<UIRect>(*this, name, value, UIParseRect);
}

bool UIBaseObject::GetPropertyColor(std::string_view name, UIColor& value) const
{
    return ReadTyped<UIColor>(*this, name, value, UIParseColor);
}

bool UIBaseObject::GetPropertyNarrow(std::string_view name, std::string& value) const
{
    UIString text;
    if (!GetProperty(name, text))
        return false;
    // Narrowing has no failure result, so any property that exists counts as read.
    value = UIWideToNarrow(text);
    return true;
}

UIBaseObject* UIBaseObject::FindObject(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    const UIBaseObject* current = this;
    while (!path.empty() && path[0] == '/') {
        current = current->GetRoot();
        path.remove_prefix(1);
    }
    if (path.empty())
        return nullptr;
    // The nearest match wins: at each level the object's own name is tried before its children,
    // then the search moves to the parent. After a leading slash only the root level is searched,
    // so "/this" names the root.
    for (; current != nullptr; current = current->m_parent) {
        if (AsciiEqualsNoCase(path, "this") || current->IsNamed(path))
            return const_cast<UIBaseObject*>(current);
        if (UIBaseObject* child = current->GetChild(path))
            return child;
    }
    return nullptr;
}

UIBaseObject* UIBaseObject::GetObjectFromPath(std::string_view path, int typeId) const
{
    // The type is tested on the first match only; a nearer object of another type hides a farther
    // one that would fit.
    UIBaseObject* object = FindObject(path);
    return object != nullptr && object->IsA(typeId) ? object : nullptr;
}

UIBaseObject* UIBaseObject::GetObjectFromPath(std::u16string_view path, int typeId) const
{
    // Reference texts are short: narrowed on the stack, as UIWideToNarrow would narrow them.
    char buffer[128];
    // A path of exactly 128 units still fits, since the view carries its length and needs no
    // terminator.
    if (path.size() > sizeof buffer)
        return GetObjectFromPath(UIWideToNarrow(path), typeId);
    for (size_t i = 0; i < path.size(); ++i)
        buffer[i] = static_cast<char>(static_cast<uint8_t>(path[i] & 0xFF));
    return GetObjectFromPath(std::string_view(buffer, path.size()), typeId);
}

UIBaseObject* UIBaseObject::ResolveReference(std::u16string_view path, int typeId) const
{
    // An object of the wrong type also counts as unresolved. An empty path names nothing and is
    // not noted.
    UIBaseObject* found = GetObjectFromPath(path, typeId);
    if (found == nullptr && !path.empty())
        UIPropertyNotes::NoteUnresolvedReference();
    return found;
}

std::string UIBaseObject::GetAbsolutePath() const
{
    // The root's name is left out: button B in panel P under root R gives "/P.B". The root itself
    // gives "/R", which FindObject matches by name.
    std::string path = m_name;
    for (const UIBaseObject* ancestor = m_parent; ancestor != nullptr && ancestor->m_parent != nullptr;
         ancestor = ancestor->m_parent)
        path = ancestor->m_name + "." + path;
    return "/" + path;
}

void UIBaseObject::GetRelativePath(const UIBaseObject* target, std::string& path) const
{
    path.clear();
    if (target == nullptr)
        return;
    path = target->m_name;
    const UIBaseObject* common = this;
    // Climbs to the nearest object strictly above the target. From A to its sibling B under P this
    // stops at P and gives "B"; from A to P itself it passes P, because a path is built from names
    // below the common object.
    while (common != nullptr && (common == target || !target->IsDescendantOf(common)))
        common = common->m_parent;
    // Reached when the target is the root or lies in another tree; the path is then the target's
    // bare name.
    if (common == nullptr)
        return;
    for (const UIBaseObject* ancestor = target->m_parent; ancestor != common; ancestor = ancestor->m_parent)
        path = ancestor->m_name + "." + path;
    // The slash starts the lookup at the root, so nearer objects of the same name are not tried
    // first: C in Q under the root becomes "/Q.C".
    if (common->m_parent == nullptr)
        path = "/" + path;
}

void UIBaseObject::FormatObjectReference(UIString& value, const UIBaseObject* target) const
{
    std::string path;
    GetRelativePath(target, path);
    value = UINarrowToWide(path);
}
