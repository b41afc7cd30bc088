// The player search: an avatar's search criteria, its looking-for-squad state, a search request and the
// players found.
#pragma once

#include "messages/GameMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A player's search criteria: bit n (byte n / 8, bit n mod 8) is set when criterion n is chosen.
using SearchCriteria = std::array<uint8_t, 4>;

// The criteria bytes as one number, byte 0 lowest.
uint32_t SearchCriteriaMask(const SearchCriteria& criteria);

// Type 99: an avatar's search criteria, in both directions.
class AvatarSearchCriteriaMessage : public GameMessage {
public:
    // Type 99, not valid, criteria 0.
    AvatarSearchCriteriaMessage();
    AvatarSearchCriteriaMessage(uint16_t avatarGuid, const SearchCriteria& criteria);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    const SearchCriteria& GetCriteria() const { return m_criteria; }

private:
    uint16_t m_avatarGuid = 0;
    SearchCriteria m_criteria = {};
};

// Type 100: whether the avatar is looking for a squad.
class AvatarSearchStateMessage : public GameMessage {
public:
    // Type 100, not valid.
    AvatarSearchStateMessage();
    AvatarSearchStateMessage(uint16_t avatarGuid, bool isActive);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    bool GetIsActive() const { return m_isActive; }

private:
    uint16_t m_avatarGuid = 0;
    bool m_isActive = false;
};

// Type 101: asks the server to search by the criteria stored for the avatar.
class AvatarSearchRequestMessage : public GameMessage {
public:
    // Type 101, not valid.
    AvatarSearchRequestMessage();
    explicit AvatarSearchRequestMessage(uint16_t avatarGuid);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }

private:
    uint16_t m_avatarGuid = 0;
};

// Type 102: the players a search found, at most ten per message. Each carries its criteria and the texts of
// what it is looking for (a squad leader looking for members has at least one).
class AvatarSearchResponseMessage : public GameMessage {
public:
    static constexpr size_t kMaxAvatars = 10;
    // The looking-for count travels in 4 bits.
    static constexpr size_t kMaxLookingFor = 15;

    struct Avatar {
        std::u16string name;
        uint32_t criteria = 0;
        std::vector<std::u16string> lookingFor;
    };

    // Type 102, not valid; Clear Results set, Second Flag clear, no entries.
    explicit AvatarSearchResponseMessage(uint16_t avatarGuid = 0);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Appends a copy (keeping at most kMaxLookingFor texts); false when the list already holds ten.
    bool AddAvatar(const std::u16string& name, uint32_t criteria,
                   const std::vector<std::u16string>& lookingFor);
    // Copies entry index out; false when there is no such entry.
    bool GetAvatar(size_t index, std::u16string& name, uint32_t& criteria,
                   std::vector<std::u16string>& lookingFor) const;
    size_t GetAvatarCount() const { return m_avatars.size(); }

    void SetClearResults(bool clear) { SetField(m_clearResults, clear); }
    void SetSecondFlag(bool flag) { SetField(m_secondFlag, flag); }
    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    bool GetClearResults() const { return m_clearResults; }
    bool GetSecondFlag() const { return m_secondFlag; }

private:
    uint16_t m_avatarGuid = 0;
    bool m_clearResults = true;
    bool m_secondFlag = false;
    std::vector<Avatar> m_avatars;
};
