// The effect keyword compiler: one ef_ line into the open definition's byte code or settings.
#include "game_engine/core/EngineLog.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectKeyword.h"
#include "game_engine/effects/EffectStream.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/render/LightFactory.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"
#include "utils/RangeValue.h"

#include <algorithm>
#include <string>

namespace {

// A colour in hexadecimal without prefix: digits in either case, most significant first, up to the first
// other character; the last eight digits count.
uint32_t ParseHexColour(const char* text)
{
    // The value starts at zero, so text without a leading hex digit yields 0. "ff8000" gives
    // 0x00FF8000, "0xff" gives 0 because the x ends the scan, and with nine digits the first is
    // shifted out of the 32 bits.
    uint32_t value = 0;
    for (const char* p = text; *p; ++p) {
        const char c = AsciiToLower(*p);
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            break;
        value = value << 4 | digit;
    }
    return value;
}

// "object" 9, "room" 10, "building" 11, in any case; -1 for another word.
int32_t KindWord(const char* text)
{
    // The number returned is written into the instruction as the kind operand. The event cases of
    // Compile take -1 as the sign to drop the whole line.
    if (AsciiEqualsNoCase(text, "object"))
        return 9;
    if (AsciiEqualsNoCase(text, "room"))
        return 10;
    if (AsciiEqualsNoCase(text, "building"))
        return 11;
    return -1;
}

// The point trail's facing mode; 0 for a word it does not know.
int32_t TrailMode(const char* text)
{
    // The index in this table is the value written into the byte code, so the order is part of the
    // code's format: "PlaneXZ" gives 2. New words belong at the end, together with the loop bound.
    static const char* const kModes[] = {"facing", "planexy", "planexz", "planeyz", "planez"};
    for (int32_t mode = 0; mode < 5; ++mode)
        if (AsciiEqualsNoCase(text, kModes[mode]))
            return mode;
    return 0;
}

// A name operand: the interned text, or null for the word "null" where the form allows it.
const char* NameOperand(const char* text, bool nullWord)
{
    // The null pointer itself becomes the operand, which keeps the instruction's length the same
    // with and without a name.
    if (nullWord && AsciiEqualsNoCase(text, "null"))
        return nullptr;
    // The byte code holds the pointer and not the characters, so it has to be the interned text;
    // the argument strings belong to the caller.
    return InternedName(text).Text();
}

RangeValue ParsedRange(const char* text)
{
    RangeValue range;
    range.Parse(text);
    return range;
}

} // namespace

