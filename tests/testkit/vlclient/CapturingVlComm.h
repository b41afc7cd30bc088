// A world client whose connection counts as open and keeps every message handed to it, read back as the
// server would read it.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageFactory.h"
#include "vlclient/comm/VlComm.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace testkit {

// The typed senders run their whole common path (log, pack, count) and the packed bytes land here instead of
// on a socket. It starts online (Init(false)): the connection wrapper is made but never opened.
class CapturingVlComm : public VlComm {
public:
    CapturingVlComm() { Init(false); }

    struct Sent {
        std::vector<uint8_t> bytes;
        bool reliable = false;
    };

    bool IsConnected() const override { return connected; }
    bool Send(const uint8_t* data, int length, bool reliable) override
    {
        sent.push_back({std::vector<uint8_t>(data, data + length), reliable});
        return true;
    }
    using VlComm::Send;

    // The message type of every captured message, in order.
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (const Sent& message : sent)
            types.push_back(message.bytes.empty() ? -1 : message.bytes[0]);
        return types;
    }
    // The captured message at the index unpacked as the type M; null when there is none or it does not
    // unpack as M.
    template <class M> std::unique_ptr<M> Unpacked(size_t index) const
    {
        if (index >= sent.size())
            return nullptr;
        auto message = std::make_unique<M>();
        const std::vector<uint8_t>& bytes = sent[index].bytes;
        return message->UnpackFrom(bytes.data(), bytes.size()) ? std::move(message) : nullptr;
    }
    // The last captured message unpacked as M.
    template <class M> std::unique_ptr<M> Last() const
    {
        return sent.empty() ? nullptr : Unpacked<M>(sent.size() - 1);
    }
    // The captured message at the index unpacked through the message factory, as the receiver's dispatcher
    // would; null for an unknown type.
    std::unique_ptr<GameMessage> Received(size_t index) const
    {
        if (index >= sent.size() || sent[index].bytes.empty())
            return nullptr;
        std::unique_ptr<GameMessage> message = CreateMessage(sent[index].bytes[0]);
        if (message)
            message->UnpackFrom(sent[index].bytes.data(), sent[index].bytes.size());
        return message;
    }

    std::vector<Sent> sent;
    bool connected = true;
};

} // namespace testkit
