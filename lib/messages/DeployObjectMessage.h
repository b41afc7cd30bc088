// The request to deploy an item that the player carries at a chosen place.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <string_view>

// Type 92: deploy a carried item (a turret, a mine, a spawn point) as an object of a class at a place.
class DeployObjectMessage : public GameMessage {
public:
    // The receiver keeps at most this many characters of the class name.
    static constexpr size_t kMaxClassName = 63;

    DeployObjectMessage();
    // deployer and item may be null (guid 0).
    DeployObjectMessage(const MessageObject* deployer, const MessageObject* item, std::string_view className,
                        const MessageVector& position, const MessageAngles& orientation, uint32_t deployTime,
                        bool flag, uint32_t value1, uint32_t value2, float value3);
    // Copies the fields of another request.
    DeployObjectMessage(const DeployObjectMessage& other);

    void Pack() override;
    void Unpack() override;

    uint16_t GetDeployerGuid() const { return m_deployerGuid; }
    uint16_t GetItemGuid() const { return m_itemGuid; }
    uint32_t GetDeployTime() const { return m_deployTime; }
    const MessageVector& GetPosition() const { return m_position; }
    const MessageAngles& GetOrientation() const { return m_orientation; }
    bool GetFlag() const { return m_flag; }
    const std::string& GetClassName() const { return m_className; }
    uint32_t GetValue1() const { return m_value1; }
    uint32_t GetValue2() const { return m_value2; }
    float GetValue3() const { return m_value3; }

private:
    uint16_t m_deployerGuid = 0;
    uint16_t m_itemGuid = 0;
    uint32_t m_deployTime = 0;
    MessageVector m_position;
    MessageAngles m_orientation{};
    bool m_flag = false;
    std::string m_className;
    uint32_t m_value1 = 0;
    uint32_t m_value2 = 0;
    float m_value3 = 0.0f;
};
