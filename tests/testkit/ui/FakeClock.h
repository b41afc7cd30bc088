// A millisecond time source for the UI manager that tests set by hand.
#pragma once

#include <cstdint>

namespace testkit {

// Installs itself as the manager's time source while it lives; the previous source (the platform's) comes
// back when it goes.
class FakeClock {
public:
    explicit FakeClock(uint32_t startMs = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t Now() const { return m_now; }
    void Set(uint32_t ms) { m_now = ms; }
    // Wraps at 32 bits like the platform's counter.
    void Advance(uint32_t ms) { m_now += ms; }

private:
    uint32_t m_now;
};

} // namespace testkit
