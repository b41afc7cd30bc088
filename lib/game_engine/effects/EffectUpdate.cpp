// The effect interpreter: one update of a running effect and the instructions of its op stream.
#include "game_engine/core/AudioServices.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectFrameContext.h"
#include "game_engine/effects/EffectKeyword.h"
#include "game_engine/effects/EffectRound.h"
#include "game_engine/effects/EffectSpool.h"
#include "game_engine/effects/EffectStream.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/effects/WavePackage.h"
#include "game_engine/effects/WavePackageFactory.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/FastPhysicsObject.h"
#include "platform/sys/Rand.h"
#include "utils/RangeValue.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Frames of an animated material: those of its first stage.
int32_t FrameCountOf(const Material* material)
{
    // A missing material counts as 0 frames, which callers test for before they take a remainder
    // by the count.
    return material ? material->stages[0].GetFrameCount() : 0;
}

uint32_t AlphaOf(uint32_t colour)
{
    return colour >> 24;
}

uint32_t WithAlpha(uint32_t colour, int64_t alpha)
{
    // The clamp comes before the narrowing to 32 bits, so a fade that ran past its end gives 0 and
    // not a wrapped value: -5 becomes 0 and 300 becomes 255.
    const uint32_t clamped = static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, 255));
    return (colour & 0x00FFFFFFu) | (clamped << 24);
}

Vector3d Scaled(const Vector3d& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// Three floats of the op stream.
Vector3d VectorAt(const float* values)
{
    return {values[0], values[1], values[2]};
}

// The walk over an instance's op stream: operands are read in place, and the addresses of those that change
// instructions move are handed out.
class OpReader {
public:
    OpReader(uint8_t* ops, int32_t length) : m_in(ops, length) {}

    // An operand cut off by the end of the stream reads as zero or null and moves the reader to
    // the end, so the walk stops after the instruction that met it.
    bool AtEnd() const { return m_in.AtEnd() || m_in.Failed(); }
    uint32_t Word() { return m_in.Get<uint32_t>(); }
    int32_t Int() { return m_in.Get<int32_t>(); }
    float Float() { return m_in.Get<float>(); }
    template <class T> T* Pointer() { return static_cast<T*>(m_in.Get<void*>()); }
    // The address of the next count floats, which are stepped over; null when they run past the end.
    float* Floats(int count)
    {
        // The address has to be taken before the skip, which moves the reader on.
        uint8_t* at = m_in.Here();
        return m_in.Skip(count * static_cast<int32_t>(sizeof(float))) ? reinterpret_cast<float*>(at)
                                                                      : nullptr;
    }
    // The address of the next value of type T, stepped over.
    template <class T> uint8_t* Slot()
    {
        // Handed out as bytes, not as a T pointer: values in the stream are packed without
        // padding, so callers copy them out and back with memcpy.
        uint8_t* at = m_in.Here();
        return m_in.Skip(static_cast<int32_t>(sizeof(T))) ? at : nullptr;
    }

private:
    EffectStreamReader m_in;
};

// Draws the next interval from a range kept in the op stream, which keeps its advanced state there.
float DrawRange(uint8_t* slot)
{
    if (!slot)
        return 0.0f;
    RangeValue range;
    std::memcpy(&range, slot, sizeof(range));
    const float value = range.Evaluate();
    // Evaluate works on the local copy, so without this write the next draw would start again from
    // the old state.
    std::memcpy(slot, &range, sizeof(range));
    return value;
}

float EngineTime()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->GetEngineTime() : 0.0f;
}

// The event an instruction of the toggle family sends.
int32_t EventCodeOf(uint32_t opcode)
{
    switch (opcode) {
    case EF_EFFECT_ON:
        return EffectScriptEvent::kEffectOn;
    case EF_EFFECT_OFF:
        return EffectScriptEvent::kEffectOff;
    case EF_TOGGLE_EFFECT:
        return EffectScriptEvent::kToggleEffect;
    case EF_CHANGE_LIGHT:
        return EffectScriptEvent::kChangeLight;
    case EF_TRIGGER_ANIMATION:
        return EffectScriptEvent::kTriggerAnimation;
    // Reached by EF_STOP_ANIMATION, the one opcode of the calling case group not named above.
    default:
        return EffectScriptEvent::kStopAnimation;
    }
}

// The kinds of event instruction that may fire; a fired one is rewritten to kFired.
bool IsFireableKind(int32_t kind)
{
    // The kind is the last operand of an event instruction and lives in the instance's own stream.
    // Because kFired (14) lies outside 9 to 11, an instruction rewritten to it fails this test in
    // later updates and so fires once per instance.
    return kind >= 9 && kind <= 11;
}
constexpr int32_t kFired = 14;

} // namespace

void Effect::Send(const EffectScriptEvent& event) const
{
    // Without a receiver the event is dropped, yet the toggle and swap instructions still mark
    // themselves as fired afterwards.
    if (eventReceiver)
        eventReceiver->TriggerScriptEvent(event);
}

