// The localised texts of the error codes with which the server refuses a terminal transaction.
#pragma once

#include "ui/core/UIString.h"

#include <cstdint>

// One table for the whole run, read from the string table the first time an instance is made and never
// changed afterwards. Codes 1 to 23 have texts, except 18.
class TerminalErrorTexts {
public:
    // Builds the shared table unless it is built already.
    TerminalErrorTexts();

    // Replaces the text with the code's and answers true; answers false and leaves the text alone for a code
    // without one.
    bool Lookup(int32_t code, UIString& text) const;
};
