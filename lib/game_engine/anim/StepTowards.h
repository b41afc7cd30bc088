// A four-component step towards a target.
#pragma once

// Moves each of the four components towards its target by at most step, stopping there. True only when all
// four already equalled their targets (nothing moved).
inline bool StepTowards(float* current, const float* target, float step)
{
    if (current[0] == target[0] && current[1] == target[1] && current[2] == target[2] &&
        current[3] == target[3])
        return true;
    for (int i = 0; i < 4; ++i) {
        if (current[i] < target[i])
            current[i] = current[i] + step < target[i] ? current[i] + step : target[i];
        else if (current[i] > target[i])
            current[i] = current[i] - step > target[i] ? current[i] - step : target[i];
    }
    return false;
}
