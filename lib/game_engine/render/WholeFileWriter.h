// Writing a whole file at once for the image tools, where a failure ends the process.
#pragma once

#include <cstddef>

// Prints "ERROR: <text>" to standard output and ends the process with exit code 1.
[[noreturn]] void ImageFatalError(const char* text);

// Creates the file ("wb") and writes the data in pieces of at most 16,384 bytes. A failure is fatal:
// "Creating file." when the file can't be created, "Writing file" when a full piece can't be written,
// "Finalizing file" when the last piece can't be written or the file can't be closed.
void WriteWholeFile(const char* path, const void* data, size_t length);
