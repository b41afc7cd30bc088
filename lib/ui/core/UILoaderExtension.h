// What the loader asks to create the object of a markup tag, and the factory of the library's own classes.
#pragma once

class UIBaseObject;

class UILoaderExtension {
public:
    // A new object, or null when none can be made.
    virtual UIBaseObject* Create() = 0;
    virtual ~UILoaderExtension() = default;
};

// Creates a default-constructed T; one shared instance per class serves every tag table.
template <typename T> class UIStandardLoader : public UILoaderExtension {
public:
    UIBaseObject* Create() override { return new T; }

    static UIStandardLoader& Instance()
    {
        static UIStandardLoader loader;
        return loader;
    }
};
