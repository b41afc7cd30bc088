// Arbitrary bytes as lines typed into the chat window and as command ids with their words: a chat window
// without a page whose player is a bare soldier and whose outside answers nothing. Input: lines separated by
// line feeds; the first byte of each line picks a command id (0..255), the rest is the typed text, each byte
// one unit, or two bytes one unit after a byte 0xFF. Each line runs as typed, and its words run again under
// the picked id.
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "vlclient/social/HUDChat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class FuzzCommandChat final : public HUDChat {
public:
    explicit FuzzCommandChat(GameObject* player) : mPlayer(player) {}

protected:
    VlComm* GetComm() override { return nullptr; }
    bool IsOffline() override { return false; }
    Avatar* GetPlayerAvatar() override { return nullptr; }
    void RunConsoleLine(const std::string&) override {}
    void RunOfflineCommand(int32_t) override {}
    void HighlightSpeaker(const UIString&) override {}
    GameObject* GetPlayerObject() override { return mPlayer; }
    SquadManager* GetSquadManager() override { return nullptr; }
    OutfitManager* GetOutfitManager() override { return nullptr; }
    FriendsList* GetFriendsList() override { return nullptr; }
    void RequestUplink(int32_t) override {}
    void RunVoiceCommand(int32_t, const std::vector<std::string>&) override {}
    void PlayOwnEmote(int32_t) override {}
    void ShowHelpTopic(const char*) override {}
    void ToggleStatistics() override {}
    float GetTimeOfDay() override { return 86399.9f; }
    void GetClockTime(uint32_t& h, uint32_t& m, uint32_t& s) override { h = m = s = 0; }
    GameObject* GetTargetObject() override { return mPlayer; }
    void GetIncentives(int32_t, float& experience, float& hitPoints) override
    {
        experience = 1e30f;
        hitPoints = -1e30f;
    }
    void GetObjectsOfType(int32_t, std::vector<GameObject*>& objects) override { objects.assign(1, mPlayer); }

private:
    GameObject* mPlayer;
};

std::vector<UIString> SplitWords(const UIString& line)
{
    std::vector<UIString> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        const size_t begin = i;
        while (i < line.size() && line[i] != u' ')
            ++i;
        if (i > begin)
            words.push_back(line.substr(begin, i - begin));
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AvatarProperties properties;
    Avatar soldier(&properties, 77);
    FuzzCommandChat chat(&soldier);
    size_t at = 0;
    while (at < size) {
        const int32_t id = data[at++];
        UIString line;
        while (at < size && data[at] != '\n') {
            if (data[at] == 0xFF && at + 2 < size) {
                line.push_back(static_cast<char16_t>(data[at + 1] | (data[at + 2] << 8)));
                at += 3;
            } else {
                line.push_back(data[at++]);
            }
        }
        ++at;
        chat.SubmitLine(line);
        chat.ExecuteCommand(id, SplitWords(line));
        while (chat.GetQueuedCount() > 0)
            chat.Update(0.0f);
    }
    return 0;
}
