// The common steps of one case of the world receive dispatcher, shared by the files that hold its cases.
#pragma once

#include "vlclient/comm/VlComm.h"

#include <cstddef>
#include <cstdint>

namespace dispatch {

// Variants of a case's common steps.
enum CaseFlags { kCommon = 0, kNoTest = 1, kNoLog = 2 };

// The message of the case's class is unpacked from the record, written to the downstream log and, when valid
// (or in a case without the test), handed to the handler.
template <class M, class Handler>
void Handle(VlComm& comm, const uint8_t* bytes, int length, int flags, Handler&& handler)
{
    M message;
    message.UnpackFrom(bytes, static_cast<size_t>(length));
    if ((flags & kNoLog) == 0)
        comm.LogDownstream(message);
    if ((flags & kNoTest) != 0 || message.IsValid())
        handler(message);
}

// An Error line on the default log device.
void LogError(const char* category, const char* source, const char* text);

} // namespace dispatch