// Turns one keyword line into either a setting or an instruction. Setting cases write to the
// definition and return at once. Code cases check the argument count, write their operands into a
// local buffer and break to the common end, which appends the buffer and only then applies the
// flags. A line rejected on the way leaves the definition as it was.
void EffectFactory::Compile(int id, int argc, const char* const* argv)
{
    Effector* definition = m_open;
    // Without an open definition there is nothing to compile into. The id is checked before it is
    // narrowed to the opcode byte below.
    if (!definition || id < 1 || id >= EF_KEYWORD_LIMIT || argc < 1 || !argv)
        return;
    const int n = argc - 1;          // arguments after the keyword
    const char* const* a = argv + 1; // the arguments

    // The instruction is assembled here first and appended whole, or not at all.
    uint8_t instruction[Effector::kCodeCapacity];
    EffectStreamWriter out(instruction, sizeof(instruction));
    // Each instruction starts with its keyword id in one byte, followed by the operands in the
    // order its case writes them. That order and the operand types are the layout that whatever
    // runs the code relies on, so a change here has to be matched there.
    out.Put(static_cast<uint8_t>(id));
    const auto range = [&](const char* text) { out.Put(ParsedRange(text)); };
    const auto name = [&](const char* text, bool nullWord) { out.Put(NameOperand(text, nullWord)); };
    const auto exactly = [&](int count) { return n == count; };

    // Flag changes are collected here and not made in the cases, because an instruction that does
    // not fit must not leave its flags behind.
    uint32_t setFlags = 0;
    uint32_t clearFlags = 0;
    bool hasCode = true;
    bool soundList = false;
    float lifespan = 0.0f;

    switch (id) {
    // Definition settings only.
    case EF_WORLD_SPACE:
    case EF_WORLD_ONLY:
        if (!exactly(0))
            return;
        // These two keywords are only flags on the definition. They return before the append, so
        // no opcode is stored for them.
        definition->flags |= id == EF_WORLD_SPACE ? Effector::kWorldSpace : Effector::kWorldOnly;
        return;
    case EF_EVERY_OTHER:
        if (!exactly(1))
            return;
        // The parsed range is kept in the definition and evaluated by Create at each creation.
        // Repeating the keyword replaces the earlier range.
        definition->everyOther.Parse(a[0]);
        definition->flags |= Effector::kEveryOther;
        return;
    case EF_EMIT_COUNT:
        if (!exactly(1))
            return;
        definition->emitCount.Parse(a[0]);
        definition->flags |= Effector::kEmitCount;
        return;
    case EF_OFFSET_ORIENTATION:
        if (!exactly(3))
            return;
        for (int i = 0; i < 3; ++i)
            definition->orientationOffsets[i].Parse(a[i]);
        definition->flags |= Effector::kOrientationOffset;
        return;
    case EF_DECAL: {
        if (!exactly(1))
            return;
        DecalFactory* decals = DecalFactory::Get();
        // The package is looked up while compiling. If there is no decal factory or no such
        // package the line is dropped, and a decal set by an earlier line stays.
        DecalPackage* package = decals ? decals->GetPackage(InternedName(a[0])) : nullptr;
        if (!package)
            return;
        definition->decal = package;
        definition->flags |= Effector::kDecal;
        return;
    }
    case EF_FADE_DISTANCE: {
        if (!exactly(2))
            return;
        // Both distances are held to 1..1024 before they are compared. Operands of 2000 and 500
        // give a near value of 1024 and a far value of 500, which is then raised to 1025, so the
        // far distance can end up just above the clamp limit.
        const float nearValue = std::clamp(static_cast<float>(ParseLeadingDouble(a[0])), 1.0f, 1024.0f);
        float farValue = std::clamp(static_cast<float>(ParseLeadingDouble(a[1])), 1.0f, 1024.0f);
        if (farValue < nearValue)
            farValue = nearValue + 1.0f;
        definition->fadeNear = nearValue;
        definition->fadeFar = farValue;
        // Kept squared so that the distance test in PassesPlacementTests can compare squared
        // lengths without a root.
        definition->fadeFarSquared = farValue * farValue;
        definition->flags |= Effector::kFadeDistance;
        return;
    }

    // Opcode only.
    case EF_CENTERED:
    case EF_RANDOM_FRAME:
    case EF_ALWAYS_EMIT:
    case EF_FLICKER:
    case EF_ORIENT_TO_VELOCITY_VECTOR:
    case EF_FADE_HEADON:
    case EF_FADE_SIDE:
    case EF_LAYER:
    case EF_ALIGN_WORLD:
    case EF_COLOR_RAMP_LOOP:
    case EF_COLOR_RAMP_PING_PONG:
    case EF_COLOR_RAMP_FIXUP:
        if (!exactly(0))
            return;
        break;
    case EF_EXPIRE_ANIM_COMPLETE:
    case EF_COLLISION_DEATH:
    case EF_BOUNCE_DEATH:
    case EF_ONE_SHOT:
        if (!exactly(0))
            return;
        // Each of these keywords gives the effect an end, so the definition stops counting as
        // infinite.
        clearFlags = Effector::kInfinite;
        setFlags = Effector::kExpiring;
        break;
    case EF_COLLISION:
        if (!exactly(0))
            return;
        // This flag makes Create hand the collision set to the instances. The collision death
        // keyword above does not set it by itself.
        setFlags = Effector::kCollision;
        break;

    // One range.
    case EF_LIFESPAN: {
        if (!exactly(1))
            return;
        RangeValue value = ParsedRange(a[0]);
        // The range is evaluated once here for the definition's own lifespan, while the range
        // itself goes into the code as the operand.
        lifespan = value.Evaluate();
        out.Put(value);
        clearFlags = Effector::kInfinite;
        setFlags = Effector::kLifespan;
        break;
    }
    case EF_SPIN_UP:
    case EF_SPIN_DOWN:
        if (!exactly(1))
            return;
        range(a[0]);
        setFlags = Effector::kEventDriven;
        break;
    case EF_EXPLICIT_FRAMERATE:
    case EF_SIZE:
    case EF_SIZE_CHANGE:
    case EF_ANGLE:
    case EF_ANGLE_CHANGE:
    case EF_TIMESCALE:
    case EF_FORCE:
    case EF_POINT_WIDTH:
    case EF_POINT_WIDTH_CHANGE:
    case EF_FADEOUTEND:
    case EF_FADE_IN:
    case EF_STARTDELAY:
    case EF_FACCEL:
    case EF_AUDIO_DISTANCE:
    case EF_AUDIO_VOLUME:
    case EF_INITIAL_HEIGHT:
    case EF_HEIGHT_CHANGE:
    case EF_INITIAL_WIDTH:
    case EF_WIDTH_CHANGE:
    case EF_SQUISH:
    case EF_SQUASH:
    case EF_RANDOM_ALPHA:
    case EF_FRICTION:
    case EF_RADIUS:
    case EF_RESTITUTION:
    case EF_POINT_TRAIL_WIDTH_CHANGE:
    case EF_POINT_TRAIL_ROLLV:
    case EF_POINT_TRAIL_ROLLDV:
    case EF_POINT_TRAIL_DECAY_TIME:
    case EF_GRAVITY_WELL:
        if (!exactly(1))
            return;
        range(a[0]);
        break;

    // Three ranges.
    case EF_SPIN:
        // Setting the flag before the count check does no harm: a wrong count returns, and the
        // collected flags are dropped with the line.
        setFlags = Effector::kEventDriven;
        [[fallthrough]];
    case EF_FORCEVECTOR:
    case EF_POINT_PAIR:
    case EF_POINT_PAIR_CHANGE:
    case EF_OFFSET_POS:
    case EF_POINT_PAIR2:
    case EF_POINT_PAIR_CHANGE2:
    case EF_WIND:
    case EF_POINT_PAIR1:
    case EF_POINT_PAIR_CHANGE1:
    case EF_INITIAL_ORIENTATION:
    case EF_ORIENTATION_CHANGE:
    case EF_INITIAL_SCALE:
    case EF_SCALE_CHANGE:
    case EF_LAYER_OFFSET:
    case EF_GRAVITY_WELL_OFFSET:
        if (!exactly(3))
            return;
        for (int i = 0; i < 3; ++i)
            range(a[i]);
        break;
    case EF_GRAVITY:
        // One range is the vertical pull alone.
        if (exactly(1)) {
            // Two default ranges fill the first two places, so both forms store three ranges. A
            // single operand of 800 is written as default, default, 800.
            out.Put(RangeValue());
            out.Put(RangeValue());
            range(a[0]);
        } else if (exactly(3)) {
            for (int i = 0; i < 3; ++i)
                range(a[i]);
        } else {
            return;
        }
        break;

    // Name lists.
    case EF_AUDIO:
    case EF_WAVE_PACKAGE:
        soundList = true;
        [[fallthrough]];
    case EF_MATERIAL:
    case EF_MESH:
    case EF_EFFECT:
    case EF_HIT_EFFECT:
    case EF_EXPIRE_EFFECT: {
        if (n < 1)
            return;
        // The count is stored in one byte, so of 300 names the first 255 are kept. A list that
        // outgrows the instruction buffer still drops the whole line.
        const int count = std::min(n, 255);
        out.Put(static_cast<uint8_t>(count));
        for (int i = 0; i < count; ++i)
            name(a[i], false);
        break;
    }
    case EF_COLOR: {
        if (n < 1)
            return;
        // Four colours are stored whatever the number given. One colour A becomes A A A A, two
        // become A B A B, three become A B C B; arguments after the fourth are ignored.
        const uint32_t first = ParseHexColour(a[0]);
        const uint32_t second = n >= 2 ? ParseHexColour(a[1]) : first;
        const uint32_t third = n >= 3 ? ParseHexColour(a[2]) : first;
        const uint32_t fourth = n >= 4 ? ParseHexColour(a[3]) : second;
        out.Put(first);
        out.Put(second);
        out.Put(third);
        out.Put(fourth);
        break;
    }

    // A name or light with ranges.
    case EF_EMITTER:
    case EF_EMITTER_IMMEDIATE:
        if (!exactly(2))
            return;
        name(a[0], false);
        range(a[1]);
        break;
    case EF_LIGHT:
    case EF_ATTACHED_LIGHT: {
        // The attached form takes the light's name alone. A default range is written in place of
        // the missing one, so both keywords share one operand layout.
        if (!exactly(id == EF_LIGHT ? 2 : 1))
            return;
        LightFactory* lights = LightFactory::Get();
        Light* light = lights ? lights->GetLight(InternedName(a[0]), false) : nullptr;
        // The code stores the light's pointer, so a light that cannot be found while compiling
        // drops the line.
        if (!light)
            return;
        out.Put(light);
        if (id == EF_LIGHT)
            range(a[1]);
        else
            out.Put(RangeValue());
        break;
    }
    case EF_JOLTCAMERA:
        if (!exactly(4))
            return;
        name(a[0], false);
        for (int i = 1; i < 4; ++i)
            range(a[i]);
        break;
    case EF_AUDIO_PRIORITY:
        if (!exactly(1))
            return;
        out.Put(ParseLeadingInt(a[0]));
        break;
    // These eight ids share one form, a hexadecimal colour and then a range.
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
        if (!exactly(2))
            return;
        out.Put(ParseHexColour(a[0]));
        range(a[1]);
        break;
    case EF_POINT_TRAIL: {
        if (n < 3)
            return;
        // Compared unsigned, so a negative count is the largest.
        uint32_t count = static_cast<uint32_t>(ParseLeadingInt(a[0]));
        // A count of 2 becomes 4 and 300 becomes 255. A count of -1 reads as 4294967295 and so
        // also becomes 255, not 4.
        count = std::clamp<uint32_t>(count, 4, 255);
        out.Put(static_cast<int32_t>(count));
        range(a[1]);
        range(a[2]);
        // The mode word is read only when there are exactly four arguments; with three, or with
        // more than four, mode 0 is stored.
        out.Put(n == 4 ? TrailMode(a[3]) : int32_t{0});
        break;
    }

    // Events.
    case EF_EFFECT_ON:
    case EF_EFFECT_OFF:
    case EF_TOGGLE_EFFECT:
    case EF_CHANGE_LIGHT:
    case EF_TRIGGER_ANIMATION:
    case EF_STOP_ANIMATION: {
        if (!exactly(4))
            return;
        // The kind is settled before any operand is written, so an unknown word drops the line.
        const int32_t kind = KindWord(a[3]);
        if (kind < 0)
            return;
        name(a[0], false);
        range(a[1]);
        range(a[2]);
        out.Put(kind);
        setFlags = Effector::kEventDriven;
        break;
    }
    case EF_SET_SWAP_PACKAGE: {
        if (!exactly(4))
            return;
        const int32_t kind = KindWord(a[3]);
        if (kind < 0)
            return;
        name(a[0], false);
        range(a[1]);
        // The word "null" is accepted here and stored as a null pointer, unlike the first name,
        // where it would be interned as an ordinary name.
        name(a[2], true);
        out.Put(kind);
        setFlags = Effector::kEventDriven;
        break;
    }
    case EF_REMOVE_SWAP_PACKAGE: {
        if (!exactly(3))
            return;
        const int32_t kind = KindWord(a[2]);
        if (kind < 0)
            return;
        name(a[1], true);
        range(a[0]);
        name(a[1], true);
        out.Put(kind);
        setFlags = Effector::kEventDriven;
        break;
    }
    default:
        // An id within the range but without a case compiles to nothing.
        hasCode = false;
        break;
    }

    // This is the single point where code enters the definition. The writer's failure is checked
    // first, so a truncated instruction is not appended.
    if (!hasCode || out.Failed() || !definition->Append(instruction, out.Length()))
        return;
    // Bits are cleared before others are set, so a flag named in both masks would end up set.
    definition->flags = (definition->flags & ~clearFlags) | setFlags;
    if (id == EF_LIFESPAN)
        definition->lifespan = lifespan;

    // A definition that plays a sound is never emitted several times at once.
    if (soundList && (definition->flags & Effector::kEmitCount)) {
        // Create looks at the flag and not at the stored range, so clearing the bit is enough to
        // bring the definition back to one instance per creation.
        std::string text;
        definition->emitCount.Format(text);
        EngineLogPrintf(GetEngineLog(), "Warning!!! EFFECT: %s has an EmitCount of %s!!\n",
                        definition->name.Text(), text.c_str());
        definition->flags &= ~Effector::kEmitCount;
    }
}
