// The outfit manager, as the world-server client hands it outfit messages.
#pragma once

class OutfitMembershipResponseMessage;
class OutfitEventMessage;
class OutfitMemberEventMessage;
class OutfitMemberUpdateMessage;
class OutfitListEventMessage;

class OutfitManager {
public:
    virtual ~OutfitManager() = default;
    // Made by the game controller: its start, frame and session reset.
    virtual bool Initialize() { return true; }
    virtual void Update(float /*seconds*/) {}
    virtual void Reset() {}
    virtual void HandleMembershipResponse(OutfitMembershipResponseMessage& message) = 0; // type 141
    virtual void HandleOutfitEvent(OutfitEventMessage& message) = 0;                     // type 143
    virtual void HandleMemberEvent(OutfitMemberEventMessage& message) = 0;               // type 144
    virtual void HandleMemberUpdate(OutfitMemberUpdateMessage& message) = 0;             // type 145
    virtual void HandleOutfitList(OutfitListEventMessage& message) = 0;                  // type 153
    // The player's standing: a confirmed member of an outfit; holding an outfit record not yet confirmed;
    // allowed to found an outfit.
    virtual bool IsConfirmedMember() { return false; }
    virtual bool HasUnconfirmedOutfit() { return false; }
    virtual bool CanFoundOutfit() { return false; }
    // The player's answer to an outfit invitation: the membership request with action 3 (accept) or 4.
    virtual void AcceptInvitation() {}
    virtual void RejectInvitation() {}
};
