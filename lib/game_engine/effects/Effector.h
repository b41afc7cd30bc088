// An effect definition: the compiled byte code of one ef_begin ... ef_end section and its definition-wide
// settings.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"
#include "utils/RangeValue.h"

#include <cstdint>

class DecalPackage;

// Byte code: instructions of one opcode byte (the keyword id) and operands packed without padding, ended by
// EF_END. Operand forms: a range is a whole RangeValue (36 bytes); a name, light or definition is a
// pointer-sized slot holding an interned name's text before resolution and the object it names after; an
// integer or colour is 4 bytes; a list is a count byte and that many pointer slots.
//
// One definition exists per section name and lives as long as the factory; a second ef_begin of its name
// compiles it again in place, keeping its handle.
class Effector {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effector;
    // The code buffer of an open section; the last byte is kept for the end marker.
    static constexpr int32_t kCodeCapacity = 4096;
    // The scratch op buffer of the trial build.
    static constexpr int32_t kTrialOpCapacity = 2048;
    // Op-stream bytes held by each size class; a longer stream is class kUnbuildableClass.
    static constexpr int32_t kClassLimits[5] = {64, 128, 256, 512, 1024};
    static constexpr int32_t kUnbuildableClass = 5;

    enum Flags : uint32_t {
        kNamesUnresolved = 0x1,
        kWorldSpace = 0x2,
        kWorldOnly = 0x4,
        kInfinite = 0x8,
        kEmitCount = 0x10,
        kCollision = 0x20,
        kEveryOther = 0x40,
        kDecal = 0x80,
        kLifespan = 0x100,
        kExpiring = 0x200,
        kEventDriven = 0x400,
        kOrientationOffset = 0x800,
        kFadeDistance = 0x1000,
        kCloak = 0x2000,
    };

    explicit Effector(InternedName definitionName);
    ~Effector();
    Effector(const Effector&) = delete;
    Effector& operator=(const Effector&) = delete;

    // Starts the section again: flags 9, pool class 2, an empty open code buffer, no decal, no build
    // cursor. The ranges, fade distances and lifespan keep their values but apply only once a line sets
    // their flag again.
    void Open();
    // ef_end: the cloak flag for "ams_cloak", the end marker, the code trimmed to its length, the pool class,
    // and one trial build that resolves the names of the code and measures the op stream for the size
    // class.
    void Finish();

    // Appends an instruction when it fits before the end marker's byte; false (nothing written) otherwise,
    // and always false once the section is closed.
    bool Append(const void* instruction, int32_t length);

    bool IsInfinite() const { return (flags & kInfinite) != 0; }
    // Between ef_begin and ef_end: the code has no end marker yet and no instance may be built.
    bool IsOpen() const { return open; }
    EngineHandle* GetHandle() { return &handle; }
    // The size class an op stream of that many bytes needs.
    static int32_t SizeClassOf(int32_t opLength);

    InternedName name;
    uint32_t flags = kNamesUnresolved | kInfinite;
    int32_t buildCursor = 0; // offset into the code while an instance is being built
    int32_t codeLength = 0;
    int32_t opLength = 0;
    int32_t sizeClass = 0;
    uint8_t* code = nullptr;
    int32_t codeCapacity = 0; // kCodeCapacity while open, the code length once closed
    Vector3d positionOverride;
    RangeValue orientationOffsets[3];
    RangeValue emitCount;
    RangeValue everyOther;
    DecalPackage* decal = nullptr;
    int32_t redefinitionCount = 0;
    float fadeNear = 0.0f;
    float fadeFar = 0.0f;
    float fadeFarSquared = 0.0f;
    float lifespan = 0.0f;
    int32_t poolClass = 2;
    EngineHandle handle;
    // Set while the trial build runs, so that a section replayed meanwhile cannot reopen this one.
    bool finishing = false;
    bool open = true;

private:
    void FreeCode();
};
