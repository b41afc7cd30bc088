// Golden table of the deploy request: the class name's cap on receipt and the 8-bit orientation angles.
#include "messages/DeployObjectMessage.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testkit::FakeMessageObject;

namespace {

// Builds the same request around any class name, so that the rows differ only in the length of the
// name. The deployer and the item are locals that end with this call, so the message must take
// their guids in its constructor.
std::unique_ptr<DeployObjectMessage> Deploy(const std::string& className)
{
    const FakeMessageObject deployer(0x0102), item(0x0304);
    return std::make_unique<DeployObjectMessage>(&deployer, &item, className, MessageVector{},
                                                 MessageAngles{8192, 0, 16383}, 1500, true, 7, 8, 2.5f);
}

} // namespace

TEST(DeployObjectMessage, GoldenTable)
{
    // The flag sits at bit 152, so the name's prefix is shifted by one bit: a set flag and 0x83
    // give C1 80, the last seven bits being padding up to bit 168. The angle 16383 is sent as 0x7F
    // and comes back as 16256. The long name is sent with all 70 characters and cut by the
    // receiver.
    testkit::ExpectGoldenTable<DeployObjectMessage>({
        {"turret",
         [] { return Deploy("abc"); },
         "5C 02 01 04 03 DC 05 00 00 00 00 00 00 00 00 00 40 00 7F C1 80 61 62 63 07 00 00 00 08 00 00 00 00 "
         "00 20 40",
         288,
         [](const DeployObjectMessage& m) {
             EXPECT_EQ(m.GetDeployerGuid(), 0x0102);
             EXPECT_EQ(m.GetItemGuid(), 0x0304);
             EXPECT_EQ(m.GetDeployTime(), 1500u);
             EXPECT_EQ(m.GetOrientation(), (MessageAngles{8192, 0, 16256}));
             EXPECT_TRUE(m.GetFlag());
             EXPECT_EQ(m.GetClassName(), "abc");
             EXPECT_EQ(m.GetValue1(), 7u);
             EXPECT_EQ(m.GetValue2(), 8u);
             EXPECT_EQ(m.GetValue3(), 2.5f);
         },
         {"Message type:   92 (PPT_DEPLOY_OBJECT)"}},
        {"a 70-character class name travels whole and is kept to 63",
         [] { return Deploy(std::string(70, 'k')); }, "", 153 + 7 + 8 + 70 * 8 + 96,
         [](const DeployObjectMessage& m) {
             EXPECT_EQ(m.GetClassName(), std::string(63, 'k'));
             EXPECT_EQ(m.GetValue3(), 2.5f) << "the fields after the name stay in step";
         }},
    });

    const std::unique_ptr<DeployObjectMessage> original = Deploy("spitfire");
    // The original has not been packed, so the copy has to carry the type and the fields
    // themselves.
    const DeployObjectMessage copy(*original);
    EXPECT_EQ(copy.GetType(), PPT_DEPLOY_OBJECT);
    EXPECT_EQ(copy.GetClassName(), "spitfire");
    EXPECT_EQ(copy.GetOrientation(), original->GetOrientation());

    // Deployer and item are both optional. A null pointer is stored as guid 0.
    const DeployObjectMessage nobody(nullptr, nullptr, "x", {}, {}, 1000, false, 0, 0, 0.0f);
    EXPECT_EQ(nobody.GetDeployerGuid(), 0);
    EXPECT_EQ(nobody.GetItemGuid(), 0);
}
