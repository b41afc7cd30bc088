// The client avatar's host in its tests: the scheduler, options, camera and first-person values the test
// sets, and what the avatar showed on the HUD. Installed for its lifetime.
#pragma once

#include "vlclient/objects/ClientAvatarHost.h"

#include <string>
#include <vector>

namespace testkit {

class FakeClientAvatarHost final : public ClientAvatarHost {
public:
    FakeClientAvatarHost() { ClientAvatarHost::Install(this); }
    ~FakeClientAvatarHost() override { ClientAvatarHost::Install(nullptr); }
    FakeClientAvatarHost(const FakeClientAvatarHost&) = delete;
    FakeClientAvatarHost& operator=(const FakeClientAvatarHost&) = delete;

    EventScheduler* GetScheduler() override { return scheduler; }
    bool IsViewBobEnabled() override { return viewBob; }
    bool IsThirdPersonView() override { return thirdPerson; }
    bool GetCamera(Vector3d& position, EulerAngles16& angles) override
    {
        position = cameraPosition;
        angles = cameraAngles;
        return hasCamera;
    }
    int32_t GetCameraMode() override { return cameraMode; }
    Vector3d GetFirstPersonEyeOffset() override { return eyeOffset; }
    void ShowCapacitorGauge(int32_t value) override
    {
        capacitorShown.push_back(value);
        Note("host ShowCapacitorGauge " + std::to_string(value));
    }
    void NotifyArrival() override
    {
        ++arrivals;
        Note("host NotifyArrival");
    }
    void ShowDropPodMap() override
    {
        ++dropPodMaps;
        Note("host ShowDropPodMap");
    }

    void PlayMusicCue(int32_t cue) override { musicCues.push_back(cue); }
    std::vector<int32_t> musicCues;
    bool IsBettySet() override { return betty; }
    bool betty = false;

    EventScheduler* scheduler = nullptr;
    bool viewBob = false;
    bool thirdPerson = false;
    bool hasCamera = false;
    int32_t cameraMode = -1;
    Vector3d cameraPosition;
    EulerAngles16 cameraAngles;
    Vector3d eyeOffset;
    std::vector<int32_t> capacitorShown;
    int arrivals = 0;
    int dropPodMaps = 0;
    // The HUD calls also go to this journal when the test gives one.
    std::vector<std::string>* journal = nullptr;

private:
    void Note(const std::string& text)
    {
        if (journal != nullptr)
            journal->push_back(text);
    }
};

} // namespace testkit
