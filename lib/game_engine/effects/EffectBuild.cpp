// The instance build: an effect definition's byte code into one instance's op stream.
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectCollisionSet.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectKeyword.h"
#include "game_engine/effects/EffectRound.h"
#include "game_engine/effects/EffectStream.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"
#include "utils/RandomFloat01.h"
#include "utils/RangeValue.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns a definition's byte code into one instance's op stream, with each range drawn to a plain
// number on the way. Effect::Build lays the decal, resets and places the instance, registers it
// for collision, then lets OpStreamBuilder walk the code; some instructions become op words and
// operands, others only set fields or flags of the instance. The walk also changes the shared
// definition: advanced range states are written back, and on the first walk names are overwritten
// by the objects found for them. Build therefore marks the definition as finishing during the walk
// and clears kNamesUnresolved after it.
constexpr float kDegreesToAngle = 16384.0f / 360.0f;
// The scale above makes a full turn 16384 units, so 90 degrees become 4096; this one makes 180
// degrees about 3.1416.
constexpr float kDegreesToRadians = 0.017453292f;

// Reads the definition's code and writes the op stream, one instruction at a time.
class OpStreamBuilder {
public:
    // The writer is told of one word less than the buffer has, so the end marker fits even after a
    // full stream: with a capacity of 256 bytes, instructions may fill 252.
    OpStreamBuilder(Effector& definition, Effect& instance, uint8_t* ops, int32_t capacity)
        : m_definition(definition), m_instance(instance), m_in(definition.code, definition.codeLength),
          m_out(ops, capacity - static_cast<int32_t>(sizeof(uint32_t))), m_ops(ops), m_capacity(capacity)
    {
    }

    // Writes every instruction up to the end marker, then the end marker. False when the stream was cut
    // short because the op buffer is full.
    bool Run(const Vector3d& position, uint32_t options);
    // Zero until Run has finished; afterwards it counts the end marker too, when one was written.
    int32_t Length() const { return m_length; }

private:
    // One value drawn from the range at the read position, which keeps its advanced state in the code.
    float Draw()
    {
        // The address is taken before Get moves the read position on, because the range goes back
        // to the same bytes after the draw.
        uint8_t* at = m_in.Here();
        RangeValue range = m_in.Get<RangeValue>();
        // A failed read gives 0 and leaves the code as it was; Run then drops the instruction, so
        // the 0 never reaches a finished stream.
        if (m_in.Failed())
            return 0.0f;
        const float value = range.Evaluate();
        std::memcpy(at, &range, sizeof(range));
        return value;
    }
    // Steps over a range without drawing, so its state does not advance. An instruction that is
    // dropped still has to consume its operands, or the next opcode would be read from the middle
    // of them.
    void SkipRange() { m_in.Skip(static_cast<int32_t>(sizeof(RangeValue))); }
    void Word(uint32_t word) { m_out.Put(word); }
    void Value(float value) { m_out.Put(value); }
    void Values(int count, float scale)
    {
        for (int i = 0; i < count; ++i)
            Value(Draw() * scale);
    }
    template <class T> void Pointer(T* pointer) { m_out.Put(pointer); }
    // A list: resolved in place on the first build, then one entry picked.
    void* PickFromList(uint8_t opcode, const Vector3d& position);
    void* Resolve(uint8_t opcode, const char* name, const Vector3d& position);

    Effector& m_definition;
    Effect& m_instance;
    EffectStreamReader m_in;
    EffectStreamWriter m_out;
    uint8_t* m_ops;
    int32_t m_capacity;
    int32_t m_length = 0;

    // The colour ramp group being written.
    float m_groupTotal = 0.0f;
    // Kept because the closing step of a looping ramp lasts as long as the step before it.
    float m_lastDuration = 0.0f;
    bool m_looping = false;
    int32_t m_openGroup = -1; // offset of the group's total in the op stream
    // The colour a looping ramp returns to: the last one picked by EF_COLOR, or all bits set when
    // none came since the last fixup.
    uint32_t m_groupColour = 0xFFFFFFFF;
};

