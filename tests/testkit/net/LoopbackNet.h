// Drives client and test servers over loopback on an injected transport clock: each round pumps every party,
// waits briefly for datagrams in flight and moves the clock on a little.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testkit {

class LoopbackNet {
public:
    // Installs the injected transport tick (starting at 1000 ms); the destructor restores the platform's.
    LoopbackNet();
    ~LoopbackNet();
    LoopbackNet(const LoopbackNet&) = delete;
    LoopbackNet& operator=(const LoopbackNet&) = delete;

    // A party: its pump, and the socket it reads (-1, or a function that answers -1, when it has none yet).
    void Add(std::function<void()> pump, std::function<int()> socket);

    // Rounds until done() holds or the rounds run out; true when it holds. Each round advances the transport
    // clock by stepMs.
    bool RunUntil(const std::function<bool()>& done, int rounds = 300, uint32_t stepMs = 10);
    // One round: pumps every party, waits at most 5 ms for a datagram to one of them, and advances the
    // transport clock by stepMs. For a loop that another owner runs (the program's frames).
    void Round(uint32_t stepMs = 10);
    // Moves the transport clock without pumping.
    void Advance(uint32_t ms);
    uint32_t Now() const;

private:
    struct Party {
        std::function<void()> pump;
        std::function<int()> socket;
    };
    std::vector<Party> m_parties;
};

} // namespace testkit
