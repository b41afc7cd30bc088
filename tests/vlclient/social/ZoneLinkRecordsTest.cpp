// Certification bit sets by name, and copies of the zone's building and warp-gate link records.
#include "game_objects/definitions/CertificationCatalog.h"
#include "vlclient/game/ZoneDataRecords.h"
#include "vlclient/social/CertificationBits.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(CertificationBits, EachNameSetsAndClearsTheBitOfItsIdAndAnUnknownNameChangesNothing)
{
    // Id 31 is the last one that fits four bytes: 31 / 8 is byte 3 and 31 % 8 is bit 7, so the
    // expected byte is 0x80.
    const InternedName last = GetCertificationName(31);
    ASSERT_EQ(GetCertificationId(last), 31);
    std::array<uint8_t, 4> bits{};
    const std::vector<InternedName> names = {last, InternedName("no_such_certification")};
    SetCertificationBits(bits, names);
    EXPECT_EQ(bits, (std::array<uint8_t, 4>{0, 0, 0, 0x80}));

    std::vector<InternedName> all;
    GetAllCertificationNames(all);
    bits.fill(0);
    SetCertificationBits(bits, all);
    // The index id / 8 stays inside the array only while the catalog's ids are below 32; a larger
    // id needs a longer set here.
    for (InternedName name : all) {
        const int32_t id = GetCertificationId(name);
        EXPECT_NE(bits[static_cast<size_t>(id / 8)] & (1 << (id % 8)), 0) << name.Text();
    }
    const std::array<uint8_t, 4> full = bits;
    ClearCertificationBits(bits, names);
    // Only bit 7 of byte 3 may go, hence the mask 0x7F; the unknown name must clear nothing.
    EXPECT_EQ(bits[3], full[3] & 0x7F);
    EXPECT_EQ(bits[0], full[0]);

    // A set too short for an id is left alone.
    std::array<uint8_t, 3> shorter{};
    // Three bytes hold ids 0 to 23, so id 31 would fall on byte 3, past the end, and has to be
    // skipped.
    SetCertificationBits(shorter, names);
    EXPECT_EQ(shorter, (std::array<uint8_t, 3>{}));
}

TEST(ZoneLinkRecords, CopiesKeepEveryField)
{
    BuildingLink building(4, 100, 200);
    EXPECT_EQ(building.remoteZone, 0);
    EXPECT_EQ(building.remoteGuid, 0);
    building.remoteZone = 6;
    building.remoteGuid = 300;
    const BuildingLink buildingCopy(building);
    EXPECT_EQ(buildingCopy.zoneId, 4);
    EXPECT_EQ(buildingCopy.guidA, 100);
    EXPECT_EQ(buildingCopy.guidB, 200);
    EXPECT_EQ(buildingCopy.remoteZone, 6);
    EXPECT_EQ(buildingCopy.remoteGuid, 300);

    const WarpgateLink gate(1, 10, 2, 20, 3);
    const WarpgateLink gateCopy(gate);
    EXPECT_EQ(gateCopy.zoneA, 1);
    EXPECT_EQ(gateCopy.guidA, 10);
    EXPECT_EQ(gateCopy.zoneB, 2);
    EXPECT_EQ(gateCopy.guidB, 20);
    EXPECT_EQ(gateCopy.empire, 3);
    // A default link has empire -1, which keeps it apart from a link that was given an empire
    // number.
    EXPECT_EQ(WarpgateLink().empire, -1);
}

} // namespace
