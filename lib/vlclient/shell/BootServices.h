// The owners the program's start-up and shutdown reach, one operation per step, so that the order can run
// on fakes.
#pragma once

#include <cstdint>
#include <string>

class BootServices {
public:
    virtual ~BootServices() = default;

    // Start-up.
    // The directory the program started in.
    virtual std::string RecordWorkingDirectory() = 0;
    // Builds the platform report; false when no display can be reached (its box has been shown).
    virtual bool CreatePlatformReport() = 0;
    virtual bool RunSystemCheck() = 0;
    virtual void ParseCommandLine(const std::string& line) = 0;
    virtual void SetIniFiles(const std::string& machinePath, const std::string& clientPath) = 0;
    // Gives the owner the write permission on the machine file again; a failure is ignored.
    virtual void MakeWritable(const std::string& path) = 0;
    virtual void CreateOutputLog() = 0;
    virtual void LoadIniFiles() = 0;
    // "uber" when "uber.ubr" can be opened, else null.
    virtual const char* FindUberMesh() = 0;
    virtual void SetMouseExclusive() = 0;
    virtual void FillSinCosTables() = 0;
    virtual void CreateCommandParserAndFileDatabase() = 0;
    // While restricted, only the file database's and the parser's own commands run.
    virtual void RestrictToFileDatabase() = 0;
    virtual void RunPackLine(const std::string& line) = 0;
    virtual void LiftRestriction() = 0;
    virtual void CreateGameObjectDatabase() = 0;
    virtual void CreateAppServices() = 0;
    virtual void CreateEngine(const char* uberMeshName) = 0;
    virtual void ApplyEngineFeatures() = 0;
    virtual void SetClearColor(uint32_t colour) = 0;
    virtual void CreateSpherePackSystem() = 0;
    virtual void SetRenderApp() = 0;
    virtual void ApplyDetailLevel(int32_t level) = 0;
    virtual void StartAudio() = 0;
    virtual void SetJoltCameraSource(const char* name) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual void LoadUberAnimations(const char* name) = 0;
    virtual void SetTextureReleaseAllowed() = 0;
    virtual void StartOfflineTraining() = 0;
    virtual void SetHighTextureQuality(bool high) = 0;
    virtual bool IsHighTextureQuality() = 0;
    virtual void AddTexturePack(uint32_t bit, const char* name) = 0;
    // Runs the window's message pump until the window closes; false when the window, its device or the user
    // interface could not be made.
    virtual bool RunApp() = 0;

    // Shutdown.
    virtual void DestroyApp() = 0;
    virtual void DestroyUIController() = 0;
    virtual void NotifyAppShutdown() = 0;
    virtual void DestroySpherePackSystem() = 0;
    virtual void DestroyEngine() = 0;
    virtual void DeleteAppServices() = 0;
    virtual void DestroyAudioAndFileDatabase() = 0;
    virtual void DestroyCommandParser() = 0;
    virtual void DeleteTimer() = 0;
    virtual void DeleteOutputLog() = 0;
    virtual void DestroyPlatformReport() = 0;
};
