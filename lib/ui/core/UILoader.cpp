// Loading markup into object trees: resources and includes, element nesting, template bodies, diagnostics.
#include "ui/core/UILoader.h"

#include "ui/core/UIClassPropertyNames.h"
#include "ui/core/UILog.h"
#include "ui/core/UINameCase.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIPropertyNotes.h"
#include "ui/core/UIPropertyTable.h"
#include "ui/core/UITemplate.h"
#include "ui/widgets/UIUnknown.h"
#include "utils/DatabaseManager.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

UILoader::~UILoader()
{
    // Elements left open by a failed load: their orphans are released like closed ones.
    ReleaseHolds();
    m_open.clear();
    ReleaseUnreferenced(m_orphans);
}

void UILoader::RegisterExtension(std::string_view tag, UILoaderExtension* extension)
{
    m_ownTags.Register(tag, extension);
}

UILoaderExtension* UILoader::FindExtension(std::string_view tag) const
{
    // Hashed once for both tables.
    const uint32_t hash = UITagTable::Hash(tag);
    if (UILoaderExtension* own = m_ownTags.Find(tag, hash))
        return own;
    return UITagTable::Standard().Find(tag, hash);
}

bool UILoader::IsSafeResourceName(std::string_view name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool UILoader::LoadFromResource(std::string_view name, UIObjectList& tops, bool recordOrigin)
{
    UILog& log = UILog::Instance();
    if (std::find(m_includeStack.begin(), m_includeStack.end(), name) != m_includeStack.end()) {
        log.WriteAll(" :: Circular include of resource '", name, "'.  Include stack was:\n");
        for (auto it = m_includeStack.rbegin(); it != m_includeStack.rend(); ++it)
            log.WriteAll("   ", *it, "\n");
        return false;
    }
    if (std::find(m_loaded.begin(), m_loaded.end(), name) != m_loaded.end())
        return true;
    if (!IsSafeResourceName(name)) {
        log.WriteAll(" :: Refused resource name '", name, "': absolute paths and '..' are not allowed\n");
        return false;
    }
    m_includeStack.emplace_back(name);
    m_loaded.emplace_back(name);

    std::string text;
    if (!ReadResource(name, text)) {
        log.WriteAll(" :: Could not access resource ", name, "\n");
        m_includeStack.pop_back();
        return false;
    }
    const bool loaded = LoadFromBuffer(text, tops, recordOrigin);
    m_includeStack.pop_back();
    if (!loaded)
        log.WriteAll(" :: Failed to load data from resource: ", name, "\n");
    return loaded;
}

bool UILoader::LoadFromBuffer(std::string_view text, UIObjectList& tops, bool recordOrigin)
{
    // A text that fails leaves its elements open: the loader stops holding them when the outermost text
    // ends.
    struct Holds {
        UILoader& loader;
        bool outermost;
        ~Holds()
        {
            --loader.m_readingMarkup;
            if (outermost)
                loader.ReleaseHolds();
        }
    } holds{*this, m_readingMarkup == 0};
    ++m_readingMarkup;

    UILog& log = UILog::Instance();
    bool inInclude = false;
    size_t position = 0;
    UIMarkupToken token;
    std::string error;
    while (position < text.size()) {
        if (!ReadToken(token, text, position, error)) {
            if (error.empty())
                continue;
            log.WriteAll(" :: Bad data at position ", static_cast<int>(position), "\n");
            log.WriteAll(" :: ", error, "\n");
            return false;
        }

        // A template body is stored as tokens up to the first close tag "template".
        if (!m_open.empty() && m_open.back().isTemplate) {
            if (token.isClose && AsciiEqualsNoCase(token.text, u"template"))
                PopElement();
            else
                static_cast<UITemplate*>(m_open.back().object)->AddToken(token);
            continue;
        }

        if ((token.isOpen || token.isClose) && AsciiEqualsNoCase(token.text, u"include")) {
            inInclude = token.isOpen;
            continue;
        }

        if (token.isData && inInclude) {
            const std::string name = UIWideToNarrow(token.text);
            if (!LoadFromResource(name, tops, recordOrigin)) {
                log.WriteAll(" :: Failed to load data from included resource: ", name, "\n");
                return false;
            }
            continue;
        }

        UIBaseObject* created = nullptr;
        if (!ProcessToken(token, created, recordOrigin)) {
            log.WriteAll(" :: Failed to load from token:\n", token.text, "\n");
            return false;
        }
        if (created != nullptr)
            tops.push_back(created);
    }

    // Included texts leave their open elements to the text that includes them, and linking to its end (the
    // outermost text came from a resource or was given whole).
    if (holds.outermost) {
        CloseOpenElements();
        LinkAndReport(tops);
    }
    return true;
}

std::string_view UILoader::CurrentSource() const
{
    return m_includeStack.empty() ? std::string_view("markup text") : std::string_view(m_includeStack.back());
}

void UILoader::SetAttributes(UIBaseObject& object, const UIMarkupToken& token)
{
    // Data sources answer every write with false, taken or not; they and data items hold any name (so do
    // unknown tags, which IsClassProperty answers). Asked once for the element rather than at each attribute.
    const bool dataSource = object.IsA(UITypeDataSourceBase);
    const bool dataItem = object.IsA(UITypeData);
    // The object was named as it was made. Data items and sources also answer a name written as a property
    // (a localised shadow, a change told to their listeners); to every other object it is the same name
    // again.
    const bool nameIsPlain = !dataSource && !dataItem;
    if (m_readingMarkup == 0) {
        for (const auto& [attribute, value] : token.attributes) {
            if (!nameIsPlain || attribute != "name")
                object.SetProperty(attribute, value);
        }
        return;
    }
    const bool holdsAnyName = dataSource || dataItem;
    // One collector for the element, asked after each attribute.
    UIPropertyNotes notes;
    for (const auto& [attribute, value] : token.attributes) {
        if (nameIsPlain && attribute == "name")
            continue;
        notes.ClearValueNotes();
        const bool refused = !object.SetProperty(attribute, value) && !dataSource;
        if (refused || notes.HasPartialValue())
            UILog::Instance().WriteAll(CurrentSource(), ": ", UIPropertyNotes::Describe(object),
                                       ": property '", attribute, "' does not take the value '", value,
                                       "'\n");
        else if (!holdsAnyName && !IsClassProperty(object, attribute))
            UILog::Instance().WriteAll(CurrentSource(), ": ", UIPropertyNotes::Describe(object), ": '",
                                       attribute, "' is no property of ", object.GetTypeName(),
                                       "; kept as a dynamic property\n");
        // A reference to an object further on: linking tries it again.
        if (notes.HasUnresolvedReference())
            m_pendingReferences.push_back({&object, attribute, std::string(CurrentSource())});
    }
}

namespace {

// Property names hashed and compared with ASCII case ignored: asked once for every attribute an object keeps
// as a dynamic property.
struct NoCaseNameHash {
    using is_transparent = void;
    // The property tables' hash, which ignores ASCII case.
    size_t operator()(std::string_view name) const { return UIPropertyTable::Hash(name); }
};
struct NoCaseNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return UINamesEqualNoCase(a, b); }
};
using NoCaseNames = std::unordered_set<std::string, NoCaseNameHash, NoCaseNameEqual>;

