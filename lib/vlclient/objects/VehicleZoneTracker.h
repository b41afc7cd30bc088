// The index of objects by guid with neighbourhood searches, advanced once per game frame.
#pragma once

class VehicleZoneTracker {
public:
    virtual ~VehicleZoneTracker() = default;
    virtual void Update(float seconds) = 0;
    // Forgets every object (a new session).
    virtual void Clear() = 0;
};
