// The recording fatal-error handler.
#include "testkit/FatalErrorRecorder.h"

namespace testkit {

namespace {
// Copies fatal-error texts into the living recorder's list; the handler is a static function, so
// this pointer leads it there, and null makes it drop the text.
std::vector<std::string>* g_texts = nullptr;
} // namespace

FatalErrorRecorder::FatalErrorRecorder() : m_previous(SetFatalErrorHandler(&FatalErrorRecorder::Record))
{
    g_texts = &m_texts;
}

FatalErrorRecorder::~FatalErrorRecorder()
{
    SetFatalErrorHandler(m_previous);
    g_texts = nullptr;
}

void FatalErrorRecorder::Record(const char* text)
{
    if (g_texts)
        g_texts->push_back(text);
}

} // namespace testkit
