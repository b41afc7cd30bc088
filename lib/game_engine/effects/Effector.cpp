// Effect definitions: opening, appending code and closing a section.
#include "game_engine/effects/Effector.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectKeyword.h"
#include "utils/LogSink.h"

#include <cstring>

// Holds one effect section's byte code from opening to closing. Open gives it a fresh buffer,
// Append packs instructions into it, and Finish ends and trims the code, picks the pool class and
// measures the op stream with a trial build. Append and Finish do nothing unless the section is
// open, so a closed one must go through Open before it takes code again.
Effector::Effector(InternedName definitionName) : name(definitionName), handle{this, EHT_EFFECTOR}
{
    Open();
}

Effector::~Effector()
{
    FreeCode();
}

void Effector::FreeCode()
{
    if (code)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(code);
    code = nullptr;
    codeCapacity = 0;
    codeLength = 0;
}

void Effector::Open()
{
    FreeCode();
    if (MyMem* memory = MyMem::Get())
        code = reinterpret_cast<uint8_t*>(memory->NewBuffer<MyMemKind::EffectorExecuteBuffer>(kCodeCapacity));
    codeCapacity = code ? kCodeCapacity : 0;
    flags = kNamesUnresolved | kInfinite;
    poolClass = 2;
    buildCursor = 0;
    decal = nullptr;
    open = true;
}

// Without a buffer the capacity is 0, so every append is refused; a full 4096-byte buffer takes at
// most 4095 bytes of instructions.
bool Effector::Append(const void* instruction, int32_t length)
{
    // The last byte of the open buffer is the end marker's, so a section always ends.
    if (!open || length <= 0 || codeLength + length > codeCapacity - 1)
        return false;
    std::memcpy(code + codeLength, instruction, static_cast<size_t>(length));
    codeLength += length;
    return true;
}

// Limits are inclusive: 64 bytes give class 0, 65 give class 1 and 1025 give kUnbuildableClass.
int32_t Effector::SizeClassOf(int32_t length)
{
    for (int32_t sizeClass = 0; sizeClass < kUnbuildableClass; ++sizeClass)
        if (length <= kClassLimits[sizeClass])
            return sizeClass;
    return kUnbuildableClass;
}

void Effector::Finish()
{
    if (!open)
        return;
    if (std::strcmp(name.Text(), "ams_cloak") == 0)
        flags |= kCloak;
    if (code && codeLength < codeCapacity)
        code[codeLength++] = EF_END;
    open = false;

    // The code trimmed to its length.
    MyMem* memory = MyMem::Get();
    uint8_t* trimmed = nullptr;
    if (memory && codeLength > 0) {
        trimmed = reinterpret_cast<uint8_t*>(memory->NewBuffer<MyMemKind::EffectorExecuteBuffer>(codeLength));
        if (trimmed)
            std::memcpy(trimmed, code, static_cast<size_t>(codeLength));
    }
    // If the smaller buffer can't be had, the code stays in the full-size one and keeps its
    // capacity.
    if (trimmed) {
        // FreeCode zeroes codeLength, so the length is saved first.
        const int32_t length = codeLength;
        FreeCode();
        code = trimmed;
        codeLength = codeCapacity = length;
    }

    // Order matters, as later tests override earlier ones: collision with lifespan stays 0, but
    // adding the event-driven flag makes it 2.
    poolClass = 2;
    if (flags & kCollision)
        poolClass = 0;
    if ((flags & kLifespan) && poolClass == 2)
        poolClass = 1;
    if ((flags & kExpiring) && !(flags & kEmitCount))
        poolClass = 2;
    if (flags & kEventDriven)
        poolClass = 2;

    // One trial build into a scratch instance resolves the names and measures the op stream.
    sizeClass = kUnbuildableClass;
    // These values stand if either allocation below fails, leaving the definition unbuildable.
    opLength = 0;
    Effect* scratch = memory ? memory->New<Effect>() : nullptr;
    uint8_t* buffer =
        memory
            ? reinterpret_cast<uint8_t*>(memory->NewBuffer<MyMemKind::EffectExecuteBuffer>(kTrialOpCapacity))
            : nullptr;
    if (scratch && buffer) {
        scratch->SetOpBuffer(buffer, kTrialOpCapacity);
        const int32_t zero[3] = {0, 0, 0};
        // Raised only around Build, which may replay sections and must not reopen this one.
        finishing = true;
        const bool fits =
            scratch->Build(*this, Vector3d{}, zero, nullptr, 0, nullptr, Effect::kNoDecal, nullptr);
        finishing = false;
        opLength = scratch->GetOpLength();
        if (fits)
            sizeClass = SizeClassOf(opLength);
        else
            LogWrite(LOG_ERROR, "EffectFactory", "Finish",
                     "Effect %s needs more than %d bytes of op stream and cannot be created", name.Text(),
                     kTrialOpCapacity);
    }
    if (memory) {
        memory->Delete(scratch);
        memory->Delete(buffer);
    }
}
