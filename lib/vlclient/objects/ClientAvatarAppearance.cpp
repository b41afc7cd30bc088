// The client avatar's appearance: its body, head, armour pieces, shield, skins and animation system.
#include "vlclient/objects/ClientAvatar.h"

void ClientAvatar::ApplySkins()
{
    ClientGameObject::ApplySkins();
}

void ClientAvatar::OnChildAttached(ClientGameObject* child, int32_t slot)
{
    ClientGameObject::OnChildAttached(child, slot);
}

void ClientAvatar::OnMeshSequencesChanged()
{
    ClientGameObject::OnMeshSequencesChanged();
}

std::vector<InternedName> ClientAvatar::GetMeshSequenceNames()
{
    return ClientGameObject::GetMeshSequenceNames();
}

bool ClientAvatar::InitializeHeadMeshSequence()
{
    return false;
}

void ClientAvatar::ApplyHeadSkin()
{
}

void ClientAvatar::ApplyHeadTexture()
{
}

void ClientAvatar::AddArmourPieces()
{
}

bool ClientAvatar::BuildAnimationSystem()
{
    return false;
}

void ClientAvatar::ReleaseHeadMesh()
{
}

void ClientAvatar::ReleaseArmourPieces()
{
}
