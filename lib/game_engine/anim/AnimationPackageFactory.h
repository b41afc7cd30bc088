// The animation packages: named sets of animations a mesh sequence plays.
#pragma once

#include "game_engine/anim/AnimationPackage.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

// Made once when the engine's resources start; it holds no packages until packages are loaded or asked to be
// created. Packages live as long as the factory.
class AnimationPackageFactory : public EngineSingleton<AnimationPackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Animationpackagefactory;

    virtual ~AnimationPackageFactory() = default;

    // The package of that name; when there is none, an empty one stored under the name if create is set,
    // else null.
    virtual AnimationPackage* GetPackage(InternedName name, bool create);

protected:
    std::map<InternedName, std::unique_ptr<AnimationPackage>> m_packages;
};
