// Records fatal errors instead of ending the process, while it is alive.
#pragma once

#include "utils/FatalError.h"

#include <string>
#include <vector>

namespace testkit {

// Installs a handler that keeps each fatal-error text and returns; restores the previous handler when
// destroyed. One recorder at a time.
class FatalErrorRecorder {
public:
    FatalErrorRecorder();
    ~FatalErrorRecorder();
    FatalErrorRecorder(const FatalErrorRecorder&) = delete;
    FatalErrorRecorder& operator=(const FatalErrorRecorder&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    static void Record(const char* text);

    FatalErrorHandler m_previous;
    std::vector<std::string> m_texts;
};

} // namespace testkit
