// The client's single place for outfit state: the player's own outfit with its members, and the listing of
// all outfits while the list pane is open. It sends the player's outfit requests, applies the server's five
// outfit message types, prints the replies into the chat window and keeps the rows of the four outfit data
// sources ("/DataSources.OutfitList", ".OutfitCreationList", ".OutfitTitleList", ".OutfitListing").
#pragma once

#include "utils/UIString.h"
#include "vlclient/social/Outfit.h"
#include "vlclient/social/OutfitListingEntry.h"
#include "vlclient/social/OutfitManagerHost.h"
#include "vlclient/social/OutfitMember.h"
#include "vlclient/social/OutfitRegistry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class OutfitEventMessage;
class OutfitListEventMessage;
class OutfitMemberEventMessage;
class OutfitMemberUpdateMessage;
class OutfitMembershipResponseMessage;
class UIData;
class UIDataSource;

class OutfitManager : public OutfitRegistry {
public:
    static constexpr const char* kMemberListPath = "/DataSources.OutfitList";
    static constexpr const char* kCreationListPath = "/DataSources.OutfitCreationList";
    static constexpr const char* kTitleListPath = "/DataSources.OutfitTitleList";
    static constexpr const char* kListingPath = "/DataSources.OutfitListing";
    // The member rows' "LastOnValue" counts back from the time of the first row plus 60 days.
    static constexpr uint32_t kLastOnOffsetSeconds = 5184000;
    static constexpr uint32_t kSecondsPerDay = 86400;
    // Entries of the listing kept at most; more are dropped with a log line.
    static constexpr size_t kMaxListingEntries = 2500;

    // The membership request's kinds (type 140) and the outfit request's (type 142).
    enum MembershipRequest : int32_t {
        kRequestCreate = 0,
        kRequestCreateFromSquad = 1,
        kRequestInvite = 2,
        kRequestAccept = 3,
        kRequestReject = 4,
        kRequestCancel = 5,
        kRequestKick = 6,
        kRequestSetRank = 7,
    };
    enum OutfitRequest : int32_t {
        kRequestMessageOfTheDay = 0,
        kRequestTitles = 1,
        kRequestDecal = 2,
        kRequestPanesOpen = 3,
        kRequestListPaneOpen = 4,
    };

    // The process's manager: the first one made, until it is destroyed.
    static OutfitManager* Instance();

    // Null host: the program's.
    explicit OutfitManager(std::unique_ptr<OutfitManagerHost> host = nullptr);
    // Deletes the held outfit, the listing and, through the registry, every other outfit.
    ~OutfitManager() override;

    // Finds the four data sources and clears each one found. True.
    bool Initialize() override;
    // The frame: the listing redrawn once after a burst, and the two pane-open flags sent when they change.
    virtual void Update(float seconds);
    // The world connection closed: the held outfit goes and its rows with it.
    virtual void Reset();
    PlayerOutfit* GetOutfit() const { return m_outfit.get(); }

    // ---- The player's requests: each sends one message and changes nothing here. ----
    void RequestCreate(const UIString& name, bool fromSquad);
    void RequestCreateFromPane(const UIString& name);
    void RequestInvite(const UIString& name);
    virtual void AcceptInvitation();
    virtual void RejectInvitation();
    void CancelInvitation(int32_t memberId);
    void CancelInvitation(const UIString& name);
    // Every pending invitation.
    void CancelInvitation();
    void Kick(int32_t memberId);
    void Kick(const UIString& name);
    void Leave();
    void SetMemberRank(int32_t memberId, int32_t rank);
    void SetMessageOfTheDay(const UIString& text);
    void SetTitles(const std::array<UIString, Outfit::kRankCount>& titles);
    void SetDecal(int32_t decal);
    void SendOutfitPanesOpen(bool open);
    void SendListPaneOpen(bool open);
    // The creation pane's Cancel: a pending invitee rejects, a founding member leaves, the founding leader
    // cancels every invitation; nothing once the outfit is created.
    void CancelCreation();

    // ---- The player's standing; all false without an outfit. ----
    virtual bool IsOutfitMember();
    virtual bool IsCreatingOutfit();
    // No outfit held, and the player leads a squad of which another member has no outfit either.
    virtual bool CanCreateOutfit();
    bool CanInvite();
    bool CanKick(const OutfitMember* member);
    bool CanPromote(const OutfitMember* member);
    bool CanLeave();
    bool CanSetDecal();
    bool CanEditTitles();
    bool CanEditMessage();
    // Asks the HUD's button bar to re-evaluate its outfit button.
    void RefreshOutfitButton();

