// Builders for the three forms a party of a damage feedback message can take: object, name or class.
#pragma once

#include "messages/DamageReportMessages.h"

#include <cstdint>
#include <string>
#include <utility>

namespace testkit {

inline DamageFeedbackParty PartyByGuid(uint16_t guid)
{
    DamageFeedbackParty party;
    party.isGuid = true;
    party.guid = guid;
    return party;
}

inline DamageFeedbackParty PartyByName(std::u16string name)
{
    DamageFeedbackParty party;
    party.isName = true;
    party.name = std::move(name);
    return party;
}

inline DamageFeedbackParty PartyByClass(int32_t classCode)
{
    DamageFeedbackParty party;
    party.classCode = classCode;
    return party;
}

} // namespace testkit
