// The steps of a path in order and how far a run got along them: end-to-end tests record each step as it is
// reached, and a failure names the first step not reached.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testkit {

class StepTrace {
public:
    explicit StepTrace(std::vector<std::string> steps) : m_steps(std::move(steps)) {}

    // The number of steps reached, counted from the first; steps are reached only in order.
    int Reached() const { return m_reached; }
    bool IsDone() const { return m_reached == static_cast<int>(m_steps.size()); }
    // The step after the last reached (1-based, as the path numbers them), or 0 when all were reached.
    int Next() const { return IsDone() ? 0 : m_reached + 1; }
    // Marks the next step reached when its condition holds; true when it did. Call with each step's
    // condition in turn, so a run moves on as far as its conditions allow.
    bool Check(bool holds)
    {
        if (!holds || IsDone())
            return false;
        ++m_reached;
        return true;
    }
    // "reached 3 of 6; first step not reached: 4 (name)", or "reached all 6".
    std::string Describe() const
    {
        const std::string count = std::to_string(m_steps.size());
        if (IsDone())
            return "reached all " + count;
        return "reached " + std::to_string(m_reached) + " of " + count +
               "; first step not reached: " + std::to_string(m_reached + 1) + " (" +
               m_steps[static_cast<size_t>(m_reached)] + ")";
    }

private:
    std::vector<std::string> m_steps;
    int m_reached = 0;
};

} // namespace testkit
