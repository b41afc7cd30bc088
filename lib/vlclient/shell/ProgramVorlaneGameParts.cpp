// The running program's parts of the game controller, reached through the UI controller's singleton.
#include "vlclient/shell/ProgramVorlaneGameParts.h"

#include "game_engine/core/Engine3d.h"
#include "physics/PhysicsFactory_C.h"
#include "utils/CommandParser.h"
#include "utils/DebugTrace.h"
#include "utils/OutputLog.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/hud/NamePlateRenderer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/MusicManager.h"
#include "vlclient/shell/VorlaneUI.h"

ProgramVorlaneGameParts& ProgramVorlaneGameParts::Instance()
{
    static ProgramVorlaneGameParts parts;
    return parts;
}

void ProgramVorlaneGameParts::StartupStep(const char* label)
{
    StartupTrace(GetOutputLog(), label);
}

void ProgramVorlaneGameParts::Trace(const char* text)
{
    DebugPrint(GetOutputLog(), "%s", text);
}

HUD* ProgramVorlaneGameParts::GetHud()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetHud() : nullptr;
}

VlComm* ProgramVorlaneGameParts::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

PhysicsFactory* ProgramVorlaneGameParts::GetPhysicsFactory()
{
    return PhysicsFactory_C::Instance();
}

std::unique_ptr<ClientGameObjectManager> ProgramVorlaneGameParts::CreateObjectManager()
{
    return std::make_unique<ClientGameObjectManager>();
}

std::unique_ptr<NameLabelCanvas> ProgramVorlaneGameParts::CreateNameLabels(ClientGameObjectManager& objects)
{
    return std::make_unique<NamePlateRenderer>(&objects);
}

MusicManager* ProgramVorlaneGameParts::GetMusic()
{
    return MusicManager::IsAvailable() ? MusicManager::Instance() : nullptr;
}

// The zone data the world client fills; made with the world client's targets.
ClientZoneDataManager* ProgramVorlaneGameParts::GetZoneData()
{
    return ClientZoneDataManager::Instance();
}

float ProgramVorlaneGameParts::GetNiceLevel()
{
    VorlaneUI* ui = VorlaneUI::Get();
    UserOptions* options = ui != nullptr ? ui->GetUserOptions() : nullptr;
    return options != nullptr ? options->Current().niceLevel : 0.0f;
}

bool ProgramVorlaneGameParts::IsFreeCamera()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsFreeCamera();
}

bool ProgramVorlaneGameParts::IsMapViewShown()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsMapViewShown();
}

void ProgramVorlaneGameParts::ToggleMapView(bool force)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ToggleMapView(force);
}

void ProgramVorlaneGameParts::ExecuteCommand(const char* line)
{
    if (CommandParser* parser = CommandParser::Global())
        parser->ExecuteLine(line);
}

Audio* ProgramVorlaneGameParts::GetAudio()
{
    return Audio::Instance();
}

bool ProgramVorlaneGameParts::IsSoundDisabled()
{
    return (ClientOptions::Global().diagnosticFlags & kDiagnosticSoundDisabled) != 0;
}

void ProgramVorlaneGameParts::PlaySound2D(const char* name)
{
    if (name != nullptr && *name != '\0')
        Audio::Instance()->Play2D(InternedName(name), 1);
}

void ProgramVorlaneGameParts::PlaySound3D(const char* name, const Vector3d& position, float range,
                                          float volume)
{
    // Server sounds play once, at the priority of the world's sounds.
    constexpr int32_t kServerSoundPriority = 1000;
    if (name != nullptr && *name != '\0')
        Audio::Instance()->Play3D(InternedName(name), 1, AudioVector{position.x, position.y, position.z},
                                  range, volume, kServerSoundPriority);
}

VorlaneEngine* ProgramVorlaneGameParts::GetWorld(bool /*create*/)
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetWorld() : nullptr;
}

WorldEngine* ProgramVorlaneGameParts::GetWorldEngine()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetWorldEngine() : nullptr;
}

bool ProgramVorlaneGameParts::IsWorldConnected()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsConnected();
}

