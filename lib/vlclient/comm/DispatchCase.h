// The cases of the world receive dispatcher: the record a case is given, the common steps of a case, and the
// table that finds each type's case by its id.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageTable.h"
#include "vlclient/comm/VlComm.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dispatch {

// Variants of a case's common steps.
enum CaseFlags { kCommon = 0, kNoTest = 1, kNoLog = 2 };

// One message of a payload, as the dispatcher hands it to the case of its type.
struct Record {
    const uint8_t* bytes;
    int length;
    int type;
    // Handed over by the login-server client rather than received from the world server.
    bool fromLoginServer;
};

// One row of the case table: a type id, by its name, and its case.
struct CaseRow {
    int type;
    CaseFunction handle;
};

// Logs one Error line for each float field of the message that held no finite number: dropped (the message
// goes no further) or, for fields the handler read from the message's stream, read as 0. True when there was
// any.
bool LogRefusedFloats(const GameMessage& message, bool dropped);

// The message of the case's class is unpacked from the record, written to the downstream log and, when valid
// (or in a case without the test) and every float it holds is a finite number, handed to the handler.
template <class M, class Handler>
void Handle(VlComm& comm, const uint8_t* bytes, int length, int flags, Handler&& handler)
{
    M message;
    message.UnpackFrom(bytes, static_cast<size_t>(length));
    if ((flags & kNoLog) == 0)
        comm.LogDownstream(message);
    if ((flags & kNoTest) == 0 && !message.IsValid())
        return;
    if (LogRefusedFloats(message, true))
        return;
    handler(message);
    LogRefusedFloats(message, false);
}

// The common steps with the class the table of message types gives the type; Handler (comm, message).
template <int Type, auto Handler, int Flags = kCommon> void CommonSteps(VlComm& comm, const Record& record)
{
    using M = MessageClass<Type>;
    Handle<M>(comm, record.bytes, record.length, Flags, [&comm](M& message) { Handler(comm, message); });
}

template <int Type, auto Handler, int Flags = kCommon> constexpr CaseRow Case()
{
    return {Type, &CommonSteps<Type, Handler, Flags>};
}

// Every value of the 8-bit type field.
constexpr size_t kTypeIds = 256;
using CaseIndex = std::array<CaseFunction, kTypeIds>;

template <size_t N> constexpr bool HasDistinctTypes(const CaseRow (&rows)[N])
{
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if (rows[i].type == rows[j].type)
                return false;
    return true;
}

// The rows by type id; a type without a row has no case.
template <size_t N> constexpr CaseIndex IndexByType(const CaseRow (&rows)[N])
{
    CaseIndex index{};
    for (const CaseRow& row : rows)
        index[static_cast<size_t>(row.type)] = row.handle;
    return index;
}

// An Error line on the default log device.
void LogError(const char* category, const char* source, const char* text);

} // namespace dispatch