// Works out the world position on demand. Update marks it stale, the first instruction that needs
// it does the work here, and later callers in the same update get the stored result. Motion
// instructions that run after that point therefore show in worldPosition from the next update on.
void Effect::RecomputeWorldPosition(const Matrix* boneMatrix)
{
    if (!(state & kPositionStale))
        return;
    state &= ~kPositionStale;
    if (body) {
        // The physics body decides where the instance is, so both positions are overwritten from
        // it and the bone is ignored.
        localPosition = worldPosition = body->GetPosition();
    } else if (boneMatrix) {
        boneMatrix->TransformPoint(localPosition, worldPosition);
        // The offset is a direction in the bone's frame, so it is turned as a normal, without the
        // bone's translation, and added after the point itself was transformed.
        if (flags & kOffsetInBoneFrame) {
            Vector3d turned;
            boneMatrix->TransformNormal(offset, turned);
            worldPosition = worldPosition + turned;
        }
    } else {
        worldPosition = localPosition;
    }
    // Zone culling is looked up just for infinite instances. While an instance is cloaked the bit
    // keeps its last value.
    if ((flags & kInfinite) && !(state & kCloaked)) {
        const EffectFactory* effects = EffectFactory::Get();
        if (effects && effects->IsCulledByZone(worldPosition))
            state |= kZoneCulled;
        else
            state &= ~kZoneCulled;
    }
}

// Advances the instance by one frame and returns whether it is still alive. An instance that is
// off, waiting on its spool or still in its start delay returns true without running its op
// stream. The rest sets up clocks, placement and alpha first, because the instructions run by
// Execute read them.
bool Effect::Update(const Vector3d& camera, float givenFrameTime)
{
    // 1. An instance switched off is not advanced at all.
    if (state & kOff)
        return true;
    // 2. A spooled instance follows its recorded path.
    if ((flags & kSpooled) && spool && StepSpool(givenFrameTime) == SpoolStep::kWaiting)
        return true;

    // 3. Clocks.
    EffectFrameContext context;
    context.camera = camera;
    // The time scale affects age and whatever uses the context's frame time. The spool above gets
    // the unscaled time, and the fades in step 10 run on the engine clock, so neither is slowed or
    // sped up by it.
    context.frameTime = givenFrameTime * timeScale;
    age += context.frameTime;

    // 4, 5. Expiry, start delay, lifespan and the body's contact and rest.
    if (flags & kExpired) {
        // Set before the stream runs, so that emitters stay quiet while the instance ends.
        context.ending = true;
        if (flags & kHasPointTrail) {
            // The rate has to be taken once, before the countdown below eats into the time: a
            // decay time of 0.5 gives a rate of 2 per second.
            if (!(flags & kTrailDecayStarted)) {
                flags |= kTrailDecayStarted;
                trailDecayRate = 1.0f / trailDecayTime;
            }
            // The instance lives on while its trail decays. With 0.5 seconds left and frames of
            // 0.25 the time goes to 0.25, then 0, which still counts as alive, then -0.25, which
            // ends it.
            trailDecayTime -= context.frameTime;
            context.alive = trailDecayTime >= 0.0f;
        } else {
            context.alive = false;
        }
    } else {
        if (flags & kStartDelayPending) {
            // Leaving here keeps kFirstRun set, so the first-run work of the instructions waits
            // until the delay is over.
            if (age < startDelay)
                return true;
            // Restarting the age makes lifespan, ramps and emitter times count from the end of the
            // delay.
            age = 0.0f;
            flags &= ~kStartDelayPending;
        }
        // The flag is acted on at the top of the next update. This one still counts as alive and
        // runs its stream with the age at or past the lifespan.
        if (!(flags & kInfinite) && age >= lifespan)
            flags |= kExpired;
        context.alive = true;
        if (body) {
            if (body->WasHit()) {
                // Contact is noted once: kTouched stays set, so a body that keeps touching raises
                // no second kHitPending. The pending bit waits for an ef_hit_effect instruction to
                // take it.
                if (!(flags & kTouched)) {
                    flags |= kTouched;
                    events |= kHitPending;
                }
                if (flags & kDieOnContact)
                    context.alive = false;
            }
            if (body->IsAtRest()) {
                flags |= kAtRest;
                if (flags & kDieAtRest)
                    context.alive = false;
            }
            // A body that dies by contact or at rest still gets one run of the stream, and ending
            // keeps its emitters from firing in that run.
            context.ending = !context.alive;
        }
    }

    // 6 - 9. The frame, the first placement and the rotation.
    context.firstRun = (flags & kFirstRun) != 0;
    flags |= kLayerOncePending;
    context.layer = &layers[0];
    context.layerIndex = 0;
    context.boneMatrix = GetBoneMatrix();
    // The first placement is done directly, so that startPosition and previousPosition are valid
    // before any instruction asks for a recompute. An offset instruction has not run yet and
    // corrects them itself.
    if (context.firstRun) {
        if (context.boneMatrix)
            context.boneMatrix->TransformPoint(localPosition, worldPosition);
        else
            worldPosition = localPosition;
        startPosition = worldPosition;
    }
    // Also set on the first run, since instructions may move localPosition before the world
    // position is needed.
    state |= kPositionStale;
    // The matrix is kept from update to update. Code that changes the angles has to clear
    // kRotationBuilt, or the old rotation stays in use. kRotated records whether the matrix is
    // anything but the identity.
    if (!(flags & kRotationBuilt)) {
        if (angles[0] == 0 && angles[1] == 0 && angles[2] == 0) {
            rotation.SetIdentity();
            flags &= ~kRotated;
        } else {
            rotation.SetRotationFromAngleValues(angles[0], angles[1], angles[2]);
            flags |= kRotated;
        }
        flags |= kRotationBuilt;
    }

    // 10. Alpha from the fades.
    float a = static_cast<float>(alpha);
    // Fading out takes precedence over fading in, and both over the distance fade. With a start
    // alpha of 255 and a rate of 510 per second, 0.25 seconds of fading out give 127.5, stored as
    // alpha 128 and fraction 0.5.
    if (flags & kFadingOut) {
        a = fadeStartAlpha - (EngineTime() - fadeStartTime) * fadeRate;
        if (a <= 0.0f) {
            a = 0.0f;
            flags = (flags & ~kFadingOut) | kHidden;
            // Keeps the distance fade below from running after a finished fade-out, where it could
            // clear kHidden and show the instance again.
            state |= kFadeFinished;
        }
    } else if (flags & kFadingIn) {
        a = (EngineTime() - fadeStartTime) * fadeRate + fadeStartAlpha;
        if (a >= 255.0f) {
            a = 255.0f;
            flags &= ~kFadingIn;
        }
    } else if ((state & kDistanceFade) && !(state & kFadeFinished)) {
        const RenderCore* core = RenderCore::Get();
        const Vector3d eye = core ? core->GetCameraOrigin() : Vector3d{};
        const float d2 = eye.DistanceSquared(worldPosition);
        // Squared distances decide the two outer cases, so the root is taken only inside the band.
        // With fadeNear 100 and fadeFar 300, a distance of 200 gives 255 * (1 - 0.5) = 127.5.
        if (d2 > fadeFar * fadeFar) {
            a = 0.0f;
        } else {
            flags &= ~kHidden;
            if (d2 < fadeNear * fadeNear)
                a = 255.0f;
            else
                a = 255.0f * (1.0f - (std::sqrt(d2) - fadeNear) / (fadeFar - fadeNear));
        }
    }
    // Taken from the unrounded value; attached lights use it as their intensity.
    alphaFraction = a / 255.0f;
    alpha = EffectRoundToInt(a);

    // 11. The op stream.
    previousPosition = worldPosition;
    // The ramp instructions are replayed from the start of the stream in each run, so their
    // running start time has to begin at 0 again.
    context.rampStart = 0.0f;
    context.rampTime = age;
    context.item.ResetLayer();
    Execute(context);
    // Cleared only after the stream has run, and not by the early returns above, so the first run
    // is the first one that gets as far as Execute.
    flags &= ~kFirstRun;
    return context.alive;
}

