// The UI library's diagnostics file "ui.log": what the loader, templates and data binding report.
#pragma once

#include "ui/core/UIString.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

class UIBaseObject;

// Writers append exactly what they are given, without separators; callers end their lines themselves.
// The file is opened (and an earlier one replaced) on the first write, and stays open for the life of the
// process; when it cannot be opened, writes are dropped.
class UILog {
public:
    // Receives every write instead of the file while installed.
    using Writer = std::function<void(std::string_view)>;

    static constexpr const char* kFileName = "ui.log";

    static UILog& Instance();

    UILog(const UILog&) = delete;
    UILog& operator=(const UILog&) = delete;

    UILog& Write(std::string_view text);
    // Narrowed unit by unit (the low byte of each).
    UILog& Write(const UIString& text);
    UILog& Write(char c);
    // As "%d".
    UILog& Write(int value);

    template <typename... Parts> UILog& WriteAll(const Parts&... parts)
    {
        (Write(parts), ...);
        return *this;
    }

    // Installs a writer in place of the file (tests); an empty one restores the file. Returns the previous.
    Writer SetWriter(Writer writer);

private:
    UILog() = default;
    ~UILog();

    Writer m_writer;
    std::FILE* m_file = nullptr;
    bool m_openFailed = false;
};

// Writes "Error: '<object's path from its root>':<message>" and a line break; with an item, then a dump of
// every property the item lists, one "\t<name> = <value>" line each.
void UIReportError(const UIBaseObject* object, std::string_view message, const UIBaseObject* item);
