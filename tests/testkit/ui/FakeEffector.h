// An effector that records the targets it is stepped on and finishes after a set number of steps.
#pragma once

#include "ui/core/UIEffector.h"

#include <functional>
#include <vector>

namespace testkit {

class FakeEffector : public UIEffector {
public:
    // Finishes on the stepsToFinish-th step of any target; 0 never finishes.
    explicit FakeEffector(int stepsToFinish = 0) : m_stepsToFinish(stepsToFinish) {}

    UIBaseObject* NewInstance() const override { return new FakeEffector(m_stepsToFinish); }
    bool Step(UIBaseObject* target) override
    {
        steppedTargets.push_back(target);
        if (onStep)
            onStep(target);
        return m_stepsToFinish > 0 && static_cast<int>(steppedTargets.size()) >= m_stepsToFinish;
    }

    std::vector<UIBaseObject*> steppedTargets;
    // Runs inside every step, for tests that change the running list from a step.
    std::function<void(UIBaseObject*)> onStep;

private:
    int m_stepsToFinish;
};

} // namespace testkit
