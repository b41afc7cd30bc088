// The animation name table, the release of animations and the uber animation file's reader and writer.
#include "game_engine/anim/AnimationFactory.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/UberAnim.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/MyMem.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <string>

// Finds, creates and releases animations by name, and builds or reads the uber file that packs
// many of them. GetAnimation fills m_animations on demand, while LoadUberAnimations fills it in
// bulk and moves what it replaces to m_displaced. m_uber is either a writer, owned through that
// pointer alone, or a reader that m_readers also keeps; DropUberFile tells them apart. Building an
// uber file takes BeginUberAnimations, then AddUberAnimation for each name, then
// SaveUberAnimations.
AnimationFactory::~AnimationFactory()
{
    MyMem* memory = MyMem::Get();
    if (!memory)
        return;
    // Animations first: uber animations point into their readers.
    for (auto& [name, animation] : m_animations)
        memory->Delete(animation);
    for (Animation* animation : m_displaced)
        memory->Delete(animation);
    DropUberFile();
    for (UberAnim* reader : m_readers)
        memory->Delete(reader);
}

Animation* AnimationFactory::GetAnimation(InternedName name)
{
    const auto found = m_animations.find(name);
    if (found != m_animations.end())
        return found->second;
    const InternedName fileName((std::string(name.Text()) + ".anm").c_str());
    EngineHost* host = GetEngineHost();
    MyMem* memory = MyMem::Get();
    Animation* animation = nullptr;
    if (host && memory && host->FileExists(fileName.Text()))
        animation = memory->New<Animation>(name);
    // A null is stored as well, even when it came from a missing host or memory manager.
    // ReleaseAnimation does not remove such an entry; LoadUberAnimations can fill it.
    m_animations[name] = animation;
    return animation;
}

void AnimationFactory::Update(int32_t value)
{
    (void)value;
}

Animation* AnimationFactory::CreateAnimation(InternedName name)
{
    MyMem* memory = MyMem::Get();
    Animation* animation = memory ? memory->New<Animation>(name) : nullptr;
    if (animation)
        animation->MarkLoaded();
    return animation;
}

bool AnimationFactory::ReleaseAnimation(Animation* animation)
{
    if (!animation)
        return true;
    // The search goes by pointer and not by name, because a displaced animation shares its name
    // with the one now in the table, and erasing by name would drop the wrong entry. erase returns
    // the next position, so the loop steps forward itself only when nothing was erased.
    for (auto it = m_animations.begin(); it != m_animations.end();)
        it = it->second == animation ? m_animations.erase(it) : std::next(it);
    // Without this the destructor would delete a released animation a second time.
    m_displaced.erase(std::remove(m_displaced.begin(), m_displaced.end(), animation), m_displaced.end());
    if (MyMem* memory = MyMem::Get())
        memory->Delete(animation);
    return true;
}

void AnimationFactory::DropUberFile()
{
    if (m_uber && !m_uber->IsReader())
        if (MyMem* memory = MyMem::Get())
            memory->Delete(m_uber);
    m_uber = nullptr;
}

bool AnimationFactory::BeginUberAnimations(InternedName name)
{
    DropUberFile();
    // Without a memory manager m_uber stays null, and AddUberAnimation and SaveUberAnimations then
    // answer false.
    if (MyMem* memory = MyMem::Get())
        m_uber = memory->New<UberAnim>(name, false, false);
    return true;
}

bool AnimationFactory::AddUberAnimation(InternedName name)
{
    // Appending into a reader would write into the file it maps.
    if (!m_uber || m_uber->IsReader())
        return false;
    MyMem* memory = MyMem::Get();
    Animation* animation = memory->New<Animation>(name);
    if (!animation)
        return false;
    // The animation was just made and is not marked loaded, so Load reads its file and appends it
    // to the writer. On a loaded animation Load returns before it reaches the append.
    animation->Load(m_uber);
    memory->Delete(animation);
    return true;
}

bool AnimationFactory::SaveUberAnimations()
{
    if (!m_uber || m_uber->IsReader())
        return false;
    if (!m_uber->Write())
        LogWrite(LOG_ERROR, "Animation", "SaveUberAnimations", "could not write %s.ubr",
                 m_uber->GetName().Text());
    DropUberFile();
    return true;
}

bool AnimationFactory::LoadUberAnimations(InternedName name, bool mapped)
{
    DropUberFile();
    MyMem* memory = MyMem::Get();
    UberAnim* reader = memory ? memory->New<UberAnim>(name, true, mapped) : nullptr;
    if (!reader)
        return true;
    // The reader is recorded before it is known to be open, so the destructor also deletes one
    // whose file did not open.
    m_readers.push_back(reader);
    m_uber = reader;
    if (!reader->IsOpen())
        return true;
    const int32_t count = reader->GetAnimationCount();
    for (int32_t i = 0; i < count; ++i) {
        Animation* animation = reader->ReadAnimation();
        if (!animation) {
            LogWrite(LOG_ERROR, "Animation", "LoadUberAnimations",
                     "%s.ubr is damaged at animation %d of %d; the animations after it are not loaded",
                     name.Text(), i + 1, count);
            break;
        }
        // A new name gets a null slot here, and a name once looked up in vain already has one; in
        // both cases there is nothing to displace. When the file holds a name twice, the later
        // animation takes the slot and the earlier one moves to m_displaced.
        Animation*& slot = m_animations[animation->GetName()];
        if (slot)
            m_displaced.push_back(slot);
        slot = animation;
    }
    return true;
}
