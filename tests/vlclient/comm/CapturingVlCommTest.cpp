// The test kit's capturing world client: what the typed senders hand over is read back as the server reads
// it.
#include "testkit/vlclient/CapturingVlComm.h"

#include "messages/InventoryMessages.h"

#include <gtest/gtest.h>

#include <string>

TEST(CapturingVlComm, SendersAreReadBackAsTheServerReadsThem)
{
    testkit::CapturingVlComm comm;
    comm.SendItemTransaction(40, 1, 250, std::string(70, 'x'), 3, 41);
    comm.SendInventoryFavoritesDelete(20, 4);
    ASSERT_EQ(comm.sent.size(), 2u);
    EXPECT_TRUE(comm.sent[0].reliable);

    const auto transaction = comm.Unpacked<ItemTransactionMessage>(0);
    ASSERT_NE(transaction, nullptr);
    EXPECT_EQ(transaction->GetTerminalGuid(), 40);
    EXPECT_EQ(transaction->GetTransactionType(), 1);
    EXPECT_EQ(transaction->GetTransactionSlotIndex(), 250);
    EXPECT_EQ(transaction->GetItemName(), std::string(ItemTransactionMessage::kMaxItemName, 'x'));
    EXPECT_EQ(transaction->GetItemGuid(), 41);
    // Through the factory each message is of its own type; read as another type it is refused.
    ASSERT_NE(comm.Received(1), nullptr);
    EXPECT_EQ(comm.Received(1)->GetType(), comm.Types()[1]);
    EXPECT_EQ(comm.Last<ItemTransactionMessage>(), nullptr);

    // A closed connection hands nothing over.
    comm.connected = false;
    comm.SendInventoryFavoritesDelete(20, 5);
    EXPECT_EQ(comm.sent.size(), 2u);
}
