// The engine's audio services, installed while they live, recording each sound they are asked to play as a
// line of text: "2d <name> <loops>" or "3d <name> <loops> x<x> r<range> v<volume> p<priority>".
#pragma once

#include "game_engine/core/AudioServices.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordingAudioServices final : public AudioServices {
public:
    RecordingAudioServices() { Set(this); }
    ~RecordingAudioServices() override { Set(nullptr); }
    void* PlaySound2D(const char* sound, int loops) override
    {
        played.push_back("2d " + std::string(sound) + " " + std::to_string(loops));
        return nullptr;
    }
    uint32_t PlaySound3D(const char* sound, int loops, const Vector3d& position, const Vector3d&,
                         float distance, int volume, int priority) override
    {
        played.push_back("3d " + std::string(sound) + " " + std::to_string(loops) + " x" +
                         std::to_string(int(position.x)) + " r" + std::to_string(int(distance)) + " v" +
                         std::to_string(volume) + " p" + std::to_string(priority));
        return 1;
    }
    std::vector<std::string> played;
};
