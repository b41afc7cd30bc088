// A squad member as the client shows it.
#include "vlclient/social/ClientSquadMember.h"

// Keeps a member's speaking mark alive for a set number of list refreshes, with a new mark
// restarting the count, and stores the values of the squad state message.
void ClientSquadMember::MarkSpeaking()
{
    SetFlag(kSpeaking, true);
    m_speakingCountdown = kSpeakingRefreshes;
}

void ClientSquadMember::CountSpeaking()
{
    if (!IsSpeaking())
        return;
    // From 10, the tenth call without a new mark clears it.
    if (--m_speakingCountdown <= 0) {
        m_speakingCountdown = 0;
        SetFlag(kSpeaking, false);
    }
}

void ClientSquadMember::SetStatus(int32_t statusWord, int32_t statusValue, int32_t waypointZone,
                                  const Vector3d& waypoint)
{
    m_statusWord = statusWord;
    m_statusValue = statusValue;
    m_waypointZone = waypointZone;
    m_waypointPosition = waypoint;
}