// The opcode alone decides what kind of object the name stands for. A null name, or a factory that
// does not exist, gives null. Looking up an effect can replay and compile its section before this
// call returns.
void* OpStreamBuilder::Resolve(uint8_t opcode, const char* name, const Vector3d& position)
{
    if (!name)
        return nullptr;
    switch (opcode) {
    case EF_MATERIAL: {
        MaterialFactory* materials = MaterialFactory::Get();
        return materials ? static_cast<void*>(materials->GetMaterial(InternedName(name))) : nullptr;
    }
    case EF_MESH: {
        MeshFactory* meshes = MeshFactory::Get();
        bool loaded = false;
        return meshes ? static_cast<void*>(meshes->GetMeshSystem(InternedName(name), loaded)) : nullptr;
    }
    case EF_EFFECT:
    case EF_HIT_EFFECT:
    case EF_EXPIRE_EFFECT: {
        EffectFactory* effects = EffectFactory::Get();
        // Only finite effects are accepted, so the name of an infinite one resolves to null.
        // FindEffector does not look at the position in this mode.
        return effects ? static_cast<void*>(
                             effects->FindEffector(InternedName(name), EffectFactory::kFiniteOnly, &position))
                       : nullptr;
    }
    default: // sound and wave package names stay names
        return const_cast<char*>(name);
    }
}

// The operand is a count byte followed by that many pointer-sized entries. They hold name pointers
// until the first build replaces them with objects in the same bytes; later builds only pick.
void* OpStreamBuilder::PickFromList(uint8_t opcode, const Vector3d& position)
{
    const int count = m_in.Get<uint8_t>();
    uint8_t* entries = m_in.Here();
    // The entries are stepped over before they are used, so a list that runs past the code is
    // neither resolved nor picked from. An empty list gives null.
    if (!m_in.Skip(count * static_cast<int32_t>(sizeof(void*))) || count == 0)
        return nullptr;
    if (m_definition.flags & Effector::kNamesUnresolved)
        for (int i = 0; i < count; ++i) {
            const char* name;
            // Entries follow a single count byte and may lie unaligned, hence the copies through
            // memcpy instead of a pointer cast.
            std::memcpy(&name, entries + i * sizeof(void*), sizeof(void*));
            void* object = Resolve(opcode, name, position);
            std::memcpy(entries + i * sizeof(void*), &object, sizeof(void*));
        }
    int index = 0;
    // A single entry takes no random number, so the factory's build sequence moves on only for a
    // real choice. With three entries and a random number of 7 the index is 1.
    if (count > 1) {
        EffectFactory* effects = EffectFactory::Get();
        index = effects ? effects->NextBuildRandom() % count : 0;
    }
    void* picked;
    std::memcpy(&picked, entries + index * sizeof(void*), sizeof(void*));
    return picked;
}