void ProgramVorlaneGameParts::ShowLoadingScreen()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowLoadingScreen();
}

void ProgramVorlaneGameParts::ShowLoadingPage()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->FindPopup("Loading");
}

void ProgramVorlaneGameParts::CloseLoadingScreen()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnLoadingFinished();
}

void ProgramVorlaneGameParts::OnLoginComplete()
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (LoginUI* login = ui != nullptr ? ui->GetLoginUI() : nullptr)
        login->BeginFadeOut();
}

void ProgramVorlaneGameParts::SetTrainingOption(bool training)
{
    ClientOptions& options = ClientOptions::Global();
    if (training)
        options.SetEngineFeature(kFeatureTraining);
    else
        options.ClearEngineFeature(kFeatureTraining);
}

bool ProgramVorlaneGameParts::GetCamera(Vector3d& position, EulerAngles16& angles)
{
    VorlaneUI* ui = VorlaneUI::Get();
    CameraManager* cameras = ui != nullptr ? ui->GetCameraManager() : nullptr;
    return cameras != nullptr && cameras->GetCamera(position, angles);
}

void ProgramVorlaneGameParts::PlayFirstPersonEmote(int32_t emote)
{
    if (VorlaneFirstPerson* view = VorlaneFirstPerson::Get())
        view->PlayEmote(emote);
}

bool ProgramVorlaneGameParts::IsLatencyShown()
{
    UserOptions* options = UserOptions::Instance();
    return options != nullptr && options->Current().showLatency;
}

uint32_t ProgramVorlaneGameParts::GetClientOptionFlags()
{
    return ClientOptions::Global().clientFlags;
}

std::string ProgramVorlaneGameParts::GetLightDefinition()
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? std::string(engine->GetGlobalLightName().Text()) : std::string();
}

void ProgramVorlaneGameParts::SetLightDefinition(const std::string& name)
{
    if (Engine3d* engine = Engine3d::Get(); engine != nullptr && !name.empty())
        engine->SetGlobalLight(InternedName(name.c_str()));
}

MissionScript* ProgramVorlaneGameParts::GetMissionScript()
{
    return MissionScript::Instance();
}

void ProgramVorlaneGameParts::UpdateMissionScript(float seconds)
{
    MissionScript::Instance()->Update(seconds);
}

namespace {

// The offline mission the player selected, or null (training off, or the selection names none).
const OfflineMission* SelectedOfflineMission(OfflineTraining& training)
{
    if (!training.enabled || training.selectedMission < 0 ||
        static_cast<size_t>(training.selectedMission) >= training.missions.size())
        return nullptr;
    return &training.missions[static_cast<size_t>(training.selectedMission)];
}

} // namespace

bool ProgramVorlaneGameParts::GetOfflineTrainingMission(OfflineTrainingMission& mission)
{
    OfflineTraining* training = OfflineTraining::Get();
    const OfflineMission* selected = training != nullptr ? SelectedOfflineMission(*training) : nullptr;
    if (selected == nullptr)
        return false;
    mission.map = selected->mapName.Text();
    mission.point = selected->startPosition;
    mission.yaw = selected->startHeading;
    mission.empirePoints[0] = selected->startPositionVS;
    mission.empirePoints[1] = selected->startPositionNC;
    mission.empirePoints[2] = selected->startPositionTR;
    mission.empireYaws[0] = selected->startHeadingVS;
    mission.empireYaws[1] = selected->startHeadingNC;
    mission.empireYaws[2] = selected->startHeadingTR;
    mission.empire = training->empire;
    mission.started = training->running;
    return true;
}

void ProgramVorlaneGameParts::PrepareOfflineMission()
{
    OfflineTraining* training = OfflineTraining::Get();
    if (training == nullptr || !training->running)
        MissionScript::Instance()->Reset();
}

void ProgramVorlaneGameParts::StartOfflineMission()
{
    OfflineTraining* training = OfflineTraining::Create();
    if (const OfflineMission* selected = SelectedOfflineMission(*training))
        MissionScript::Instance()->Start(selected->scriptName.Text());
    training->running = true;
}