NoCaseNames& LoaderProgramProperties()
{
    static NoCaseNames names;
    return names;
}

// The names of one class, and the type name they were listed under.
struct ClassNames {
    std::string type;
    NoCaseNames names;
};

// A tag or name narrowed as UIWideToNarrow narrows: on the stack when short, as most are.
class NarrowText {
public:
    explicit NarrowText(std::u16string_view wide)
    {
        if (wide.size() > sizeof m_buffer) {
            m_long = UIWideToNarrow(wide);
            m_view = m_long;
            return;
        }
        for (size_t i = 0; i < wide.size(); ++i)
            m_buffer[i] = static_cast<char>(static_cast<uint8_t>(wide[i] & 0xFF));
        m_view = std::string_view(m_buffer, wide.size());
    }
    NarrowText(const NarrowText&) = delete;
    NarrowText& operator=(const NarrowText&) = delete;

    std::string_view View() const { return m_view; }

private:
    char m_buffer[64];
    std::string m_long;
    std::string_view m_view;
};

} // namespace

void UILoader::DeclareProgramProperty(std::string_view name)
{
    LoaderProgramProperties().emplace(name);
}

bool UILoader::IsClassProperty(const UIBaseObject& object, std::string_view name)
{
    if (!object.HasDynamicProperty(name) || object.IsA(UITypeData) || object.IsA(UITypeDataSourceBase) ||
        object.IsA(UITypeUnknown) || LoaderProgramProperties().count(name) != 0)
        return true;
    // A class's names are the same for all its objects (each class has a type name of its own; unknown tags,
    // which take theirs from the markup, answered above): listed once per class, found by the address of
    // its type name and confirmed by the text.
    static std::unordered_map<const char*, ClassNames> classNames;
    const char* const type = object.GetTypeName();
    ClassNames& entry = classNames[type];
    if (entry.type != type) {
        UIPropertyNameSet names;
        UIGetClassPropertyNames(object, names);
        entry.type = type;
        entry.names = NoCaseNames(names.begin(), names.end());
    }
    return entry.names.count(name) != 0;
}

