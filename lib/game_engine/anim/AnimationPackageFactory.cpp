// Package lookup and creation.
#include "game_engine/anim/AnimationPackageFactory.h"

AnimationPackage* AnimationPackageFactory::GetPackage(InternedName name, bool create)
{
    const auto found = m_packages.find(name);
    if (found != m_packages.end())
        return found->second.get();
    if (!create)
        return nullptr;
    auto& slot = m_packages[name];
    slot = std::make_unique<AnimationPackage>(name);
    return slot.get();
}
