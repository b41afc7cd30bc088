// The entry's duration and its reference animation names.
#include "game_engine/anim/AnimationPackageEntry.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"

#include <cstdio>

float AnimationPackageEntry::GetDuration() const
{
    AnimationFactory* factory = AnimationFactory::Get();
    Animation* animation = factory ? factory->GetAnimation(animationName) : nullptr;
    if (!animation)
        return 0.0f;
    animation->EnsureLoaded();
    return animation->GetDuration();
}

InternedName AnimationPackageEntry::GetRefAnimationName(int index)
{
    if (index < 0 || index >= kRefAnimationCount)
        return InternedName();
    if (!(m_refBaseName == animationName)) {
        m_refBaseName = animationName;
        for (int k = 0; k < kRefAnimationCount; ++k) {
            char name[300];
            std::snprintf(name, sizeof name, "%s_ref%02d", animationName.Text(), k);
            m_refNames[k] = InternedName(name);
        }
    }
    return m_refNames[index];
}