void UILoader::LinkAndReport(const UIObjectList& tops)
{
    UIPropertyNotes notes;
    for (size_t i = 0; i < tops.size(); ++i)
        tops[i]->Link();

    std::vector<std::pair<const UIBaseObject*, std::string>> reported;
    for (const UIPropertyNotes::Unresolved& entry : notes.GetUnresolvedProperties()) {
        // An object linked twice (a style linked by each of its users) is reported once.
        const auto same = [&](const auto& done) {
            return done.first == entry.object && AsciiEqualsNoCase(done.second, entry.property);
        };
        if (std::find_if(reported.begin(), reported.end(), same) != reported.end())
            continue;
        reported.emplace_back(entry.object, entry.property);
        std::string_view source = CurrentSource();
        for (const PendingReference& pending : m_pendingReferences) {
            if (pending.object == entry.object && AsciiEqualsNoCase(pending.property, entry.property))
                source = pending.source;
        }
        UILog::Instance().WriteAll(source, ": ", entry.element, ": property '", entry.property, "' names '",
                                   entry.value, "', which is no object of the kind it needs\n");
    }
    m_pendingReferences.clear();
}

bool UILoader::ProcessToken(const UIMarkupToken& token, UIBaseObject*& created, bool recordOrigin)
{
    UILog& log = UILog::Instance();
    created = nullptr;

    if (token.isData) {
        if (m_open.empty()) {
            log.Write("Encountered data outside of container tags\n");
            return true;
        }
        const OpenElement& container = m_open.back();
        if (container.object == nullptr) {
            if (!container.name.empty())
                log.WriteAll("Warning: Encountered data '", token.text, "' in container '", container.name,
                             "', the container failed to create so the contained data will be ignored.\n");
            else
                log.WriteAll("Warning: Encountered data '", token.text, "' in unnamed container of type '",
                             container.tag,
                             "', the container failed to create so the contained data will be ignored.\n");
            return true;
        }
        UIBaseObject* object = container.object;
        if (object->IsA(UITypeText) || object->IsA(UITypeTextbox) || object->IsA(UITypeButton) ||
            object->IsA(UITypeCheckbox)) {
            object->SetProperty("Text", token.text);
            return true;
        }
        log.WriteAll("Encountered data in tag '", container.name, "', tags of that type cannot contain data",
                     "\n");
        return true;
    }

    const NarrowText tagText(token.text);
    const std::string_view tag = tagText.View();
    if (token.isClose) {
        if (m_open.empty()) {
            log.Write("Encountered unmatched end of container\n");
            return true;
        }
        if (tag == m_open.back().tag) {
            PopElement();
            return true;
        }
        log.WriteAll("Encountered </", tag, "> which does not close open container '", m_open.back().name,
                     "' of type ", m_open.back().tag, "\n");
        return true;
    }

    const auto nameEntry = token.attributes.find("name");
    const NarrowText nameText(nameEntry != token.attributes.end() ? std::u16string_view(nameEntry->second)
                                                                   : std::u16string_view());
    const std::string_view name = nameText.View();

    UIBaseObject* object = nullptr;
    UILoaderExtension* const extension = FindExtension(tag);
    if (extension != nullptr) {
        object = extension->Create();
    } else {
        auto* unknown = new UIUnknown;
        unknown->SetTypeName(tag);
        object = unknown;
    }
    if (object == nullptr) {
        log.WriteAll("Creation of object having type '", tag, "' failed", "\n");
        if (token.isOpen)
            m_open.push_back({nullptr, std::string(tag), std::string(name)});
        return true;
    }

    object->SetName(name);
    if (recordOrigin)
        object->SetProperty("ObjectLoadedFrom",
                            m_includeStack.empty() ? UIString() : UINarrowToWide(m_includeStack.back()));
    const bool topLevel = m_open.empty();
    if (topLevel)
        created = object;
    else
        object->SetParent(m_open.back().object);
    if (extension == nullptr && m_readingMarkup > 0)
        log.WriteAll(CurrentSource(), ": unknown tag '", tag, "' of '", object->GetAbsolutePath(),
                     "', kept as an unknown object\n");
    SetAttributes(*object, token);

    const bool added = AddToContainer(token, object);
    if (!topLevel && (!added || m_open.back().object == nullptr))
        m_orphans.push_back(object);

    if (token.isOpen) {
        object->Attach(nullptr);
        // Room for the usual nesting at once.
        constexpr size_t kUsualDepth = 16;
        if (m_open.capacity() == 0)
            m_open.reserve(kUsualDepth);
        m_open.push_back({object, std::string(tag), std::string(name), true, object->IsA(UITypeTemplate)});
    } else {
        ReleaseIfOrphan(object);
    }
    return true;
}

