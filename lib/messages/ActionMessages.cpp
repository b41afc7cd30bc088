// The action messages.
#include "messages/ActionMessages.h"

// ---- ActionResultMessage

ActionResultMessage::ActionResultMessage() = default;

// An error code passed along with success is dropped: (true, 5) stores 0, which is also what
// Unpack yields for a successful result.
ActionResultMessage::ActionResultMessage(bool success, uint32_t errorCode)
    : GameMessage(PPT_ACTIONRESULT), m_success(success), m_errorCode(success ? 0 : errorCode)
{
}

void ActionResultMessage::Pack()
{
    BeginPack();
    // The flag goes first because it tells Unpack whether a code follows. A success carries the
    // flag alone, a failure the flag and then 32 bits.
    m_stream.WriteFlag(m_success);
    if (!m_success)
        m_stream.WriteU32(m_errorCode);
}

void ActionResultMessage::Unpack()
{
    // When BeginUnpack refuses, the fields keep the values they had before the call.
    if (!BeginUnpack(PPT_ACTIONRESULT))
        return;
    m_success = m_stream.ReadFlag();
    // The code is read only where Pack wrote one; reading it after a success would run past this
    // message's fields. Storing 0 also clears a code left from an earlier failure when the object
    // is reused.
    m_errorCode = m_success ? 0 : m_stream.ReadU32();
}

// ---- ActionProgressMessage

ActionProgressMessage::ActionProgressMessage() = default;

ActionProgressMessage::ActionProgressMessage(int32_t actionType, int32_t value)
    : GameMessage(PPT_ACTIONPROGRESS), m_actionType(actionType), m_value(value)
{
}

void ActionProgressMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_actionType, 4);
    m_stream.WriteSigned(m_value, 32);
}

void ActionProgressMessage::Unpack()
{
    if (!BeginUnpack(PPT_ACTIONPROGRESS))
        return;
    // Read as unsigned, so a received type lies in 0 to 15. The bits 1001 give 9; a signed
    // four-bit read would make them -7.
    m_actionType = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_value = m_stream.ReadS32();
}

// ---- ActionCancelAcknowledgeMessage

ActionCancelAcknowledgeMessage::ActionCancelAcknowledgeMessage() = default;

ActionCancelAcknowledgeMessage::ActionCancelAcknowledgeMessage(int32_t actionType, uint16_t guid)
    : GameMessage(PPT_ACTIONCANCELACKNOWLEDGE), m_actionType(actionType), m_guid(guid)
{
}

void ActionCancelAcknowledgeMessage::Pack()
{
    BeginPack();
    // The guid travels before the type, the reverse of the constructor's arguments. Unpack has to
    // read in this same order.
    m_stream.WriteGuid(m_guid);
    m_stream.WriteSigned(m_actionType, 4);
}

void ActionCancelAcknowledgeMessage::Unpack()
{
    if (!BeginUnpack(PPT_ACTIONCANCELACKNOWLEDGE))
        return;
    m_guid = m_stream.ReadGuid();
    m_actionType = static_cast<int32_t>(m_stream.ReadUnsigned(4));
}

// ---- GenericActionMessage

namespace {

// Indexed directly by ActionType, so the rows must stay in enum order. GetActionTypeName takes its
// bound from kActionTypeCount, not from the table, so a new type needs the enum, the count and a
// row changed together.
const char* const kGenericActionNames[] = {
    "EnterCombat",     "LeaveCombat",     "LeaveWarning", "MosquitoScanActive", "MosquitoScanInactive",
    "VoiceHostAccept", "VoiceHostReject", "MissileLock",  "VoiceConnected",
};

} // namespace

GenericActionMessage::GenericActionMessage() = default;

GenericActionMessage::GenericActionMessage(int32_t actionType)
{
    // Negative types are refused as well as those past the table: either would name a row that is not there.
    // A refused type is not kept, so the field stays 0.
    if (actionType >= 0 && actionType < kActionTypeCount) {
        m_actionType = actionType;
        SetType(PPT_GENERIC_ACTION);
        SetValid(true);
    }
}

const char* GenericActionMessage::GetActionTypeName() const
{
    // The constructor's check does not cover this, because Unpack stores whatever the four bits
    // hold: a received 12 is kept and has no row here.
    if (m_actionType >= 0 && m_actionType < kActionTypeCount)
        return kGenericActionNames[m_actionType];
    return "INVALID TYPE";
}

void GenericActionMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_actionType, 4);
}

void GenericActionMessage::Unpack()
{
    if (!BeginUnpack(PPT_GENERIC_ACTION))
        return;
    m_actionType = static_cast<int32_t>(m_stream.ReadUnsigned(4));
}

void GenericActionMessage::Dump(std::string& text)
{
    // Packing comes first so that the length printed below is that of an encoded message.
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Action type: %d (%s)\n", m_actionType, GetActionTypeName());
}

// ---- TriggerBotActionMessage

TriggerBotActionMessage::TriggerBotActionMessage() = default;

TriggerBotActionMessage::TriggerBotActionMessage(uint16_t botGuid, int32_t action, int32_t mode,
                                                 int32_t index)
    : GameMessage(PPT_TRIGGERBOTACTION), m_botGuid(botGuid), m_action(action), m_mode(mode), m_index(index)
{
}

void TriggerBotActionMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_botGuid);
    // The three numbers take 32 bits each and are read back signed, so a negative action, mode or
    // index survives the trip, unlike in the four-bit type fields above.
    m_stream.WriteSigned(m_action, 32);
    m_stream.WriteSigned(m_mode, 32);
    m_stream.WriteSigned(m_index, 32);
}

void TriggerBotActionMessage::Unpack()
{
    if (!BeginUnpack(PPT_TRIGGERBOTACTION))
        return;
    m_botGuid = m_stream.ReadGuid();
    m_action = m_stream.ReadS32();
    m_mode = m_stream.ReadS32();
    m_index = m_stream.ReadS32();
}

void TriggerBotActionMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Bot Guid: %d\n", m_botGuid);
    DumpText(text, "   Action: %d\n", m_action);
    DumpText(text, "     Mode: %d\n", m_mode);
    DumpText(text, "    Index: %d\n", m_index);
}
