// Comparison of two files' last-write times.
#pragma once

// True when the first file was written at the same time as the second or later, and also when the time of
// either cannot be read (a missing file); false only when the first is strictly older.
bool FileNotOlderThan(const char* firstPath, const char* secondPath);
