// What takes part in the client object manager's per-frame update set.
#pragma once

class Timer;

class Updatable {
public:
    virtual ~Updatable() = default;
    // Once per frame while registered, with the application timer.
    virtual void Update(const Timer& timer) = 0;
};
