// The bug report's three code lists (bug type, whether it can be repeated, where it happened): between the
// names the bug report pane's choices carry and the codes the report travels with.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

// The code of a name; -1 for a name not in the list ("invalid" is itself the row of -1).
int32_t GetBugTypeCode(InternedName name);
int32_t GetBugRepeatableCode(InternedName name);
int32_t GetBugLocationCode(InternedName name);
// The name of a code; "invalid" for a code not in the list.
InternedName GetBugTypeName(int32_t code);
InternedName GetBugRepeatableName(int32_t code);
InternedName GetBugLocationName(int32_t code);
// Each list is built from its table, names interned, on its first use; later calls do nothing.
void BuildBugTypeList();
void BuildBugRepeatableList();
void BuildBugLocationList();
