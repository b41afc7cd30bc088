// An object-valued property: a counted reference to an object of a required type, written and read as a path.
#pragma once

#include "ui/core/UIBaseObject.h"

// A class keeps one of these per object-valued property and handles the property's name with it:
//
//     if (AsciiEqualsNoCase(name, "Cursor"))
//         return m_cursor.SetFromTextOrBase(value, [&] { return Base::SetProperty(name, value); });
//     ...
//     if (AsciiEqualsNoCase(name, "Cursor"))
//         return m_cursor.Format(value) || Base::GetProperty(name, value);
//
// A path that does not resolve yet falls through to the base, which keeps the text as a dynamic property;
// UIBaseObject::Link reads the property back and sets it again once the target exists. The reference is
// released when the holder is destroyed.
template <typename T> class UIObjectRef {
public:
    // owner is the object that holds the property: paths are resolved from it and it is the attach user.
    explicit UIObjectRef(UIBaseObject* owner, int typeId = T::TypeId) : m_owner(owner), m_typeId(typeId) {}
    UIObjectRef(const UIObjectRef&) = delete;
    UIObjectRef& operator=(const UIObjectRef&) = delete;
    ~UIObjectRef() { Set(nullptr); }

    T* Get() const { return m_target; }
    T* operator->() const { return m_target; }
    explicit operator bool() const { return m_target != nullptr; }

    // Attaches the new target, detaches the previous one, then stores the new one.
    void Set(T* target)
    {
        T* previous = m_target;
        if (target != nullptr)
            target->Attach(m_owner);
        if (previous != nullptr)
            previous->Detach(m_owner);
        m_target = target;
    }

    // As Set, also registering the listener with the new target and taking it off the previous one. False,
    // changing nothing, when the target is already stored.
    template <typename Listener> bool SetListened(T* target, Listener* listener)
    {
        if (target == m_target)
            return false;
        if (target != nullptr)
            target->Attach(listener);
        if (m_target != nullptr)
            m_target->Detach(listener);
        Set(target);
        return true;
    }

    // Resolves the path and stores the object found; the empty text clears the reference. False when the
    // text names no object of the required type: the caller then hands the text to its base class, and the
    // previous target stays.
    bool SetFromText(const UIString& text)
    {
        return SetFromText(text, [this](T* found) { Set(found); });
    }

    // As SetFromText, but the object found (null for the empty text) goes to the holder's setter, for
    // holders that do more than store it.
    template <typename Setter> bool SetFromText(const UIString& text, Setter&& setter)
    {
        if (text.empty()) {
            setter(static_cast<T*>(nullptr));
            return true;
        }
        UIBaseObject* found = m_owner->ResolveReference(std::u16string_view(text), m_typeId);
        if (found == nullptr)
            return false;
        // IsA(m_typeId) guarantees the object derives from the class that owns that id.
        setter(static_cast<T*>(found));
        return true;
    }

    // Handles an object-valued property: a path that resolves replaces the target; one that does not goes to
    // the base (setBase, answering bool), which keeps the text for linking, and its answer is returned. The
    // empty text clears the target and also goes to the base, so that a path kept from an earlier write is
    // dropped and linking cannot bring the cleared target back.
    template <typename SetBase> bool SetFromTextOrBase(const UIString& text, SetBase&& setBase)
    {
        return SetFromTextOrBase(
            text, [this](T* found) { Set(found); }, setBase);
    }

    // As above, with the object found (null for the empty text) going to the holder's setter.
    template <typename Setter, typename SetBase>
    bool SetFromTextOrBase(const UIString& text, Setter&& setter, SetBase&& setBase)
    {
        if (!SetFromText(text, setter))
            return setBase();
        if (text.empty())
            setBase();
        return true;
    }

    // The target's path as seen from the owner; false when no target is stored.
    bool Format(UIString& value) const
    {
        if (m_target == nullptr)
            return false;
        m_owner->FormatObjectReference(value, m_target);
        return true;
    }

private:
    UIBaseObject* m_owner;
    int m_typeId;
    T* m_target = nullptr;
};
