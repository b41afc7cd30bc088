// Small file helpers: existence, the read-only flag, copying, and a file handed over through its read-only
// flag.
#pragma once

#include <cstdio>

// True when the path names a file or a directory.
bool DiskFileExists(const char* path);
// Read-only when the flag is set, writable otherwise; false when the attributes can't be changed.
bool SetFileReadOnly(const char* path, bool readOnly);
// True when the file exists and is read-only.
bool IsFileReadOnly(const char* path);
// Copies the source over any existing target; false when the copy failed.
bool CopyFileReplacing(const char* source, const char* target);

// Opens a file that another process hands over by marking it read-only: waits up to ten times a random
// 0 to 199 ms for the flag, then, when the file exists and is read-only, makes it writable and opens it for
// appending. Null when the file was not handed over.
std::FILE* OpenReleasedFile(const char* path);
