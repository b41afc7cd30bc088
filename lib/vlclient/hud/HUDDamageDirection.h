// The damage direction display: one fading arc around the screen centre for each recent hit, pointing to
// where it came from relative to the player's view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UIEllipse;
class UIWidget;

// Hits from one source and direction that follow each other quickly add up in one arc; at most eleven arcs
// exist, the oldest reused when full. The arcs are ellipse widgets owned by the HUD page.
class HUDDamageDirection {
public:
    static constexpr uint32_t kWindowMs = 400;
    static constexpr uint32_t kHeavyWindowMs = 250;
    static constexpr float kHeavyAmount = 15.0f;
    static constexpr int32_t kDirectionTolerance = 682;
    static constexpr float kLargestMerged = 40.0f;
    static constexpr size_t kCapacity = 11;
    static constexpr uint32_t kLifetimeMs = 2000;
    static constexpr float kThickness = 8.0f;

    // Flag bits of an arc.
    static constexpr uint8_t kReplaceNext = 0x1; // the next matching hit replaces the amount
    static constexpr uint8_t kNegative = 0x2;

    struct Arc {
        int32_t direction = 0; // 16384 units a turn
        uint32_t time = 0;     // milliseconds
        float amount = 0.0f;
        uint8_t flags = 0;
        uint16_t source = 0;
        UIEllipse* arc = nullptr;
    };

    // Without a page nothing is recorded.
    HUDDamageDirection() = default;
    explicit HUDDamageDirection(UIWidget* hudPage) : mHudPage(hudPage) {}
    virtual ~HUDDamageDirection() = default;

    // Ages the arcs and turns them with the player's view; arcs past their lifetime leave the page.
    virtual void Update();
    // A hit from the source (its guid) in the direction (16384 units a turn); with refreshOnly a hit that
    // matches a recent arc changes nothing.
    virtual void AddHit(uint16_t source, int32_t direction, float amount, bool refreshOnly);

    const std::vector<Arc>& GetArcs() const { return mArcs; }

protected:
    // The timer's milliseconds.
    virtual uint32_t Now();
    // The yaw of the player's eye (the third eye angle); false without a player client object.
    virtual bool GetPlayerYaw(int32_t& yaw);

private:
    void RestyleArc(Arc& entry, uint32_t time, int32_t yaw);
    bool PlaceArc(Arc& entry, uint32_t time, int32_t yaw);

    UIWidget* mHudPage = nullptr;
    std::vector<Arc> mArcs;
};
