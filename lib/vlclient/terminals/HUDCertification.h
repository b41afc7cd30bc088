// The certification terminal's pane: the certifications to learn and those held, why one cannot be learnt
// or given up, which others need it, the user's points and the running neutralisation countdown.
#pragma once

#include "vlclient/objects/Updatable.h"
#include "vlclient/terminals/HUDBuySellPane.h"

#include <cstdint>
#include <memory>
#include <string>

class UIRectangle;

class HUDCertification : public HUDBuySellPane, public Updatable {
public:
    static constexpr const char* kPagePath = "CertificationTerminal";
    static constexpr const char* kHelpTopic = "HUDCertification";
    // The user walking farther than this (squared units) closes the panes.
    static constexpr float kMaxUseDistanceSquared = 25.0f;
    // The countdown is redrawn at most this often.
    static constexpr uint32_t kStepMs = 800;

    // Without services the pane reaches the program's world client, game, sounds and clock.
    explicit HUDCertification(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services = nullptr);
    ~HUDCertification() override;

    bool Open(const UIPoint& position) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void Update(const Timer& timer) override;
    // The distance check and, every 800 ms, the countdown; one reload when it ends.
    void UpdateAt(uint32_t nowMs);

    // The texts the pane shows, by certification name.
    UIString GetCertificationText(const std::string& name);
    UIString GetCertificationDescription(const std::string& name);
    UIString GetHasPrerequisiteText(const std::string& name);
    UIString GetIsPrerequisiteText(const std::string& name);
    UIString GetPrerequisiteForText(const std::string& name);
    UIString GetConfirmBuyText(const std::string& name) override;
    UIString GetConfirmSellText(const std::string& name) override;
    // "h:mm:ss", or "m:ss" below an hour.
    static std::string FormatCountdown(uint32_t seconds);

protected:
    std::span<const int32_t> UserEvents() const override;
    bool RowsCarryCertification() const override { return true; }
    void BindMore(UIPage& page) override;
    void ForgetMore() override;
    void UpdateItemInfo() override;
    void BuyOffline(const std::string& name) override;
    void OnUserEvent(const GameObjectEvent& event) override;

private:
    // The rows, both lists back to their first rows, the buttons and every text.
    void Reload();
    void UpdateAvailableCurrency();
    void UpdateUnlearnTime();
    // The empire the terminal's texts are in.
    int32_t TextEmpire() const;

    UIText* mUnlearnTime = nullptr;
    UIRectangle* mUnlearnFrame = nullptr;
    ClientGameObjectManager* mUpdateSet = nullptr;
    uint32_t mLastStepMs = 0;
    bool mCountdownShown = false;
};
