// The physics developer trace: formatted only while the physics bit of the debug switches is set.
#pragma once

#include <functional>

// Size of the buffer a trace line is formatted into; longer lines are cut.
inline constexpr int kPhysicsTraceSize = 2048;

// Receives each formatted trace text. By default the texts are discarded.
using PhysicsTraceSink = std::function<void(const char* text)>;

// Replaces the sink (an empty function restores the default) and returns the previous one.
PhysicsTraceSink SetPhysicsTraceSink(PhysicsTraceSink sink);

// Does nothing while DebugFlags::kPhysicsTrace is clear; otherwise formats and hands the text to the sink.
void PhysicsTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
