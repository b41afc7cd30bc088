// The "ui.log" writer and the error report for objects and data items.
#include "ui/core/UILog.h"

#include "ui/core/UIBaseObject.h"

#include <string>

// Sends text either to an installed writer or to a file opened on first use. Each other Write
// overload converts its argument and ends in the string_view one, which picks the destination.
// UIReportError builds an error line and an optional property dump on top of it.
UILog& UILog::Instance()
{
    static UILog log;
    return log;
}

UILog::~UILog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

UILog& UILog::Write(std::string_view text)
{
    if (text.empty())
        return *this;
    if (m_writer) {
        m_writer(text);
        return *this;
    }
    if (m_file == nullptr && !m_openFailed) {
        m_file = std::fopen(kFileName, "w");
        // A failed open is remembered, so later writes give up at once instead of trying fopen
        // again each time.
        m_openFailed = m_file == nullptr;
    }
    if (m_file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), m_file);
        std::fflush(m_file);
    }
    return *this;
}

UILog& UILog::Write(const UIString& text)
{
    return Write(std::string_view(UIWideToNarrow(text)));
}

UILog& UILog::Write(char c)
{
    return Write(std::string_view(&c, 1));
}

UILog& UILog::Write(int value)
{
    return Write(std::string_view(std::to_string(value)));
}

UILog::Writer UILog::SetWriter(Writer writer)
{
    Writer previous = std::move(m_writer);
    m_writer = std::move(writer);
    return previous;
}

void UIReportError(const UIBaseObject* object, std::string_view message, const UIBaseObject* item)
{
    UILog& log = UILog::Instance();
    log.WriteAll("Error: '", object != nullptr ? object->GetAbsolutePath() : std::string(), "':", message,
                 "\n");
    if (item == nullptr)
        return;
    log.Write("Debug dump of the item:\n");
    UIPropertyNameSet names;
    item->GetPropertyNames(names);
    for (const std::string& name : names) {
        // Declared inside the loop so a property that GetProperty leaves unset prints as empty,
        // not with the previous property's value.
        UIString value;
        item->GetProperty(name, value);
        log.WriteAll("\t", name, " = ", value, "\n");
    }
}
