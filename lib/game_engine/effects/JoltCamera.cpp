// The installed maker of camera-jolt sources.
#include "game_engine/effects/JoltCamera.h"

namespace {

JoltCamera::Maker g_maker = nullptr;

} // namespace

JoltCamera::Maker JoltCamera::Install(Maker maker)
{
    Maker previous = g_maker;
    g_maker = maker;
    return previous;
}

JoltCamera* JoltCamera::Create(InternedName effect)
{
    return g_maker ? g_maker(effect) : nullptr;
}
