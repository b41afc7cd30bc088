// The running mission script, as the key actions stop it.
#pragma once

class MissionScript {
public:
    virtual ~MissionScript() = default;

    virtual bool IsRunning() = 0;
    // Stops the script and forgets its state.
    virtual void Reset() = 0;
};
