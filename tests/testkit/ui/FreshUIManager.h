// Gives a test a UI manager and default clock of its own.
#pragma once

namespace testkit {

// Drops the manager singleton and the default clock on entry and on exit, so no state leaks between tests.
class FreshUIManager {
public:
    FreshUIManager();
    ~FreshUIManager();
    FreshUIManager(const FreshUIManager&) = delete;
    FreshUIManager& operator=(const FreshUIManager&) = delete;
};

} // namespace testkit
