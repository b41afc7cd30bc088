// Where the source tree's folders are, found from the running program's own place in its build folder.
#pragma once

#include <string>

namespace testkit {

// The source tree's root, without a trailing slash. A test or benchmark program lives in its build folder;
// the build's root is the nearest folder above it that holds CMakeCache.txt, and the source tree lies where
// the build configured it, a path relative to that root. No checkout's absolute path is compiled in, so a
// second checkout compiles the same objects and the compiler cache serves both.
const std::string& SourceDir();

// The test fixtures (tests/fixtures) and the shipped sample data (data), without a trailing slash.
std::string FixturesDir();
std::string DataDir();

} // namespace testkit
