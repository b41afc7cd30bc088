// The record numbers a secure session has taken in one run of its peer's count: the highest, and which of the
// numbers below it have arrived.
#pragma once

#include <array>
#include <cstdint>

// A peer numbers its records from 0 and starts again at 0 when the two sides restart their counts; one
// RecordWindow follows one such run. A number arrives once: a second copy is a replay. The window spans far
// more numbers than a link reorders records by, so that a late record is taken, not refused.
class RecordWindow {
public:
    // The most numbers below the highest a window remembers; anything older is refused.
    static constexpr int kSpan = 8192;

    // A window of span numbers (1 to kSpan).
    explicit RecordWindow(int span = kSpan);

    enum Verdict {
        Ahead,  // above the highest (or the first number of the run)
        Unseen, // within the window and not arrived yet
        Seen,   // within the window and arrived before
        TooOld, // kSpan or more below the highest
    };

    Verdict Check(uint16_t sequence) const;
    // Marks sequence as arrived; a number above the highest moves the window up to it.
    void Accept(uint16_t sequence);
    bool Started() const { return m_started; }
    uint16_t Highest() const { return m_highest; }
    int Span() const { return m_span; }

private:
    bool Marked(uint16_t sequence) const;
    void Mark(uint16_t sequence, bool arrived);

    int m_span;
    bool m_started = false;
    uint16_t m_highest = 0;
    std::array<uint64_t, kSpan / 64> m_arrived{}; // bit (number % kSpan) of the numbers in the window
};
