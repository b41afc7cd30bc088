// The squad manager's records as the running game makes them: members that follow their avatars and place
// their overhead-map markers.
#pragma once

#include "vlclient/social/AvatarSquadMember.h"
#include "vlclient/social/ClientSquadFactory.h"

#include <memory>
#include <utility>

class AvatarSquadFactory : public ClientSquadFactory {
public:
    explicit AvatarSquadFactory(std::shared_ptr<AvatarSquadMember::World> world) : m_world(std::move(world))
    {
    }

    std::unique_ptr<ClientSquadMember> CreateMember() override
    {
        return std::make_unique<AvatarSquadMember>(m_world);
    }

private:
    std::shared_ptr<AvatarSquadMember::World> m_world;
};
