// A source of camera jolts made from a named effect, as the renderer keeps one and forwards to it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

// The effects install the maker; without one no source can be made. A source lists the jolts it knows by
// key, starts one of them at a position with three strengths, and samples the sum of what is running.
class JoltCamera {
public:
    // A source for the effect, or null when no effect of that name exists.
    using Maker = JoltCamera* (*)(InternedName effect);

    virtual ~JoltCamera() = default;
    // The keys and their count.
    virtual const InternedName* GetKeys(int32_t& count) const = 0;
    // False for a key the source does not list.
    virtual bool AddJolt(InternedName key, const Vector3d& position, float a, float b, float c) = 0;
    virtual bool Sample(float& a, float& b, float& c) const = 0;
    // Frees the source the maker gave.
    virtual void Release() = 0;

    // Installs the maker (null removes it); returns the previous one.
    static Maker Install(Maker maker);
    // A source from the installed maker, or null.
    static JoltCamera* Create(InternedName effect);
};
