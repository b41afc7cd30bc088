// Track evaluation and the track record of ".anm" files.
#include "game_engine/anim/AnimTrack.h"

#include "game_engine/anim/AnimationFileReader.h"
#include "game_engine/anim/CurveType.h"
#include "utils/ChunkWriter.h"

#include <cstring>

// Evaluates and stores up to three optional curves for one named track. An absent curve leaves its
// output untouched, so callers fill in defaults first. Load and Save share one layout: name,
// flags, then the curves present in position, rotation, scale order.
void AnimTrack::Evaluate(float t, float* positionOut, float* rotationOut, float* scaleOut, bool loop)
{
    if (position)
        position->Evaluate(t, positionOut, loop);
    if (rotation)
        rotation->Evaluate(t, rotationOut, loop);
    if (scale)
        scale->Evaluate(t, scaleOut, loop);
}

bool AnimTrack::Load(AnimationFileReader& reader)
{
    position.reset();
    rotation.reset();
    scale.reset();
    int32_t flags = 0;
    if (!reader.ReadName(name) || !reader.ReadInt(flags))
        return !reader.Failed();
    // The order here is the file's order and must match Save. The curve members are references, so
    // filling a slot sets the track's own pointer.
    const struct {
        int32_t flag;
        int32_t type;
        std::unique_ptr<AnimCurve>& curve;
    } slots[] = {{kHasPosition, kCurvePosition, position},
                 {kHasRotation, kCurveRotation, rotation},
                 {kHasScale, kCurveScale, scale}};
    for (const auto& slot : slots) {
        if (!(flags & slot.flag))
            continue;
        // The slot's type is fixed before loading, so the curve rejects a record of another type.
        slot.curve = std::make_unique<AnimCurve>(slot.type);
        if (!slot.curve->Load(reader))
            return !reader.Failed();
    }
    return !reader.Failed();
}

void AnimTrack::Save(ChunkWriter& writer) const
{
    const char* text = name.Text();
    // The extra byte writes the terminating zero.
    writer.Write(text, uint32_t(std::strlen(text) + 1));
    const int32_t flags =
        (position ? kHasPosition : 0) | (rotation ? kHasRotation : 0) | (scale ? kHasScale : 0);
    writer.Write(&flags, sizeof(flags));
    for (const AnimCurve* curve : {position.get(), rotation.get(), scale.get()})
        if (curve)
            curve->Save(writer);
}
