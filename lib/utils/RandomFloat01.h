// The process-wide uniform random number in 0..1, with its own generator state.
#pragma once

// Advances the uniform generator's state one step and returns its 15-bit output divided by 32767, so the
// result lies in 0..1 inclusive. The state starts at 0 with the process, so the sequence is the same on
// every run.
float RandomFloat01();

// Sets the uniform generator's state back to 0.
void ResetRandom();

// The next 15-bit output of the uniform generator (the step under RandomFloat01).
int NextUniformOutput();
