// Log capture for tests.
#include "testkit/CapturingLogSink.h"

#include "utils/LogSinkChain.h"

namespace testkit {

// Keeps logged lines in memory: construction makes the object the log sink, each Write appends to
// one vector, and Contains searches the text of the lines kept.
CapturingLogSink::CapturingLogSink() : m_previous(SetLogSink(this)) {}

CapturingLogSink::~CapturingLogSink()
{
    RemoveLogSink(this);
}

void CapturingLogSink::Write(int level, const char* category, const char* source, const char* text)
{
    // Null pointers become empty strings, because building a std::string from null is undefined.
    m_lines.push_back({level, category ? category : "", source ? source : "", text ? text : ""});
}

bool CapturingLogSink::Contains(const std::string& fragment) const
{
    for (const LoggedLine& line : m_lines)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

} // namespace testkit
