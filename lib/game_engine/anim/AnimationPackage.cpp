// Entry lookup and the trigger list of a package.
#include "game_engine/anim/AnimationPackage.h"

// Looks up, stores and lists entries in one ordered map that owns them.
AnimationPackageEntry* AnimationPackage::FindEntry(InternedName key) const
{
    const auto found = entries.find(key);
    return found != entries.end() ? found->second.get() : nullptr;
}

AnimationPackageEntry* AnimationPackage::AddEntry(std::unique_ptr<AnimationPackageEntry> entry)
{
    // operator[] makes an empty slot for a new key; assigning over a filled slot destroys the old
    // entry, and pointers to that one go stale.
    auto& slot = entries[entry->triggerKey];
    slot = std::move(entry);
    return slot.get();
}

int32_t AnimationPackage::GetTriggerList(InternedName* keys, int32_t maximum) const
{
    int32_t count = 0;
    for (auto it = entries.begin(); it != entries.end() && count < maximum; ++it)
        keys[count++] = it->first;
    return count;
}
