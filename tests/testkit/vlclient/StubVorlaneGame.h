// A game controller that only takes received messages: what the UI controller asks of it answers nothing.
#pragma once

#include "testkit/vlclient/FakeVorlaneGameParts.h"
#include "vlclient/game/VorlaneGame.h"

namespace testkit {

// Derive from it and override the handlers a test or benchmark watches.
class StubVorlaneGame : public VorlaneGame {
public:
    StubVorlaneGame() : VorlaneGame(StandIn{}, StandInParts()) {}
    void Update(float) override {}
    void ProcessInput(KeyMapManager&) override {}
    void OnActionPressed(int32_t) override {}
    ClientGameObject* GetControlledObject() override { return nullptr; }
    GameObject* GetPlayerObject() override { return nullptr; }
    bool IsPlayerInStationVehicle() override { return false; }
    bool IsPlayerDeadOrWaiting() override { return false; }
    bool IsOffline() override { return false; }
    bool IsHeld() override { return false; }
    void RenderObjects(const ViewState&, float) override {}
    void DrawNameplates() override {}
};

} // namespace testkit
