// The deploy request.
#include "messages/DeployObjectMessage.h"

// Carries a request to deploy an item: who deploys it, what, where, facing which way and when,
// plus a flag and three further values. The full constructor sets the fields and marks the message
// valid, Pack writes them to m_stream, and Unpack reads them back in the same order.
DeployObjectMessage::DeployObjectMessage() = default;

DeployObjectMessage::DeployObjectMessage(const MessageObject* deployer, const MessageObject* item,
                                         std::string_view className, const MessageVector& position,
                                         const MessageAngles& orientation, uint32_t deployTime, bool flag,
                                         uint32_t value1, uint32_t value2, float value3)
    : GameMessage(PPT_DEPLOY_OBJECT), m_deployerGuid(GuidOf(deployer)), m_itemGuid(GuidOf(item)),
      m_deployTime(deployTime), m_position(position), m_orientation(orientation), m_flag(flag),
      m_className(className), m_value1(value1), m_value2(value2), m_value3(value3)
{
    SetValid(true);
}

// Copies the fields and the validity, but builds the base from the type alone, so the contents of
// other's stream are not taken over. A new member must be added to this list by hand, or copies
// will hold its default.
DeployObjectMessage::DeployObjectMessage(const DeployObjectMessage& other)
    : GameMessage(other.GetType()), m_deployerGuid(other.m_deployerGuid), m_itemGuid(other.m_itemGuid),
      m_deployTime(other.m_deployTime), m_position(other.m_position), m_orientation(other.m_orientation),
      m_flag(other.m_flag), m_className(other.m_className), m_value1(other.m_value1),
      m_value2(other.m_value2), m_value3(other.m_value3)
{
    SetValid(other.IsValid());
}

void DeployObjectMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_deployerGuid);
    m_stream.WriteGuid(m_itemGuid);
    m_stream.WriteU32(m_deployTime);
    m_stream.WritePosition(m_position);
    for (int32_t angle : m_orientation)
        m_stream.WriteAngle(angle, 8);
    m_stream.WriteFlag(m_flag);
    m_stream.WriteString(m_className);
    m_stream.WriteU32(m_value1);
    m_stream.WriteU32(m_value2);
    m_stream.WriteFloat(m_value3);
}

void DeployObjectMessage::Unpack()
{
    if (!BeginUnpack(PPT_DEPLOY_OBJECT))
        return;
    m_deployerGuid = m_stream.ReadGuid();
    m_itemGuid = m_stream.ReadGuid();
    m_deployTime = m_stream.ReadU32();
    m_position = m_stream.ReadPosition();
    // Iterates by reference so that each angle is stored in m_orientation. Eight bits per angle
    // must match the loop in Pack.
    for (int32_t& angle : m_orientation)
        angle = m_stream.ReadAngle(8);
    m_flag = m_stream.ReadFlag();
    m_stream.ReadStringLimited(m_className, kMaxClassName);
    m_value1 = m_stream.ReadU32();
    m_value2 = m_stream.ReadU32();
    m_value3 = m_stream.ReadFloat("value3");
}