bool UILoader::AddToContainer(const UIMarkupToken& token, UIBaseObject* object)
{
    if (m_open.empty())
        return false;
    const OpenElement& container = m_open.back();
    if (container.object == nullptr) {
        UILog::Instance().WriteAll(
            "Warning: Encountered tag '", token.text, "' in container '", container.name,
            "', the container failed to create so the contained object will be ignored.", "\n");
        return true;
    }
    if (!container.object->AddChild(object)) {
        UILog::Instance().WriteAll("Encountered tag in tag '", container.name,
                                   "', tags of that type cannot contain other tags", "\n");
        return false;
    }
    return true;
}

bool UILoader::ReadResource(std::string_view name, std::string& text)
{
    FileSource* source = m_fileSource != nullptr ? m_fileSource : DatabaseManager::Instance();
    const std::string key(name);
    if (!source->ReadWholeFile(InternedName(key.c_str()), text))
        return false;
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return true;
}

UIPage* UILoader::LoadPage(std::string_view name)
{
    UIObjectList tops;
    LoadFromResource(name, tops, false);
    UIPage* page = nullptr;
    UIObjectList others;
    for (UIBaseObject* object : tops) {
        if (page == nullptr && object->IsA(UITypePage))
            page = static_cast<UIPage*>(object);
        else
            others.push_back(object);
    }
    ReleaseUnreferenced(others);
    return page;
}

void UILoader::ReleaseUnreferenced(const UIObjectList& objects)
{
    // Holding each object while the others go keeps one that another of them refers to alive until its own
    // turn; the release then destroys exactly the objects nobody else holds.
    for (UIBaseObject* object : objects)
        object->Attach(nullptr);
    for (UIBaseObject* object : objects)
        object->Detach(nullptr);
}

void UILoader::PopElement()
{
    UIBaseObject* const object = m_open.back().object;
    const bool held = m_open.back().held;
    m_open.pop_back();
    if (held)
        object->ReleaseHold();
    ReleaseIfOrphan(object);
}

void UILoader::CloseOpenElements()
{
    while (!m_open.empty()) {
        UILog::Instance().WriteAll(" :: ", "End of file encountered, container '", m_open.back().name,
                                   "' was not closed", "\n");
        PopElement();
    }
}

void UILoader::ReleaseHolds()
{
    for (OpenElement& element : m_open) {
        if (element.held)
            element.object->ReleaseHold();
        element.held = false;
    }
}

void UILoader::ReleaseIfOrphan(UIBaseObject* object)
{
    const auto it = std::find(m_orphans.begin(), m_orphans.end(), object);
    if (object == nullptr || it == m_orphans.end())
        return;
    m_orphans.erase(it);
    if (object->GetReferenceCount() == 0)
        object->Destroy();
}
