// The physics debug file "DebugPhysics.log": activation lines, resets and instance reports.
#pragma once

// One process-wide file. It is opened ("w+") only while the physics bit of the debug switches is set, stays
// open until closed, and every line is flushed as it is written.
class PhysicsDebugLog {
public:
    static constexpr const char* kFileName = "DebugPhysics.log";

    // Opens the file when the physics bit is set and it is not open yet; true when it is open afterwards.
    static bool Open();
    static bool IsOpen();
    static void Close();
    // Writes and flushes when the file is open; nothing otherwise.
    static void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
