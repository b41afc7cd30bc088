// The damage direction display: merging hits into arcs, styling, placing and ageing them.
#include "vlclient/hud/HUDDamageDirection.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "ui/widgets/UIEllipse.h"
#include "utils/Timer.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UIColor kPositiveColour{255, 0, 0, 255};
constexpr UIColor kNegativeColour{255, 255, 0, 255};
// Limits of the drawn span in degrees: an amount of 3 is drawn 5 wide and one of 120 is drawn 90
// wide.
constexpr float kMinimumSpan = 5.0f;
constexpr float kMaximumSpan = 90.0f;
constexpr int32_t kLargestSize = 300;
constexpr float kSizeShrink = 80.0f;

} // namespace

uint32_t HUDDamageDirection::Now()
{
    Timer* timer = Timer::Instance();
    // Without a timer the time stands at 0, so arcs neither age nor leave the merge window.
    return timer != nullptr ? timer->GetMilliseconds() : 0;
}

bool HUDDamageDirection::GetPlayerYaw(int32_t& yaw)
{
    VorlaneGame* game = VorlaneGame::Get();
    ClientGameObject* player = game != nullptr ? game->GetPlayer() : nullptr;
    // On false the caller's yaw is left untouched.
    if (player == nullptr)
        return false;
    Vector3d eye;
    EulerAngles16 angles;
    player->GetEyePoint(eye, angles);
    yaw = angles.z;
    return true;
}

void HUDDamageDirection::AddHit(uint16_t source, int32_t direction, float amount, bool refreshOnly)
{
    if (mHudPage == nullptr)
        return;
    // The sign is taken before the amount is made absolute; from here on only the flag carries it.
    // An amount of 0 counts as positive.
    const bool negative = amount < 0.0f;
    amount = std::fabs(amount);
    // Hits of 15 or more merge only with arcs younger than 250 ms, lighter ones with arcs younger
    // than 400 ms.
    const uint32_t window = amount >= kHeavyAmount ? kHeavyWindowMs : kWindowMs;
    const uint32_t now = Now();

    // The first matching arc that takes the hit is chosen; the merge test does not wrap at half a turn.
    Arc* chosen = nullptr;
    for (Arc& entry : mArcs) {
        const int32_t difference = entry.direction - direction;
        if (entry.source != source || ((entry.flags & kNegative) != 0) != negative ||
            difference <= -kDirectionTolerance || difference >= kDirectionTolerance)
            continue;
        // A merge does not renew entry.time, so the window runs from the arc's first hit and the
        // arc fades on its first schedule. The unsigned difference stays right when the timer
        // wraps.
        if (now - entry.time < window) {
            if (refreshOnly)
                return;
            if (entry.flags & kReplaceNext) {
                entry.amount = amount;
                entry.flags &= ~kReplaceNext;
            } else if (amount <= kLargestMerged) {
                // The sum is not capped here, only the drawn span is: 30, 40 and 40 add up to 110
                // and are drawn as 90.
                entry.amount += amount;
            } else {
                // A hit above kLargestMerged is not added to this arc. The search goes on, and
                // without another match the hit gets an arc of its own.
                continue;
            }
        } else if ((entry.flags & kReplaceNext) && !refreshOnly) {
            entry.amount = amount;
            entry.flags &= ~kReplaceNext;
        } else {
            continue;
        }
        chosen = &entry;
        break;
    }

    if (chosen == nullptr) {
        if (mArcs.size() < kCapacity) {
            auto* ellipse = new UIEllipse;
            if (!mHudPage->AddChild(ellipse)) {
                // The page did not take the ellipse, so it is destroyed here and the hit is
                // dropped.
                ellipse->Destroy();
                return;
            }
            mArcs.push_back(
                {direction, now, amount, static_cast<uint8_t>(negative ? kNegative : 0), source, ellipse});
            chosen = &mArcs.back();
        } else {
            // The oldest arc (the first on a tie) is reused; ages are unsigned so the timer may wrap.
            chosen = &*std::max_element(mArcs.begin(), mArcs.end(), [now](const Arc& a, const Arc& b) {
                return now - a.time < now - b.time;
            });
            chosen->direction = direction;
            chosen->source = source;
            chosen->time = now;
            chosen->amount = amount;
            chosen->flags = static_cast<uint8_t>((chosen->flags & ~kNegative) | (negative ? kNegative : 0));
        }
    }

    int32_t yaw = 0;
    // Passing the arc's own time makes its age 0, so it is drawn at full opacity until the next
    // Update applies its real age.
    if (GetPlayerYaw(yaw))
        RestyleArc(*chosen, chosen->time, yaw);
}

void HUDDamageDirection::RestyleArc(Arc& entry, uint32_t time, int32_t yaw)
{
    entry.arc->SetColor((entry.flags & kNegative) ? kNegativeColour : kPositiveColour);
    entry.arc->SetThickness(kThickness);
    const float span = std::clamp(entry.amount, kMinimumSpan, kMaximumSpan);
    // The span in degrees, centred on the direction.
    entry.arc->SetArc(-span / 720.0f, span / 720.0f);
    PlaceArc(entry, time, yaw);
}

bool HUDDamageDirection::PlaceArc(Arc& entry, uint32_t time, int32_t yaw)
{
    const uint32_t age = time - entry.time;
    // At exactly 2000 ms the arc is still placed, with opacity 0; past that the caller is told to
    // remove it.
    if (age > kLifetimeMs)
        return false;
    // The factor is one over kLifetimeMs, so the two must change together. At an age of 500 ms the
    // opacity is 0.75.
    const float opacity = static_cast<float>(kLifetimeMs - age) * 0.0005f;
    entry.arc->SetOpacity(opacity);
    // The mask brings negative differences back into 0..16383, and 4096 adds a quarter turn. With
    // yaw 0 and direction 8192 the sum is -4096, which becomes 12288, or 0.75 of a turn.
    const int32_t turn = (yaw - entry.direction + 4096) & 16383;
    entry.arc->SetRotation(static_cast<float>(turn) / 16384.0f);
    // The arc grows as it fades: 220 at full opacity, 260 at half and 300 at the end.
    const int32_t size = kLargestSize - static_cast<int32_t>(std::lround(opacity * kSizeShrink));
    entry.arc->SetSize({size, size});
    entry.arc->SetLocation(mHudPage->GetWidth() / 2 - size / 2, mHudPage->GetHeight() / 2 - size / 2);
    return true;
}

void HUDDamageDirection::Update()
{
    if (mArcs.empty() || mHudPage == nullptr)
        return;
    int32_t yaw = 0;
    // Without a player the arcs are neither moved nor removed; their ages are caught up at the
    // next Update that has one.
    if (!GetPlayerYaw(yaw))
        return;
    const uint32_t now = Now();
    for (size_t i = 0; i < mArcs.size();) {
        if (PlaceArc(mArcs[i], now, yaw)) {
            ++i;
            continue;
        }
        // The widget leaves the page while the entry still holds its pointer. The index then stays
        // put, because erasing moves the next arc into this place.
        mHudPage->RemoveChild(mArcs[i].arc);
        mArcs.erase(mArcs.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
