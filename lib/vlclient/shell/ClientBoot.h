// The program's start-up and shutdown in their fixed order: later steps read what earlier ones set up.
#pragma once

#include <cstdint>
#include <string>

class BootServices;

class ClientBoot {
public:
    struct TexturePack {
        const char* name;
        uint32_t bit;
    };
    static constexpr int kPatchPacks = 20;
    static const TexturePack kTexturePacks[14];

    explicit ClientBoot(BootServices& services) : m_services(services) {}

    // The whole run: start-up, the application window until it closes, shutdown. 1 when the platform report
    // finds no display or the system check refuses the machine (nothing else made), else 0.
    int Run(const std::string& commandLine);
    // The lines run against the file database before anything reads a game file.
    static std::string PackLine(int index);
    static int PackLineCount() { return kPatchPacks + 2; }

private:
    bool Startup(const std::string& commandLine);
    void Shutdown();

    BootServices& m_services;
};
