// The implant terminal's pane: the implants to fit and those fitted, the free implant slots, the terminal's
// sound while shown, and the player leaving the terminal's seat when it is cancelled or goes.
#pragma once

#include "vlclient/terminals/HUDBuySellPane.h"

#include <cstdint>
#include <memory>
#include <string>

class HUDImplant : public HUDBuySellPane {
public:
    static constexpr const char* kPagePath = "ImplantTerminal";
    static constexpr const char* kHelpTopic = "HUDImplant";
    static constexpr const char* kTerminalSound = "implant_terminal_use.wav";

    // Without services the pane reaches the program's world client, game, sounds and the player's avatar.
    explicit HUDImplant(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services = nullptr);
    // Asks the player to leave the terminal's vehicle when the player sits in it, then lets everything go.
    ~HUDImplant() override;

    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;

    // The free implant slots of the user's avatar, among its slot count.
    int32_t CountFreeSlots() const;
    UIString GetImplantDescription(const std::string& name);
    UIString GetConfirmBuyText(const std::string& name) override;
    UIString GetConfirmSellText(const std::string& name) override;
    bool IsSoundPlaying() const { return mSound != 0; }

protected:
    std::span<const int32_t> UserEvents() const override;
    void UpdateItemInfo() override;
    void OnUserEvent(const GameObjectEvent& event) override;
    // A hacked or unpowered building acts as Cancel.
    void OnBuildingLost() override;

private:
    // The rows, both lists back to their first rows, the buttons, the information and the free slots.
    void Refresh();
    void UpdateAvailableCurrency();
    void StopSound();
    // Asks the player to leave the terminal's vehicle, once.
    void DismountFromTerminal();

    uint32_t mSound = 0;
};