// Runs the stream from its beginning up to EF_END or the end of the buffer. The order of
// instructions matters, as each builds on the item, layer and ramp state left by earlier ones. A
// case has to read all its operands before it may break, since the next opcode is expected right
// behind them. Values that must last between updates are kept in the stream itself, the layer or
// the instance.
void Effect::Execute(EffectFrameContext& c)
{
    EffectRenderItem& item = c.item;
    EffectFactory* effects = EffectFactory::Get();
    const float dt = c.frameTime;
    OpReader in(ops, opLength);

    // Emits a child unless the instance is off screen. Without a render core, or with kAlwaysEmit,
    // the screen test does not hold it back. The child gets the local position together with
    // parent and bone, not the world position used for the test.
    const auto emit = [&](Effector* child) {
        RecomputeWorldPosition(c.boneMatrix);
        if (!(flags & kAlwaysEmit)) {
            const RenderCore* core = RenderCore::Get();
            if (core && !core->IsPointOnScreen(worldPosition))
                return;
        }
        if (effects && child)
            effects->ExecuteEffector(child, localPosition, angles, parent, boneIndex, nullptr, false);
    };
    const auto createChild = [&](Effector* child) {
        if (!child || !effects)
            return;
        Effect* created =
            effects->ExecuteEffector(child, localPosition, angles, parent, boneIndex, nullptr, false);
        // An infinite child would not expire by age, so it is marked expired at once: its next
        // full update either ends it or starts its trail decay.
        if (created && (created->flags & kInfinite))
            created->flags |= kExpired;
    };
    // Widened to 64 bits because the fades multiply it by a factor that may be as large as the
    // 32-bit limit.
    const auto colourAlpha = [&]() { return static_cast<int64_t>(AlphaOf(item.colour)); };

    while (!in.AtEnd()) {
        const uint32_t opcode = in.Word();
        // Fetched again for each instruction because EF_LAYER moves it on. It is null once the
        // layers are used up, hence the null tests in the cases below.
        EffectLayerState* layer = c.layer;
        switch (opcode) {
        case EF_END:
            return;

        // Render item flags and pointers.
        case EF_CENTERED:
            item.flags |= EffectRenderItem::kCentered;
            break;
        case EF_SIZE:
        case EF_INITIAL_HEIGHT:
            // The assignment inside the test is meant: the address is stored for later change
            // instructions, and the flag is set only if the operand was complete.
            if ((item.size = in.Floats(1)))
                item.flags |= EffectRenderItem::kSize;
            break;
        case EF_POINT_WIDTH:
        case EF_INITIAL_WIDTH:
            if ((item.width = in.Floats(1)))
                item.flags |= EffectRenderItem::kWidth;
            break;
        case EF_ANGLE:
            if ((item.angle = in.Floats(1)))
                item.flags |= EffectRenderItem::kAngle;
            break;
        case EF_POINT_PAIR:
        case EF_POINT_PAIR1:
            if ((item.pointPair = in.Floats(3)))
                item.flags |= EffectRenderItem::kPointPair;
            break;
        case EF_POINT_PAIR2:
            if ((item.pointPair2 = in.Floats(3)))
                item.flags |= EffectRenderItem::kPointPair2;
            break;
        case EF_LAYER_OFFSET:
            if ((item.layerOffset = in.Floats(3)))
                item.flags |= EffectRenderItem::kLayerOffset;
            break;
        case EF_INITIAL_ORIENTATION:
            if ((item.orientation = in.Floats(3)))
                item.flags |= EffectRenderItem::kOrientation;
            break;
        case EF_INITIAL_SCALE:
            if ((item.scale = in.Floats(3)))
                item.flags |= EffectRenderItem::kScale;
            break;
        case EF_ORIENT_TO_VELOCITY_VECTOR:
            item.flags |= EffectRenderItem::kOrientToMotion;
            item.motionDirection = motion;
            break;
        case EF_FADE_HEADON:
            item.flags |= EffectRenderItem::kFadeHeadOn;
            break;
        case EF_FADE_SIDE:
            item.flags |= EffectRenderItem::kFadeSide;
            break;
        case EF_ALIGN_WORLD:
            item.flags |= EffectRenderItem::kAlignWorld;
            break;
        case EF_SQUISH:
            // Held by value and not by address, so no change instruction can move it and it
            // returns to 1 after the layer.
            item.sizeX = in.Float();
            item.flags |= EffectRenderItem::kSizeX;
            break;
        case EF_SQUASH:
            item.sizeY = in.Float();
            item.flags |= EffectRenderItem::kSizeY;
            break;
        case EF_COLOR:
            item.colour = in.Word();
            break;
        case EF_RANDOM_ALPHA:
            // Takes just the top byte of the operand: colour 0xFFFFFFFF with the word 0x80123456
            // becomes 0x80FFFFFF.
            item.colour = (item.colour & 0x00FFFFFFu) | (in.Word() & 0xFF000000u);
            break;
        case EF_MESH:
            if ((item.mesh = in.Pointer<MeshSystem>()))
                item.flags |= EffectRenderItem::kMesh;
            break;

        // Change instructions, on the values the pointers found.
        case EF_SIZE_CHANGE:
        case EF_HEIGHT_CHANGE: {
            const float rate = in.Float();
            // The sum is written back into the op stream, so it builds up over the updates: size
            // 1.0 with rate -2 and a frame of 0.25 becomes 0.5, then 0.0. Zero is still drawn; the
            // layer is marked dead once the size falls below it.
            if (item.size && layer) {
                *item.size += dt * rate;
                if (*item.size < 0.0f)
                    layer->flags |= EffectLayerState::kDead;
            }
            break;
        }
        case EF_POINT_WIDTH_CHANGE:
        case EF_WIDTH_CHANGE: {
            const float rate = in.Float();
            // Same rule as for the size: the moved width stays in the stream, and a negative one
            // marks the layer dead.
            if (item.width && layer) {
                *item.width += dt * rate;
                if (*item.width < 0.0f)
                    layer->flags |= EffectLayerState::kDead;
            }
            break;
        }
        case EF_ANGLE_CHANGE: {
            // The angle of the latest ef_angle of this update, even one of an earlier layer.
            const float rate = in.Float();
            if (item.angle)
                *item.angle += dt * rate;
            break;
        }
        case EF_POINT_PAIR_CHANGE:
        case EF_POINT_PAIR_CHANGE1:
        case EF_POINT_PAIR_CHANGE2: {
            const float* rate = in.Floats(3);
            // Both older spellings move the first pair; EF_POINT_PAIR_CHANGE2 alone moves the
            // second.
            float* pair = opcode == EF_POINT_PAIR_CHANGE2 ? item.pointPair2 : item.pointPair;
            if (rate && pair)
                for (int i = 0; i < 3; ++i)
                    pair[i] += dt * rate[i];
            break;
        }
        case EF_SCALE_CHANGE: {
            const float* rate = in.Floats(3);
            if (rate && item.scale)
                for (int i = 0; i < 3; ++i)
                    item.scale[i] += dt * rate[i];
            break;
        }
        case EF_ORIENTATION_CHANGE: {
            float* rate = in.Floats(3);
            if (!rate)
                break;
            // Halves the rates in the stream itself, so the slowdown stays and repeats in each run
            // in which the body reports a hit: 8, then 4, then 2.
            if (body && body->WasHit())
                for (int i = 0; i < 3; ++i)
                    rate[i] *= 0.5f;
            // Once the body has come to rest the turning stops, though the rates above may still
            // be halved.
            if (item.orientation && !(flags & kAtRest))
                for (int i = 0; i < 3; ++i)
                    item.orientation[i] += dt * rate[i];
            break;
        }

        // Materials and frames.
        case EF_MATERIAL: {
            Material* material = in.Pointer<Material>();
            if (!material || !layer)
                break;
            item.material = material;
            item.flags |= EffectRenderItem::kMaterial;
            // The first time, the layer's frame is set to -1, meaning none chosen. Later updates
            // bring back the frame the layer remembers, because ResetLayer has put the item's own
            // frame back to -1.
            if (material->flags & Material::kAnimStage1) {
                if (!(layer->flags & EffectLayerState::kMaterialFramesSetUp)) {
                    layer->flags |= EffectLayerState::kMaterialFramesSetUp;
                    layer->frameCount = FrameCountOf(material);
                    layer->frameIndex = item.frameIndex = -1;
                } else {
                    item.frameIndex = layer->frameIndex;
                }
            }
            break;
        }
        case EF_RANDOM_FRAME:
            // Depends on an ef_material earlier in the stream. The frame is drawn once and kept in
            // the layer, from where EF_MATERIAL restores it in later updates.
            if (c.firstRun && layer && item.material && (item.material->flags & Material::kAnimStage1)) {
                const int32_t frames = FrameCountOf(item.material);
                if (frames > 0)
                    item.frameIndex = layer->frameIndex = platform::Rand() % frames;
            }
            break;
        case EF_EXPLICIT_FRAMERATE: {
            const float rate = in.Float();
            if (!layer)
                break;
            if (!(layer->flags & EffectLayerState::kFrameAnimationSetUp)) {
                const Material* material = item.material;
                const int32_t frames = FrameCountOf(material);
                // A layer whose material has no frames to play ends the whole instance. The set-up
                // flag stays clear, so the test is made again if the stream runs once more.
                if (!material || !(material->flags & (Material::kAnimStage1 | Material::kVideoStage1)) ||
                    frames <= 0) {
                    c.alive = false;
                    break;
                }
                layer->flags |= EffectLayerState::kFrameAnimationSetUp;
                layer->frameCount = frames;
                layer->frameRate = rate;
            }
            const int32_t frames = layer->frameCount;
            // The frame follows from the age and is not counted up, so uneven frame times cause no
            // drift. At age 0.5 and rate 15, 7.5 rounds to 8, which with 6 frames is index 2.
            const int32_t index =
                frames > 0 ? static_cast<int32_t>(static_cast<int64_t>(EffectRoundToInt(age * rate)) % frames)
                           : 0;
            item.frameIndex = layer->frameIndex = index;
            if (flags & kExpireOnAnimation) {
                // The lifespan becomes one pass through the frames: 8 frames at rate 16 last 0.5
                // seconds.
                if (c.firstRun)
                    lifespan = rate != 0.0f ? static_cast<float>(frames) / rate : 0.0f;
                // This overrules what Update decided about alive, in both directions, until the
                // pass is over.
                if (age > lifespan) {
                    flags |= kHidden;
                    c.alive = false;
                } else {
                    c.alive = true;
                }
            }
            break;
        }

        // Colour.
        case EF_FADEOUTEND: {
            const float duration = in.Float();
            if (!layer)
                break;
            if (!(layer->flags & EffectLayerState::kEndFadeSetUp)) {
                layer->flags |= EffectLayerState::kEndFadeSetUp;
                // Worked out once per layer. The duration is held between 0.001 and the lifespan,
                // so the division is defined and the start is not negative: lifespan 2 and
                // duration 0.5 give start 1.5 and rate 512.
                const float life = std::max(lifespan, 0.001f);
                const float d = std::min(std::max(duration, 0.001f), life);
                layer->fadeStart = life - d;
                layer->fadeRate = 256.0f / d;
            }
            if (age >= layer->fadeStart) {
                layer->flags |= EffectLayerState::kEndFadeRunning;
                // With those numbers, age 1.75 gives factor 128, and alpha 255 becomes 255 * 128 /
                // 256 = 127. Past the lifespan the factor is negative and WithAlpha clamps the
                // result to 0.
                const int64_t factor = EffectRoundToInt(layer->fadeRate * (lifespan - age));
                item.colour = WithAlpha(item.colour, colourAlpha() * factor / 256);
            }
            break;
        }
        case EF_FADE_IN: {
            const float duration = in.Float();
            // From the end of the duration on, the colour is left as it is; for an age of 0 or
            // more this also keeps a duration of 0 out of the division. Halfway through, the
            // factor is 128 and alpha 255 becomes 127.
            if (age < duration) {
                const int64_t factor = EffectRoundToInt(age / duration * 255.0f);
                item.colour = WithAlpha(item.colour, colourAlpha() * factor / 256);
            }
            break;
        }
        case EF_FLICKER:
            // For a non-negative random number the factor is 223 to 254, so a full alpha of 255
            // flickers between 222 and 253.
            item.colour = WithAlpha(item.colour, colourAlpha() * (223 + platform::Rand() % 32) / 256);
            break;
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
        case EF_RAMP_RETURN: {
            const uint32_t target = in.Word();
            const float duration = in.Float();
            // Ramps form a chain in time: each begins where the previous one ended, and rampStart
            // hands that point on. With ramps of 1 and 2 seconds at ramp time 1.5, the first is
            // over and sets its target, and the second is (1.5 - 1) / 2 = 0.25 of the way.
            const float start = c.rampStart;
            const float end = start + duration;
            c.rampStart = end;
            // A finished ramp leaves its target as the starting colour of the next, and one not
            // yet begun changes nothing. A duration of 0 has start equal to end and is caught here
            // or skipped, so it does not reach the division.
            if (c.rampTime >= end) {
                item.colour = target;
            } else if (c.rampTime >= start) {
                const float step = (c.rampTime - start) / duration;
                uint32_t packed = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const float from = static_cast<float>((item.colour >> shift) & 0xFF) / 255.0f;
                    const float to = static_cast<float>((target >> shift) & 0xFF) / 255.0f;
                    // The step is an absolute amount per channel and not a share of the
                    // difference, so near targets are reached early and then held: from 0 to
                    // 51/255 at step 0.5 the channel is already at its target.
                    const float moved = to > from ? std::min(from + step, to) : std::max(from - step, to);
                    // Scaling by 256 turns a full channel into 256, which the clamp brings back to
                    // 255.
                    const int32_t channel = std::clamp(EffectRoundToInt(moved * 256.0f), 0, 255);
                    packed |= static_cast<uint32_t>(channel) << shift;
                }
                item.colour = packed;
            }
            break;
        }
        case EF_COLOR_RAMP_LOOP: {
            const float total = in.Float();
            // Must stand before the ramps it repeats, as they compare against rampTime. A total of
            // 2 at age 5 gives ramp time 1; a total too small to divide by leaves the plain age.
            c.rampTime = total > FLT_MIN ? std::fmod(age, total) : age;
            break;
        }
        case EF_COLOR_RAMP_PING_PONG: {
            const float total = in.Float();
            const float twice = 2.0f * total;
            const float t = twice > FLT_MIN ? std::fmod(age, twice) : age;
            // The second half of the double period runs backwards: with a total of 2 and age 3, t
            // is 3 and the ramp time is 2 - (3 - 2) = 1.
            c.rampTime = t >= total ? total - (t - total) : t;
            break;
        }
        case EF_COLOR_RAMP_FIXUP:
            // The ramps that follow count from 0 again and are judged as if the age were the full
            // lifespan.
            c.rampStart = 0.0f;
            c.rampTime = lifespan;
            break;

        // Motion.
        case EF_FORCEVECTOR: {
            const float* vector = in.Floats(3);
            if (!vector)
                break;
            if (c.firstRun) {
                Vector3d direction = VectorAt(vector);
                // A free instance moves in world space, so the direction is turned by its rotation
                // once. On a bone it stays as written, because localPosition is in the bone's
                // frame and the bone matrix turns it later.
                if (!c.boneMatrix) {
                    Vector3d turned;
                    rotation.TransformNormal(direction, turned);
                    direction = turned;
                }
                forceDirection = direction.NormalizeOrOnes();
                // A body gets its velocity once and then moves by itself; without one, the
                // position is advanced below in each run.
                if (body)
                    body->SetVelocity(Scaled(forceDirection, force));
            }
            if (!body)
                localPosition = localPosition + Scaled(forceDirection, force * dt);
            break;
        }
        case EF_GRAVITY: {
            const float* vector = in.Floats(3);
            if (!vector)
                break;
            if (body) {
                if (c.firstRun)
                    body->SetAcceleration(VectorAt(vector));
            } else {
                // The velocity is updated first and the position moves by the new value: from
                // rest, with -10 and a frame of 0.5, the velocity becomes -5 and the move is -2.5.
                velocity = velocity + Scaled(VectorAt(vector), dt);
                localPosition = localPosition + Scaled(velocity, dt);
            }
            break;
        }
        case EF_WIND: {
            const float* vector = in.Floats(3);
            // A plain shift at constant speed, which builds up no velocity.
            if (vector && !body)
                localPosition = localPosition + Scaled(VectorAt(vector), dt);
            break;
        }
        case EF_FACCEL: {
            const float rate = in.Float();
            // Takes effect at the next EF_FORCEVECTOR that runs, later in this stream or in the
            // next update.
            if (!body)
                force += dt * rate;
            break;
        }
        case EF_OFFSET_POS: {
            const float* vector = in.Floats(3);
            if (!vector || !c.firstRun)
                break;
            if (c.boneMatrix) {
                // On a bone the offset is only stored here; RecomputeWorldPosition adds it in the
                // bone's frame. A well point set earlier is moved back by it, so that the drawn
                // position still ends at the well.
                offset = VectorAt(vector);
                flags |= kOffsetInBoneFrame;
                if (state & kGravityWell)
                    wellPoint = wellPoint - offset;
            } else {
                rotation.TransformNormal(VectorAt(vector), offset);
                // A free instance is shifted for good, so all its recorded positions move along.
                // madeAt is included because a free point trail begins there.
                localPosition = localPosition + offset;
                worldPosition = worldPosition + offset;
                madeAt = madeAt + offset;
                if (body)
                    body->SetPosition(worldPosition);
                startPosition = worldPosition;
            }
            break;
        }
        case EF_GRAVITY_WELL: {
            const float acceleration = in.Float();
            if (c.firstRun) {
                state |= kGravityWell;
                if (c.boneMatrix) {
                    // The bone's origin is the well. As the offset is added after localPosition,
                    // the local target is its negative, for instance -3 for an offset of 3 on an
                    // axis.
                    wellPoint = (flags & kOffsetInBoneFrame) ? Vector3d{} - offset : Vector3d{};
                } else {
                    RecomputeWorldPosition(c.boneMatrix);
                    wellPoint = worldPosition;
                }
            } else if (!body) {
                // The way covered under constant acceleration: speed 2, acceleration 4 and a frame
                // of 0.5 give 1 + 0.5 = 1.5, after which the speed is 4.
                const float step = dt * wellSpeed + dt * dt * acceleration * 0.5f;
                wellSpeed += dt * acceleration;
                const Vector3d toWell = wellPoint - localPosition;
                const float distance = toWell.Length();
                // A step that would reach or pass the well lands on it and expires the instance,
                // so it does not swing back and forth. The second test keeps a distance of 0 out
                // of the division.
                if (distance > step && distance > 0.0f) {
                    localPosition = localPosition + Scaled(toWell, step / distance);
                } else {
                    localPosition = wellPoint;
                    flags |= kExpired;
                }
            }
            break;
        }
        case EF_GRAVITY_WELL_OFFSET: {
            const float* vector = in.Floats(3);
            if (!vector || !c.firstRun)
                break;
            if (c.boneMatrix) {
                wellOffset = VectorAt(vector);
                // Has to follow EF_GRAVITY_WELL in the stream, since the first run of that
                // instruction sets wellPoint afresh and would discard this shift.
                wellPoint = (flags & kOffsetInBoneFrame) ? wellOffset - offset : wellOffset;
            } else {
                rotation.TransformNormal(VectorAt(vector), wellOffset);
                wellPoint = wellPoint + wellOffset;
            }
            break;
        }

        // Children.
        case EF_EFFECT: {
            Effector* child = in.Pointer<Effector>();
            if (c.firstRun)
                createChild(child);
            break;
        }
        case EF_HIT_EFFECT: {
            Effector* child = in.Pointer<Effector>();
            // The first instruction to find the bit clears it, so one contact makes one child even
            // if the stream holds several of these.
            if (events & kHitPending) {
                events &= ~kHitPending;
                createChild(child);
            }
            break;
        }
        case EF_EXPIRE_EFFECT:
            // Read just to step over the operand; no child is made at this point.
            in.Pointer<Effector>();
            break;
        case EF_EMITTER:
        case EF_EMITTER_IMMEDIATE: {
            Effector* child = in.Pointer<Effector>();
            uint8_t* range = in.Slot<RangeValue>();
            float* next = in.Floats(1);
            // Testing next alone covers a cut-off stream, because a failed read makes all later
            // ones fail too. A hidden or ending instance emits nothing and leaves its due time
            // alone.
            if (!next || (flags & kHidden) || c.ending)
                break;
            const bool immediate = opcode == EF_EMITTER_IMMEDIATE;
            // The immediate kind emits on the first run without waiting for its due time; the
            // timed test below still follows.
            if (immediate && c.firstRun)
                emit(child);
            // At most one timed emission per run, however long the frame was.
            if (!(age > *next))
                break;
            float interval;
            // A fixed override leaves the range undrawn, so its stored state does not advance, and
            // intervalScale is not applied to it. The immediate kind ignores that scale as well.
            if (flags & kIntervalOverride) {
                interval = emitterIntervalOverride;
            } else {
                interval = DrawRange(range);
                if (!immediate && (state & kIntervalScale))
                    interval *= intervalScale;
            }
            *next = age + interval;
            // The next due time counts from the current age and not from the missed one: due at
            // 1.0, emitted at age 1.3 with interval 0.5, it comes due again after 1.8.
            emit(child);
            break;
        }

        // Sounds, lights and the camera.
        case EF_AUDIO: {
            const char* sound = in.Pointer<const char>();
            if (!c.firstRun || !sound || !effects)
                break;
            // The request stores a position, so it has to be brought up to date before it is
            // copied in.
            RecomputeWorldPosition(c.boneMatrix);
            EffectSoundRequest request;
            request.name = InternedName(sound);
            request.positional = 1;
            request.mode = 1;
            request.position = worldPosition;
            for (int i = 0; i < 3; ++i)
                request.angles[i] = angles[i];
            request.distance = audioDistance;
            request.volume = audioVolume;
            request.priority = audioPriority;
            effects->QueueSound(request);
            break;
        }
        case EF_WAVE_PACKAGE: {
            const char* name = in.Pointer<const char>();
            if (!c.firstRun || !name || !AudioServices::Get())
                break;
            WavePackageFactory* waves = WavePackageFactory::Get();
            if (WavePackage* package = waves ? waves->FindWavePackage(InternedName(name)) : nullptr) {
                RecomputeWorldPosition(c.boneMatrix);
                package->PlayRandom(worldPosition, angles, audioDistance, audioVolume, audioPriority, false);
            }
            break;
        }
        case EF_LIGHT: {
            Light* definition = in.Pointer<Light>();
            const float duration = in.Float();
            if (!c.firstRun || !definition)
                break;
            if (DynamicLightFactory* lights = DynamicLightFactory::Get()) {
                RecomputeWorldPosition(c.boneMatrix);
                // The instance keeps no pointer to this light, so it does not follow the instance
                // or its fades.
                lights->CreateTimedLight(definition->GetHandle(), worldPosition, duration);
            }
            break;
        }
        case EF_ATTACHED_LIGHT: {
            Light* definition = in.Pointer<Light>();
            // The value is not used, but must be read to reach the next opcode.
            in.Float();
            DynamicLightFactory* lights = DynamicLightFactory::Get();
            if (!lights)
                break;
            RecomputeWorldPosition(c.boneMatrix);
            if (c.firstRun) {
                // The flag keeps a second such instruction from replacing the light already owned.
                // It is set only when the factory returned a light.
                if (definition && !(flags & kOwnsLight))
                    if ((light =
                             lights->CreateDynamicLightFromHandle(definition->GetHandle(), worldPosition)))
                        flags |= kOwnsLight;
            } else if ((flags & kOwnsLight) && light) {
                light->SetPosition(worldPosition);
                // Ties the light to the fades worked out in Update; the light is moved and posted
                // again in each later run.
                light->intensity = alphaFraction;
                lights->PostDynamicLight(light);
            }
            break;
        }
        case EF_JOLTCAMERA: {
            const char* name = in.Pointer<const char>();
            const float* values = in.Floats(3);
            if (!c.firstRun || !name || !values)
                break;
            if (RenderCore* core = RenderCore::Get()) {
                RecomputeWorldPosition(c.boneMatrix);
                core->StartJolt(InternedName(name), worldPosition, values[0], values[1], values[2]);
            }
            break;
        }

        // Point trails.
        case EF_POINT_TRAIL: {
            const int32_t count = in.Int();
            const float segment = in.Float();
            const float second = in.Float();
            const int32_t mode = in.Int();
            if (!layer || (layer->flags & EffectLayerState::kPointTrailCreated))
                break;
            // Set before the allocation, so a failed one is not tried again.
            layer->flags |= EffectLayerState::kPointTrailCreated;
            if (MyMem* memory = MyMem::Get())
                layer->pointTrail = memory->New<PointTrail>(count, segment, second, mode);
            // A free instance's trail begins where it was made; one on a bone starts where the bone is drawn.
            if (c.firstRun && layer->pointTrail && !parent)
                layer->pointTrail->AddPoint(madeAt, 0.0f);
            break;
        }
        case EF_POINT_TRAIL_WIDTH_CHANGE:
        case EF_POINT_TRAIL_ROLLV:
        case EF_POINT_TRAIL_ROLLDV: {
            const float value = in.Float();
            // Works only behind the EF_POINT_TRAIL of the same layer, since the trail must exist
            // by then and the value is taken on the first run alone.
            if (!c.firstRun || !layer || !layer->pointTrail)
                break;
            // The nested choice below yields the chosen field itself, not a copy, so the value is
            // stored in the trail.
            PointTrail& trail = *layer->pointTrail;
            (opcode == EF_POINT_TRAIL_WIDTH_CHANGE ? trail.widthChange
             : opcode == EF_POINT_TRAIL_ROLLV      ? trail.scrollSpeed
                                                   : trail.scrollChange) = value;
            break;
        }

        // Events.
        case EF_SPIN: {
            const float* values = in.Floats(3);
            if (!values)
                break;
            EffectScriptEvent event;
            event.code = EffectScriptEvent::kSpin;
            event.name = keyName.Text();
            // The operands are rates per second: 90 with a frame of 0.5 sends 45. The event goes
            // out in each run, without a fired mark.
            for (int i = 0; i < 3; ++i)
                event.values[i] = dt * values[i];
            Send(event);
            break;
        }
        case EF_SPIN_UP:
        case EF_SPIN_DOWN: {
            const float value = in.Float();
            EffectScriptEvent event;
            event.code = opcode == EF_SPIN_UP ? EffectScriptEvent::kSpinUp : EffectScriptEvent::kSpinDown;
            event.name = keyName.Text();
            event.values[0] = dt * value;
            Send(event);
            break;
        }
        case EF_EFFECT_ON:
        case EF_EFFECT_OFF:
        case EF_TOGGLE_EFFECT:
        case EF_CHANGE_LIGHT:
        case EF_TRIGGER_ANIMATION:
        case EF_STOP_ANIMATION: {
            const char* name = in.Pointer<const char>();
            const float time = in.Float();
            const float value = in.Float();
            uint8_t* kindSlot = in.Slot<int32_t>();
            if (!kindSlot)
                break;
            int32_t kind;
            std::memcpy(&kind, kindSlot, sizeof(kind));
            // Until the age reaches the given time the kind is left alone, so the instruction is
            // tried again in the next update.
            if (!IsFireableKind(kind) || age < time)
                break;
            EffectScriptEvent event;
            event.code = EventCodeOf(opcode);
            event.name = name;
            event.definition = definition;
            event.values[0] = value;
            event.kind = kind;
            Send(event);
            // The mark goes into the stream after sending; the event carries the kind as it was
            // before.
            std::memcpy(kindSlot, &kFired, sizeof(kFired));
            break;
        }
        case EF_SET_SWAP_PACKAGE:
        case EF_REMOVE_SWAP_PACKAGE: {
            const char* name = in.Pointer<const char>();
            const float time = in.Float();
            const char* secondName = in.Pointer<const char>();
            uint8_t* kindSlot = in.Slot<int32_t>();
            if (!kindSlot)
                break;
            int32_t kind;
            std::memcpy(&kind, kindSlot, sizeof(kind));
            if (!IsFireableKind(kind) || age < time)
                break;
            EffectScriptEvent event;
            const bool set = opcode == EF_SET_SWAP_PACKAGE;
            event.code = set ? EffectScriptEvent::kSetSwapPackage : EffectScriptEvent::kRemoveSwapPackage;
            // A removal sends "null" as its name, though its own name operand was read above to
            // keep the walk in step.
            event.name = set ? name : InternedName("null").Text();
            event.definition = definition;
            event.kind = kind;
            event.secondName = secondName;
            Send(event);
            std::memcpy(kindSlot, &kFired, sizeof(kFired));
            break;
        }

        // The layer.
        case EF_LAYER:
            // A hidden instance, or layers beyond kLayers, are stepped through without drawing;
            // the other effects of their instructions still happen.
            if (layer && !(flags & kHidden) && effects)
                effects->RenderLayer(*this, item, c.boneMatrix, c, *layer, dt);
            // Done even when nothing was drawn, so that flags and colour do not leak into the next
            // layer. The value pointers survive, which lets a later change instruction move an
            // earlier layer's value.
            item.ResetLayer();
            ++c.layerIndex;
            c.layer = c.layerIndex < kLayers ? &layers[c.layerIndex] : nullptr;
            break;

        default:
            // Opcodes the build never writes carry no operands.
            break;
        }
    }
}
