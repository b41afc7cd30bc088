// Running range searches and reporting who entered and left them.
#include "game_engine/spatial/RangeSearch.h"

#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackMessage.h"
#include "game_engine/spatial/SpherePackSystem.h"
#include "game_engine/spatial/Tree2D.h"

#include <algorithm>
#include <climits>

namespace {

// Numbers the tracking searches; a stored result stamped with the current number was found again.
int32_t g_searchNumber = 0;

// Goes from INT_MAX back to 1, since signed overflow is undefined; 0 is never handed out.
int32_t NextSearchNumber()
{
    g_searchNumber = g_searchNumber == INT_MAX ? 1 : g_searchNumber + 1;
    return g_searchNumber;
}

} // namespace

Vector3d RangeSearch::GetCentre() const
{
    return centreSource ? centreSource->position : fixedCentre;
}

// While the changes are worked out, results still holds the last search and scratch the new one.
// The copy must therefore come last; it makes the new search the one the next run compares with.
void RangeSearch::Run(Tree2D& tree, SpherePackSystem& system, SpherePackContext* scratch)
{
    if ((owner->flags & SearchMessenger::kReportTimers) && (owner->state & SearchMessenger::kTimersPending))
        owner->CheckTimers();
    const int32_t found = tree.FindInRadius(typeMask, GetCentre(), radius, scratch, kMaxResults, 0);
    if (owner->flags & SearchMessenger::kReportRange) {
        // With nothing found, every stored result has left, so no stamping is needed.
        if (found == 0) {
            for (int32_t i = 0; i < resultCount; ++i) {
                owner->CancelTimer(results[i].guid);
                if (results[i].handle)
                    system.Post(owner, kSpherePackLeft, &results[i], results[i].guid);
            }
        } else {
            // Stored guids 5 and 7 against found 7 and 9: 7 is stamped, 9 has no stored match and
            // is posted as entered, and 5, left without the stamp, is posted as left.
            const int32_t stamp = NextSearchNumber();
            for (int32_t n = 0; n < found; ++n) {
                SpherePackContext* stored =
                    std::find_if(results, results + resultCount, [&](const SpherePackContext& result) {
                        // A result whose sphere pack was released is not the one now found under its guid.
                        return result.guid == scratch[n].guid && result.handle;
                    });
                if (stored != results + resultCount)
                    stored->searchStamp = stamp;
                else
                    system.Post(owner, kSpherePackEntered, &scratch[n], 0);
            }
            for (int32_t i = 0; i < resultCount; ++i) {
                if (results[i].searchStamp == stamp)
                    continue;
                // The timer whose id is this guid is cancelled even when the handle is null. The
                // left message is held back then, because RemoveSpherePack deals with a pack that
                // is gone.
                owner->CancelTimer(results[i].guid);
                if (results[i].handle)
                    system.Post(owner, kSpherePackLeft, &results[i], results[i].guid);
            }
        }
    }
    std::copy(scratch, scratch + found, results);
    resultCount = found;
}

void RangeSearch::RemoveSpherePack(const SpherePack& spherePack, SpherePackSystem& system)
{
    for (int32_t i = 0; i < resultCount; ++i) {
        SpherePackContext& result = results[i];
        if (result.guid != spherePack.guid)
            continue;
        // The entry stays in the array with its guid, so the next tracking run can still cancel
        // its timer before the copy replaces it.
        result.handle = nullptr;
        result.meshSequence = nullptr;
        if (owner->flags & SearchMessenger::kReportRange)
            system.Post(owner, kSpherePackGone, nullptr, spherePack.guid);
    }
}