// Reads and writes run at their own pace: an opcode is one byte in the code and a full word in the
// op stream, and some instructions write nothing. Each case must consume exactly the operands its
// opcode has, also when it drops the instruction.
bool OpStreamBuilder::Run(const Vector3d& position, uint32_t options)
{
    Effect& instance = m_instance;
    bool stoppedByOpcode = false;
    int32_t instructionStart = 0;
    while (!m_in.AtEnd() && !m_out.Failed() && !m_in.Failed()) {
        // Remembered so that a failure inside this instruction can cut the stream back to its
        // start.
        instructionStart = m_out.Length();
        // Holds the offset of the instruction being built while the walk runs; it is set back to 0
        // at the end.
        m_definition.buildCursor = m_in.Position();
        const uint8_t opcode = m_in.Get<uint8_t>();
        // The marker is not copied here. One is written after the loop, which also covers code
        // that stops without a marker and streams that were cut short.
        if (opcode == EF_END)
            break;
        switch (opcode) {
        case EF_CENTERED:
        case EF_RANDOM_FRAME:
        case EF_FLICKER:
        case EF_ORIENT_TO_VELOCITY_VECTOR:
        case EF_FADE_HEADON:
        case EF_FADE_SIDE:
        case EF_LAYER:
        case EF_ALIGN_WORLD:
            Word(opcode);
            break;

        case EF_FADEOUTEND:
            // An infinite definition gets no such instruction, but its range must still be passed
            // over. A finite one is handled like the other single values below.
            if (m_definition.IsInfinite()) {
                SkipRange();
                break;
            }
            [[fallthrough]];
        case EF_EXPLICIT_FRAMERATE:
        case EF_SIZE:
        case EF_SIZE_CHANGE:
        case EF_POINT_WIDTH:
        case EF_POINT_WIDTH_CHANGE:
        case EF_FADE_IN:
        case EF_FACCEL:
        case EF_INITIAL_HEIGHT:
        case EF_HEIGHT_CHANGE:
        case EF_INITIAL_WIDTH:
        case EF_WIDTH_CHANGE:
        case EF_SQUISH:
        case EF_SQUASH:
        case EF_POINT_TRAIL_WIDTH_CHANGE:
        case EF_POINT_TRAIL_ROLLV:
        case EF_POINT_TRAIL_ROLLDV:
        case EF_GRAVITY_WELL:
            Word(opcode);
            Values(1, 1.0f);
            break;
        case EF_ANGLE:
        case EF_ANGLE_CHANGE:
            Word(opcode);
            // Drawn in degrees and stored in angle units: 90 becomes 4096.
            Values(1, kDegreesToAngle);
            break;
        case EF_SPIN_UP:
        case EF_SPIN_DOWN:
            Word(opcode);
            // The reciprocal is stored: a draw of 4 becomes 0.25.
            Value(1.0f / Draw());
            break;
        case EF_RANDOM_ALPHA: {
            Word(opcode);
            // The clamp keeps the rounded value within one byte, so the shift puts it into the top
            // byte without losing bits: 128 gives 0x80000000, and 300 is first cut to 255 and
            // gives 0xFF000000.
            const float value = std::clamp(Draw(), 0.0f, 255.0f);
            Word(static_cast<uint32_t>(EffectRoundToInt(value)) << 24);
            break;
        }

        case EF_FORCEVECTOR:
        case EF_POINT_PAIR_CHANGE:
        case EF_GRAVITY:
        case EF_OFFSET_POS:
        case EF_POINT_PAIR2:
        case EF_POINT_PAIR_CHANGE2:
        case EF_WIND:
        case EF_POINT_PAIR_CHANGE1:
        case EF_INITIAL_SCALE:
        case EF_SCALE_CHANGE:
        case EF_LAYER_OFFSET:
        case EF_GRAVITY_WELL_OFFSET:
            Word(opcode);
            Values(3, 1.0f);
            break;
        case EF_SPIN:
            Word(opcode);
            Values(3, kDegreesToAngle);
            break;
        case EF_INITIAL_ORIENTATION:
        case EF_ORIENTATION_CHANGE:
            Word(opcode);
            Values(3, kDegreesToRadians);
            break;
        case EF_POINT_PAIR:
        case EF_POINT_PAIR1:
            Word(opcode);
            // The override replaces the drawn point. The three ranges are skipped, not drawn, so
            // the definition's sequence stays where it was for the next build without the option.
            if (options & Effect::kUseOverride) {
                for (int i = 0; i < 3; ++i)
                    SkipRange();
                Value(m_definition.positionOverride.x);
                Value(m_definition.positionOverride.y);
                Value(m_definition.positionOverride.z);
            } else {
                Values(3, 1.0f);
            }
            break;

        case EF_MATERIAL:
        case EF_MESH:
        case EF_EFFECT:
        case EF_HIT_EFFECT:
        case EF_EXPIRE_EFFECT:
        case EF_AUDIO:
        case EF_WAVE_PACKAGE: {
            // The pick is written even when it is null, unlike the emitters and lights below,
            // which are left out without an object.
            void* picked = PickFromList(opcode, position);
            Word(opcode);
            Pointer(picked);
            break;
        }
        case EF_COLOR: {
            uint32_t colours[4];
            for (uint32_t& colour : colours)
                colour = m_in.Get<uint32_t>();
            // All four colours were read first, so the read position is right whichever is taken.
            // The choice is remembered as the colour a looping ramp returns to.
            m_groupColour = colours[platform::Rand() % 4];
            Word(opcode);
            Word(m_groupColour);
            break;
        }
        case EF_EMITTER:
        case EF_EMITTER_IMMEDIATE: {
            // The slot's address is kept because the first build puts the child definition where
            // the name pointer was; later builds read the child directly.
            uint8_t* slot = m_in.Here();
            const char* name = m_in.Get<const char*>();
            void* child = reinterpret_cast<void*>(const_cast<char*>(name));
            if (m_definition.flags & Effector::kNamesUnresolved) {
                EffectFactory* effects = EffectFactory::Get();
                child = name && effects
                            ? effects->FindEffector(InternedName(name), EffectFactory::kFiniteOnly, nullptr)
                            : nullptr;
                if (slot)
                    std::memcpy(slot, &child, sizeof(child));
            }
            // Without a child the instruction is left out, and its range is passed over to reach
            // the next opcode.
            if (!child) {
                SkipRange();
                break;
            }
            // The range is copied after the draw, so the stream carries it with its state already
            // advanced; a later draw from that copy continues after the first value instead of
            // repeating it.
            uint8_t* rangeAt = m_in.Here();
            const float first = Draw();
            RangeValue copy;
            if (rangeAt)
                std::memcpy(&copy, rangeAt, sizeof(copy));
            Word(opcode);
            Pointer(child);
            m_out.Put(copy);
            Value(first);
            break;
        }
        case EF_LIGHT:
        case EF_ATTACHED_LIGHT: {
            void* light = m_in.Get<void*>();
            // A light instruction without a light is dropped together with its range.
            if (!light) {
                SkipRange();
                break;
            }
            Word(opcode);
            Pointer(light);
            Value(Draw());
            break;
        }
        // One colour step of a ramp: a fixed colour and a drawn duration. The durations are summed
        // here because the group's header, already written, needs their total.
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48: {
            const uint32_t colour = m_in.Get<uint32_t>();
            const float duration = Draw();
            m_groupTotal += duration;
            m_lastDuration = duration;
            Word(opcode);
            Word(colour);
            Value(duration);
            break;
        }
        case EF_COLOR_RAMP_LOOP:
        case EF_COLOR_RAMP_PING_PONG:
            Word(opcode);
            // The offset is taken after the opcode word, so it points at the zero written next.
            // That zero holds the place of the total, which is known only when the fixup has seen
            // all steps.
            m_openGroup = m_out.Length();
            Value(0.0f);
            m_looping = opcode == EF_COLOR_RAMP_LOOP;
            break;
        case EF_COLOR_RAMP_FIXUP:
            // With no group open nothing is patched, but the ramp state is still reset and the
            // opcode written. Steps of 0.5 and 0.25 give a ping-pong total of 0.75; a loop adds a
            // return step of 0.25 and gets 1.0.
            if (m_openGroup >= 0) {
                if (m_looping) {
                    // A last step back to the start colour closes the loop.
                    m_groupTotal += m_lastDuration;
                    Word(EF_RAMP_RETURN);
                    Word(m_groupColour);
                    Value(m_lastDuration);
                }
                m_out.PutAt(m_openGroup, m_groupTotal);
            }
            // Cleared for the next group, which would otherwise start with this one's durations
            // and return colour.
            m_groupTotal = 0.0f;
            m_lastDuration = 0.0f;
            m_looping = false;
            m_openGroup = -1;
            m_groupColour = 0xFFFFFFFF;
            Word(opcode);
            break;
        case EF_JOLTCAMERA:
            Word(opcode);
            // The pointer is passed on as it stands in the code; names are not resolved for this
            // opcode.
            Pointer(m_in.Get<void*>());
            Values(3, 1.0f);
            break;
        case EF_POINT_TRAIL: {
            // The operands are read into locals in the order they have in the code, since each
            // read moves the position. The segment value is kept at 0.03 or more, so a draw of
            // 0.01 becomes 0.03.
            const int32_t count = m_in.Get<int32_t>();
            const float segment = std::max(Draw(), 0.03f);
            const float second = Draw();
            const int32_t mode = m_in.Get<int32_t>();
            Word(opcode);
            m_out.Put(count);
            Value(segment);
            Value(second);
            m_out.Put(mode);
            instance.flags |= Effect::kHasPointTrail;
            break;
        }
        case EF_EFFECT_ON:
        case EF_EFFECT_OFF:
        case EF_TOGGLE_EFFECT:
        case EF_CHANGE_LIGHT:
        case EF_TRIGGER_ANIMATION:
        case EF_STOP_ANIMATION: {
            // The first operand goes through unresolved, followed by two draws and an integer, in
            // the same order as in the code.
            void* name = m_in.Get<void*>();
            const float first = Draw();
            const float second = Draw();
            const int32_t kind = m_in.Get<int32_t>();
            Word(opcode);
            Pointer(name);
            Value(first);
            Value(second);
            m_out.Put(kind);
            break;
        }
        case EF_SET_SWAP_PACKAGE:
        case EF_REMOVE_SWAP_PACKAGE: {
            void* name = m_in.Get<void*>();
            const float value = Draw();
            // The second pointer lies behind the range in the code, so it can be read only after
            // the draw.
            void* secondName = m_in.Get<void*>();
            const int32_t kind = m_in.Get<int32_t>();
            Word(opcode);
            Pointer(name);
            Value(value);
            Pointer(secondName);
            m_out.Put(kind);
            break;
        }

        // Instance fields.
        case EF_LIFESPAN:
            // From here on the cases write no op words; they set the instance directly. Build has
            // reset the instance before the walk, so these values stay, and when an opcode occurs
            // twice the later one wins.
            instance.lifespan = Draw();
            break;
        case EF_TIMESCALE:
            instance.timeScale = Draw();
            break;
        case EF_FORCE:
            instance.force = Draw();
            break;
        case EF_STARTDELAY:
            instance.startDelay = Draw();
            // Set even when the drawn delay is 0.
            instance.flags |= Effect::kStartDelayPending;
            break;
        case EF_AUDIO_DISTANCE:
            instance.audioDistance = Draw();
            break;
        case EF_AUDIO_VOLUME:
            instance.audioVolume = EffectRoundToInt(Draw());
            break;
        case EF_AUDIO_PRIORITY:
            instance.audioPriority = m_in.Get<int32_t>();
            break;
        case EF_FRICTION:
            instance.friction = Draw();
            break;
        case EF_RADIUS:
            instance.radius = Draw();
            break;
        case EF_RESTITUTION:
            instance.restitution = Draw();
            break;
        case EF_POINT_TRAIL_DECAY_TIME:
            // Kept between 0.01 and 10: a draw of 0 becomes 0.01, one of 25 becomes 10.
            instance.trailDecayTime = std::clamp(Draw(), 0.01f, 10.0f);
            break;

        // Instance flags.
        case EF_EXPIRE_ANIM_COMPLETE:
            // The infinite flag is taken from this instance only. The definition's own IsInfinite,
            // which decides on EF_FADEOUTEND above, is not affected.
            instance.flags = (instance.flags & ~Effect::kInfinite) | Effect::kExpireOnAnimation;
            break;
        case EF_COLLISION:
            instance.flags |= Effect::kCollision;
            break;
        case EF_COLLISION_DEATH:
            instance.flags |= Effect::kDieOnContact;
            break;
        case EF_BOUNCE_DEATH:
            instance.flags |= Effect::kDieAtRest;
            break;
        case EF_ALWAYS_EMIT:
            instance.flags |= Effect::kAlwaysEmit;
            break;
        case EF_ONE_SHOT:
            instance.flags = (instance.flags & ~Effect::kInfinite) | Effect::kOneShot;
            break;

        default:
            // Compiled code never holds this opcode: its operands cannot be told apart, so the walk stops.
            LogWrite(LOG_ERROR, "Effect", "Build", "Bad Effect OPCODE %d in %s at byte %d", opcode,
                     m_definition.name.Text(), m_in.Position() - 1);
            // A break in here leaves only the switch, so the flag carries the stop out to the
            // loop. What was written before the bad opcode is kept.
            stoppedByOpcode = true;
            break;
        }
        if (stoppedByOpcode)
            break;
    }

    // An instruction that did not fit, or whose operands ran past the code, is left out whole.
    const bool cutShort = m_out.Failed() || m_in.Failed();
    // If an instruction that began at byte 40 fails after 12 bytes, the length goes back to 40 and
    // the end marker overwrites its opcode.
    m_length = cutShort ? instructionStart : m_out.Length();
    if (m_in.Failed() && !m_out.Failed())
        LogWrite(LOG_ERROR, "Effect", "Build", "The code of %s ends inside an instruction",
                 m_definition.name.Text());
    // The word held back in the constructor makes room for this marker. Without an op buffer
    // nothing is written.
    if (m_ops && m_length + static_cast<int32_t>(sizeof(uint32_t)) <= m_capacity) {
        const uint32_t end = EF_END;
        std::memcpy(m_ops + m_length, &end, sizeof(end));
        m_length += static_cast<int32_t>(sizeof(end));
    }
    m_definition.buildCursor = 0;
    // Only a full op buffer counts as failure; code that ends early or holds a bad opcode is
    // logged and still gives true.
    return !m_out.Failed();
}

} // namespace

