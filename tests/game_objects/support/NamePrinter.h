// Prints interned names by their text in test failure messages.
#pragma once

#include "utils/InternedName.h"

#include <ostream>

inline void PrintTo(InternedName name, std::ostream* out)
{
    *out << '"' << name.Text() << '"';
}
