// Which portal spaces a tracked object is in, as the renderer's sphere test reads it.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

class MeshSequence;

// Space codes: kNoSpace in both slots means the object is not restricted to what the portals show.
struct PortalMembership {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalmembership;
    static constexpr int32_t kNoSpace = 37;
    static constexpr int32_t kOutside = 14;

    int32_t spaceCodes[2] = {kNoSpace, kNoSpace};
    MeshSequence* meshSequence = nullptr; // marked inside or outside as the membership changes

    bool IsRestricted() const { return spaceCodes[0] != kNoSpace || spaceCodes[1] != kNoSpace; }
};

// How a membership follows its object when the object moves: the portal-space tracking installs it. While
// none is installed a membership keeps its codes.
class PortalMembershipTracker {
public:
    virtual ~PortalMembershipTracker() = default;
    virtual void Update(PortalMembership& membership, const Vector3d& position) = 0;

    // The installed tracker, or null.
    static PortalMembershipTracker* Get() { return s_tracker; }
    // Installs a tracker (null removes it); returns the previous one.
    static PortalMembershipTracker* Install(PortalMembershipTracker* tracker)
    {
        PortalMembershipTracker* previous = s_tracker;
        s_tracker = tracker;
        return previous;
    }

private:
    static inline PortalMembershipTracker* s_tracker = nullptr;
};
