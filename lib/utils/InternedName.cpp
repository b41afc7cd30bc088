// Interning through the process-wide name table.
#include "utils/InternedName.h"

#include "utils/NameTable.h"

namespace {
const char kNullName[] = "null";
}

const char* InternedName::Make(const char* text)
{
    if (!text)
        return kNullName;
    return NameTable::Instance().Intern(text);
}
