// The base of every engine keyword family: registers its keywords with the engine's command parser.
#pragma once

// A family's constructor registers its keywords with ids of its own choosing; the parser calls Execute with
// the id and the line's tokens. The destructor removes every keyword the handler registered.
class EngineCommandHandler {
public:
    EngineCommandHandler() = default;
    virtual ~EngineCommandHandler();
    EngineCommandHandler(const EngineCommandHandler&) = delete;
    EngineCommandHandler& operator=(const EngineCommandHandler&) = delete;

    // argv[0] is the keyword as typed, lower-cased; argv holds argc texts. The parser ignores the result.
    virtual bool Execute(int id, int argc, const char* const* argv) = 0;

protected:
    // Registers the keyword for this handler with the engine's one parser.
    void AddToken(const char* keyword, int id);
};