    // ---- The server's outfit messages. ----
    virtual void HandleMembershipResponse(OutfitMembershipResponseMessage& message); // type 141
    virtual void HandleOutfitEvent(OutfitEventMessage& message);                     // type 143
    virtual void HandleMemberEvent(OutfitMemberEventMessage& message);               // type 144
    virtual void HandleMemberUpdate(OutfitMemberUpdateMessage& message);             // type 145
    virtual void HandleListEvent(OutfitListEventMessage& message);                   // type 153

    // ---- Texts and rows. ----
    // The outfit's own title of the rank unless defaultsOnly, else (or when it is empty) the default title
    // appended to out.
    void GetTitleText(int32_t rank, UIString& out, bool defaultsOnly);
    // "@OutfitInvited", "@OutfitOnline", or how many whole days the member has been offline; appended.
    void GetMemberStatusText(bool accepted, bool online, uint32_t secondsOffline, UIString& out);
    void RefreshMemberList(bool clear);
    void RefreshMemberRow(PlayerOutfitMember* member, bool remove);
    void RefreshCreationList(bool clear);
    void RefreshCreationRow(PlayerOutfitMember* member, bool remove);
    void RefreshTitleList();
    void RefreshListing(bool clear);
    // The creation pane became visible.
    void OnCreationPaneShown() { RefreshCreationList(true); }

    // The key's text into the chat window, the name its one argument, at most 1,024 units.
    void PrintText(const char* key);
    void PrintText(const char* key, const UIString& name);

    // The listing as it stands (slots may be empty until the next frame compacts them).
    const std::vector<OutfitListingEntry*>& GetListingEntries() const { return m_listingEntries; }
    bool IsListingDirty() const { return m_listingDirty; }
    int32_t GetPlayerCharacterId();

private:
    // The id to row index beside one data source.
    using RowIndex = std::unordered_map<int32_t, UIData*>;
    // What the manager last wrote into a listing row: its outfit id and its six texts. Nothing else writes
    // the rows, so a text equal to the one written is unchanged without reading the row.
    struct ListingRow {
        int32_t id = 0;
        std::array<UIString, 6> shown;
        // Bit i: the row holds shown[i].
        uint8_t present = 0;
    };

    void SendMembershipRequest(int32_t kind, int32_t target, const UIString& playerName, int32_t rank = 0,
                               const UIString& outfitName = {});
    void DeleteOutfit();
    PlayerOutfit* CreateOutfit(int32_t id);
    PlayerOutfitMember* CreateMember(int32_t outfitId, int32_t memberId);
    void DeleteAllMembers();
    void DeleteListing();
    void CompactListing();
    void HandleResponseKind(OutfitMembershipResponseMessage& message);
    void RefreshAllLists();

    void UpdateMemberRow(UIData* row, PlayerOutfitMember* member);
    void UpdateCreationRow(UIData* row, PlayerOutfitMember* member);
    void UpdateListingRow(UIData* row, OutfitListingEntry* entry);
    void WriteListingRow(UIData& row, ListingRow& shown, const OutfitListingEntry& entry);
    void FeedOutfitPane();
    void FeedCreationPane();
    bool HoldsJoinedOutfit() const;
    // Removes the row from the source and its index.
    void RemoveRow(UIDataSource* source, RowIndex& index, UIData* row, const char* idProperty);
    // The index made anew from the source's rows when it lost step with them.
    void SyncIndex(UIDataSource* source, RowIndex& index, const char* idProperty);

    std::unique_ptr<OutfitManagerHost> m_host;
    std::unique_ptr<PlayerOutfit> m_outfit;
    bool m_receivingState = false;
    bool m_receivingListing = false;
    UIDataSource* m_memberSource = nullptr;
    UIDataSource* m_creationSource = nullptr;
    UIDataSource* m_titleSource = nullptr;
    UIDataSource* m_listingSource = nullptr;
    bool m_lastPanesOpen = false;
    bool m_lastListPaneOpen = false;
    uint32_t m_lastOnReference = 0;
    std::vector<OutfitListingEntry*> m_listingEntries;
    std::unordered_map<int32_t, OutfitListingEntry*> m_listingById;
    bool m_listingDirty = false;
    RowIndex m_memberRows;
    RowIndex m_creationRows;
    std::unordered_map<const UIData*, ListingRow> m_listingRows;
};

// The row's "DatabaseID" read as an integer; 0 when it has none.
int32_t GetRowDatabaseId(const UIData* row);
