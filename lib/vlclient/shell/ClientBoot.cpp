// The program's start-up and shutdown order.
#include "vlclient/shell/ClientBoot.h"

#include "vlclient/shell/BootServices.h"
#include "vlclient/shell/CommandLine.h"

// Runs the client as one fixed sequence of BootServices calls: Run goes through Startup, then
// RunApp, then Shutdown. Startup can refuse only at its first two checks; past those it always
// runs to the end, opening the packs before it creates the services and the engine, and
// registering the texture packs in this table last.
const ClientBoot::TexturePack ClientBoot::kTexturePacks[14] = {
    {"dds_ui.fat", 0x1},
    {"dds_weapons.fat", 0x4},
    {"dds_vehicles.fat", 0x8},
    {"dds_objects.fat", 0x10},
    {"dds_soldiers.fat", 0x20},
    {"dds_building_textures.fat", 0x40},
    {"dds_building_lightmaps.fat", 0x80},
    {"dds_flora.fat", 0x100},
    {"dds_rocks.fat", 0x200},
    {"dds_effects.fat", 0x400},
    {"dds_samples.fat", 0x800},
    {"dds_loose.fat", 0x1000},
    {"dds_bridges.fat", 0x4000},
    {"dds_skies.fat", 0x10000},
};

// Patches count down, so index 0 opens patch20 and index 19 opens patch1; index 20 gives the
// startup pack and 21 the batch file.
std::string ClientBoot::PackLine(int index)
{
    if (index < kPatchPacks)
        return "db_open_pack patch" + std::to_string(kPatchPacks - index);
    return index == kPatchPacks ? "db_open_pack startup" : "batch build_config.ini";
}

int ClientBoot::Run(const std::string& commandLine)
{
    if (!Startup(commandLine))
        return 1;
    // The result is held back so that Shutdown also runs when RunApp fails.
    const bool ran = m_services.RunApp();
    Shutdown();
    return ran ? 0 : 1;
}

bool ClientBoot::Startup(const std::string& commandLine)
{
    BootServices& s = m_services;
    const std::string directory = s.RecordWorkingDirectory();
    if (!s.CreatePlatformReport())
        return false;
    if (!s.RunSystemCheck())
        return false;
    s.ParseCommandLine(commandLine);
    const std::string machineIni = directory + "/machine.ini";
    s.SetIniFiles(machineIni, directory + "/client.ini");
    s.MakeWritable(machineIni);
    s.CreateOutputLog();
    s.LoadIniFiles();
    // CreateEngine takes this pointer several steps later, so it has to stay valid while the packs
    // are opened.
    const char* uberMesh = s.FindUberMesh();
    s.SetMouseExclusive();
    s.FillSinCosTables();
    s.CreateCommandParserAndFileDatabase();

    // Nothing between here and LiftRestriction may return early, or the restriction would stay in
    // force.
    s.RestrictToFileDatabase();
    for (int i = 0; i < PackLineCount(); ++i)
        s.RunPackLine(PackLine(i));
    s.LiftRestriction();

    s.CreateGameObjectDatabase();
    s.CreateAppServices();
    s.CreateEngine(uberMesh);
    s.ApplyEngineFeatures();
    s.SetClearColor(0);
    s.CreateSpherePackSystem();
    s.SetRenderApp();
    s.ApplyDetailLevel(0);
    s.StartAudio();
    s.SetJoltCameraSource("camerashake");
    if (s.FileExists("anims.ubr"))
        s.LoadUberAnimations("anims");
    s.SetTextureReleaseAllowed();
    if (CommandLine::RequestsOfflineTraining(commandLine))
        s.StartOfflineTraining();
    s.SetHighTextureQuality(s.IsHighTextureQuality());
    for (const TexturePack& pack : kTexturePacks)
        s.AddTexturePack(pack.bit, pack.name);
    return true;
}

// The platform report, made first, goes last, and the output log just before it, so the log
// outlasts the other teardown steps.
void ClientBoot::Shutdown()
{
    BootServices& s = m_services;
    s.DestroyApp();
    s.DestroyUIController();
    s.NotifyAppShutdown();
    s.DestroySpherePackSystem();
    s.DestroyEngine();
    s.DeleteAppServices();
    s.DestroyAudioAndFileDatabase();
    s.DestroyCommandParser();
    s.DeleteTimer();
    s.DeleteOutputLog();
    s.DestroyPlatformReport();
}
