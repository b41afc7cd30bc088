// The property names an object's class handles itself, without the dynamic properties the object keeps.
#pragma once

#include "ui/core/UIBaseObject.h"

// Fills names as GetPropertyNames does, but leaves out the object's dynamic properties, so that a name in the
// set is one the class itself knows (also one it stores as a dynamic property by design).
void UIGetClassPropertyNames(const UIBaseObject& object, UIPropertyNameSet& names);
