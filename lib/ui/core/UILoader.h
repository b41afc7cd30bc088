// Turns UI markup into trees of UI objects: the tokenizer and token writer, the tag table lookup, element
// nesting, includes and template bodies.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UIMarkupToken.h"
#include "ui/core/UITagTable.h"

#include <string>
#include <string_view>
#include <vector>

class FileSource;
class UIPage;

// A short-lived working object: build one, register extra tags, load, hand the objects on, destroy it.
// Loaded objects outlive the loader. The standard tags come from the shared standard table; tags a host
// registers are looked up first, so a host can also replace a standard tag.
class UILoader {
public:
    // Names of dynamic properties the program's own code reads from markup (a page's "RunEngine", a
    // widget's "Colorize"): the loader does not report them as unknown. Process-wide; declaring twice is
    // harmless.
    static void DeclareProgramProperty(std::string_view name);
    UILoader() = default;
    UILoader(const UILoader&) = delete;
    UILoader& operator=(const UILoader&) = delete;
    // Releases the objects that were left out of every tree (see ProcessToken) and nobody holds.
    virtual ~UILoader();

    // Loads a resource: every top-level object is appended to tops (not attached). With recordOrigin each
    // created object gets "ObjectLoadedFrom" with the resource name. A resource is read at most once per
    // loader; a resource that includes itself fails. Absolute names and names with a ".." part are refused
    // (and logged) before any read.
    virtual bool LoadFromResource(std::string_view name, UIObjectList& tops, bool recordOrigin);
    // Loads markup text; objects in tops (also earlier ones) are linked when the outermost text ends.
    virtual bool LoadFromBuffer(std::string_view text, UIObjectList& tops, bool recordOrigin);
    // Handles one token: data, a close tag, or an element to create; created is the new top-level object,
    // else null. Problems are logged to "ui.log"; the result is always true here. Within LoadFromBuffer the
    // markup's own mistakes (unknown tags, values a property does not take) are logged as well; tokens that
    // a template stamps out are not checked again.
    virtual bool ProcessToken(const UIMarkupToken& token, UIBaseObject*& created, bool recordOrigin);
    // The resource's bytes up to the first NUL, read through the file source; false when it can't be read.
    virtual bool ReadResource(std::string_view name, std::string& text);
    // Adds the object to the innermost open element; false when there is none or it refuses the object.
    virtual bool AddToContainer(const UIMarkupToken& token, UIBaseObject* object);

    // The first page among the resource's top-level objects. Unreferenced top-level objects other than the
    // page are destroyed; null (everything unreferenced destroyed) when the resource holds no page.
    UIPage* LoadPage(std::string_view name);

    // Destroys the objects of the list that nothing outside the list holds (top-level objects a caller
    // does not keep).
    static void ReleaseUnreferenced(const UIObjectList& objects);

    // Adds or replaces a tag for this loader only. The extension is not owned.
    void RegisterExtension(std::string_view tag, UILoaderExtension* extension);
    // This loader's own tags first, then the standard table; null when neither has the tag.
    UILoaderExtension* FindExtension(std::string_view tag) const;

    // The file database the default ReadResource reads through (not owned); without one, the process's
    // DatabaseManager.
    void SetFileSource(FileSource* source) { m_fileSource = source; }

    // Depth of the open elements (for callers that process tokens themselves).
    size_t GetOpenElementCount() const { return m_open.size(); }
    // Closes every element still open, logging each, as the end of a text does.
    void CloseOpenElements();

    // Reads the next token from text at position, leaving position after what was consumed. False with an
    // empty error: nothing to deliver (end of text after blanks, or a skipped "<!" or "<?" construct). False
    // with an error: malformed markup, position where reading stopped.
    static bool ReadToken(UIMarkupToken& token, std::string_view text, size_t& position, std::string& error);
    // Appends the markup of one token; nothing is escaped.
    static void WriteToken(const UIMarkupToken& token, std::string& out);

    // False for names that would leave the UI data: absolute paths, drive names and ".." parts.
    static bool IsSafeResourceName(std::string_view name);

private:
    struct OpenElement {
        UIBaseObject* object; // null when its creation failed
        std::string tag;
        std::string name;
        // The loader holds a reference on an open element, so that an object released meanwhile (an
        // orphan giving back what it referred to) cannot destroy the element that children still join.
        bool held = false;
        // Its body is stored as tokens up to its close tag.
        bool isTemplate = false;
    };

    // A reference property whose text named nothing when its attribute was set, and where it was written.
    struct PendingReference {
        const UIBaseObject* object; // compared only, never used
        std::string property;
        std::string source;
    };

    // The resource whose markup is being read, for the reports.
    std::string_view CurrentSource() const;
    // Sets the attributes of a new element as properties, reporting values the properties do not take.
    void SetAttributes(UIBaseObject& object, const UIMarkupToken& token);
    // Whether the object's class handles the property name itself, or the program declared it as a value its
    // own code reads (a name neither knows is kept as a dynamic property, which markup sets only by mistake;
    // data items and unknown tags hold any name).
    bool IsClassProperty(const UIBaseObject& object, std::string_view name);
    // Links the top-level objects and reports each reference property that still names nothing.
    void LinkAndReport(const UIObjectList& tops);
    void PopElement();
    // Gives back the loader's holds on the open elements, leaving the objects to their trees or the caller.
    void ReleaseHolds();
    // Keeps an object that no tree holds until its element ends, then destroys it when still unreferenced.
    void ReleaseIfOrphan(UIBaseObject* object);

    UITagTable m_ownTags;
    std::vector<std::string> m_includeStack; // innermost last
    std::vector<std::string> m_loaded;
    std::vector<OpenElement> m_open;
    std::vector<UIBaseObject*> m_orphans;
    std::vector<PendingReference> m_pendingReferences;
    // Depth of LoadFromBuffer calls: markup mistakes are reported only while reading markup, and the
    // outermost text closes what is still open and links.
    int m_readingMarkup = 0;
    FileSource* m_fileSource = nullptr;
};
