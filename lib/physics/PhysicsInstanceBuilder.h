// Builds physics instances from templates for the factory's CreatePhysics.
#pragma once

#include "utils/InternedName.h"

#include <memory>
#include <string>
#include <vector>

struct EngineHandle;
class Physics;
class PhysicsFactory_C;
class PhysicsModelTemplate;

// The instance class provides one; the factory has checked the model limit and the template and counted the
// instance in its type record before it asks. A null result means no instance was made.
class PhysicsInstanceBuilder {
public:
    virtual ~PhysicsInstanceBuilder() = default;

    virtual std::unique_ptr<Physics> Build(PhysicsFactory_C& factory, EngineHandle* mesh,
                                           const PhysicsModelTemplate& modelTemplate,
                                           InternedName templateName,
                                           const std::vector<std::string>& partNames) = 0;
};