// Returns false when the op stream did not fit or the instance has no op buffer. The decal, the
// placement and the registration have been done by then and are not undone.
bool Effect::Build(Effector& source, const Vector3d& position, const int32_t givenAngles[3],
                   MeshSequence* newParent, int32_t bone, RaytraceTask* surface, uint32_t options,
                   EffectCollisionSet* set)
{
    // The offsets are added to a copy, so the caller's angles stay as given while decal and
    // instance share the same turned ones.
    int32_t placed[3] = {givenAngles[0], givenAngles[1], givenAngles[2]};
    if (source.flags & Effector::kOrientationOffset)
        for (int i = 0; i < 3; ++i)
            placed[i] += EffectRoundToInt(source.orientationOffsets[i].Evaluate());

    if ((source.flags & Effector::kDecal) && source.decal && !(options & kNoDecal)) {
        RaytraceTask* hit = surface;
        // Without a given surface a short slanted ray looks for one. Its ends mirror each other
        // around the position, so it passes through it: with r1 = 0.5 it runs from x + 0.5 at z +
        // 2 to x - 0.5 at z - 2.
        if (!hit) {
            const float r1 = 2.0f * RandomFloat01() - 1.0f;
            const float r2 = 2.0f * RandomFloat01() - 1.0f;
            if (RaytraceFactory* rays = RaytraceFactory::Get())
                hit = rays->TraceNow({position.x + r1, position.y + r2, position.z + 2.0f},
                                     {position.x - r1, position.y - r2, position.z - 2.0f}, 0, 3);
        }
        // When nothing was hit the decal is left out and the build goes on.
        if (hit && hit->hitFlag)
            if (DecalFactory* decals = DecalFactory::Get())
                decals->PlaceDecal(source.decal, hit, position, placed);
    }

    // The reset comes before every assignment to the instance; the placement, the flags and the
    // fields set by the op walk are laid over it.
    ResetFor(source);
    localPosition = madeAt = position;
    angles[0] = placed[0];
    angles[1] = placed[1];
    angles[2] = placed[2];
    if (newParent) {
        parent = newParent;
        boneIndex = bone;
    }
    if (options & kBuildSpooled)
        flags |= kSpooled;
    // The set is remembered only when it took the instance. Registration depends on the caller
    // passing a set, not on the kCollision flag, which is set only later by the walk.
    if (set && set->Register(*this))
        collisionSet = set;
    if (source.flags & Effector::kCloak)
        state |= kCloaked;
    if (source.flags & Effector::kFadeDistance) {
        fadeNear = source.fadeNear;
        fadeFar = source.fadeFar;
        state |= kDistanceFade;
    }

    // Resolving names may replay other sections; this definition must not be reopened meanwhile.
    const bool wasFinishing = source.finishing;
    source.finishing = true;
    OpStreamBuilder builder(source, *this, ops, opCapacity);
    const bool fits = builder.Run(position, options);
    source.finishing = wasFinishing;
    opLength = builder.Length();
    // Cleared only after the walk, because each list and emitter tests it on the way. If it stayed
    // set, the next build would take the stored object pointers for names.
    source.flags &= ~Effector::kNamesUnresolved;
    return fits && ops;
}
