// The player's statistics, as the world-server client hands them updates.
#pragma once

class AvatarStatisticsMessage;

class PlayerStatistics {
public:
    virtual ~PlayerStatistics() = default;
    // One statistics update from the server (type 127).
    virtual void Apply(AvatarStatisticsMessage& message) = 0;
};
