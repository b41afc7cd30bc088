// The training carrier's bay in the running program with the loopback world server, on the training map's
// own classes: the world server names the training buggy behind the carrier the cargo the carrier loads, and
// the carrier puts out its bay's floor, ramp and head wall, which it moves with it every frame.
#include "support/TrainingVehicleWorldTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/AttachmentMessages.h"
#include "physics/StaticModelRecord.h"
#include "testkit/StepTrace.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Grounds = TrainingGroundsWriter;

const std::string kToken = "e2e-token-carrier-bay-0123456789";
constexpr uint16_t kBuggyGuid = 430;
constexpr uint16_t kCarrierGuid = 431;
// The carrier's pilot seat is its slot 0, its bay slot 1; the bay's state as the world server sends it.
constexpr int32_t kBaySlot = 1;
constexpr int32_t kBayOpening = 1;
const Vector3d kCarrierAt = Grounds::kCarrierAt;
// The buggy behind the ramp's foot, facing the carrier's tail (both face north).
const Vector3d kBuggyFrom = kCarrierAt + Vector3d{0.0f, Grounds::kRampFoot - 6.0f, 0.5f};

class CarrierBayInWorldTest : public endtoend::TrainingVehicleWorldTest {
protected:
    void SetUp() override
    {
        SetUpPlaced(kToken, Definitions(),
                    {{"soldier", kSoldierGuid, kBuggyFrom + Vector3d{-3.0f, 0.0f, 0.5f}},
                     {Grounds::kBuggy, kBuggyGuid, kBuggyFrom},
                     {Grounds::kCarrier, kCarrierGuid, kCarrierAt}});
        client.headless = true;
    }
    void SendBayState(uint16_t mounting, uint16_t dismounting, int32_t state)
    {
        CargoMountPointStatusMessage status(kCarrierGuid, 0, mounting, dismounting, kBaySlot, state);
        client.world.SendRecords({&status});
    }
};

// While it loads, the carrier moves its bay's models with it every frame, each to its own place in the bay:
// the floor over its middle, the ramp behind it and the head wall before it, as the "dropship_fixed" template
// puts them.
TEST_F(CarrierBayInWorldTest, TheBaysFloorRampAndWallKeepTheirPlacesAsTheCarrierMovesThem)
{
    struct Place {
        const char* cookie;
        Vector3d offset;
    };
    const Place places[] = {{"platform", {0.0f, 0.0f, 0.7f}}, {"ramp", {0.0f, -5.43f, 0.3f}},
                            {"wall", {0.0f, 3.35f, 1.5f}}};
    int loadedFrames = 0;
    std::vector<std::string> misplaced;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server names the buggy the cargo the carrier loads: the bay's models are out",
         "the carrier has moved them for twenty frames"},
        [&](testkit::StepTrace& t) {
            GameObject* buggy = Object(kBuggyGuid);
            GameObject* carrier = Object(kCarrierGuid);
            auto* bay = carrier != nullptr ? dynamic_cast<ClientFlightVehicle*>(carrier->mClientObject) : nullptr;
            if (buggy == nullptr || bay == nullptr)
                return;
            switch (t.Next()) {
            case 4:
                if (bay->GetLoadingVehicle() == nullptr)
                    SendBayState(kBuggyGuid, 0, kBayOpening);
                t.Check(bay->GetFixedModels().size() == 3);
                break;
            case 5:
                if (!t.Check(++loadedFrames >= 20))
                    break;
                for (const StaticModelRecord* record : bay->GetFixedModels())
                    for (const Place& place : places) {
                        if (record->cookie.Text() != std::string(place.cookie))
                            continue;
                        const Vector3d at{record->transform.m[3][0], record->transform.m[3][1],
                                          record->transform.m[3][2]};
                        const Vector3d d = at - (carrier->mPosition + place.offset);
                        // The carrier stands nearly level: its pitch moves the ramp's end a little.
                        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > 0.2f)
                            misplaced.push_back(place.cookie);
                    }
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(misplaced.empty()) << misplaced.size() << " of the bay's models away from their places";
}

} // namespace
