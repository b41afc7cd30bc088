// The time of day, weather and world state messages.
#include "messages/WorldStateMessages.h"

// ---- TimeOfDayMessage

TimeOfDayMessage::TimeOfDayMessage() = default;

TimeOfDayMessage::TimeOfDayMessage(float time, float speed)
    : GameMessage(PPT_TIMEOFDAY), m_time(time), m_speed(speed)
{
    // A message built from its values is marked valid at once; the default constructor makes no
    // such call here.
    SetValid(true);
}

// Writes the time and then the speed, with nothing between them to name the fields, so Unpack has
// to read the two floats in this same order.
void TimeOfDayMessage::Pack()
{
    BeginPack();
    m_stream.WriteFloat(m_time);
    m_stream.WriteFloat(m_speed);
}

void TimeOfDayMessage::Unpack()
{
    // BeginUnpack is given the type this class expects. When it returns false the method leaves
    // before the first read, and the time and speed keep the values they had.
    if (!BeginUnpack(PPT_TIMEOFDAY))
        return;
    m_time = m_stream.ReadFloat("time");
    m_speed = m_stream.ReadFloat("speed");
}

void TimeOfDayMessage::Dump(std::string& text)
{
    // PackIfNeeded runs before any text is added, so the header and the fields are dumped after
    // that step and not halfway through it.
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Time: %.2f", m_time);
    DumpLine(text, "Speed: %.2f", m_speed);
}

// ---- WeatherMessage

WeatherMessage::WeatherMessage() : GameMessage(PPT_WEATHER)
{
}

// Clouds stay in the order they are added. Nothing checks for a repeated id, so two clouds with
// the same id are both packed and dumped.
void WeatherMessage::AddCloud(const WeatherCloud& cloud)
{
    m_clouds.push_back(cloud);
    // The list has just grown, so bytes packed earlier no longer match it.
    MarkChanged();
}

void WeatherMessage::AddStorm(const WeatherStorm& storm)
{
    m_storms.push_back(storm);
    MarkChanged();
}

void WeatherMessage::Pack()
{
    BeginPack();
    // The count goes ahead of the records because Unpack has nothing else to tell it where the
    // clouds end and the storms begin. Two clouds and no storms give 2, two cloud records, then 0.
    m_stream.WriteU32(static_cast<uint32_t>(m_clouds.size()));
    for (const WeatherCloud& cloud : m_clouds) {
        m_stream.WriteU8(cloud.id);
        m_stream.WriteFloat(cloud.locationX);
        m_stream.WriteFloat(cloud.locationY);
        m_stream.WriteFloat(cloud.velocityX);
        m_stream.WriteFloat(cloud.velocityY);
    }
    m_stream.WriteU32(static_cast<uint32_t>(m_storms.size()));
    // A storm record puts its two floats before its two bytes, whereas a cloud record starts with
    // its byte; Unpack relies on both layouts.
    for (const WeatherStorm& storm : m_storms) {
        m_stream.WriteFloat(storm.locationX);
        m_stream.WriteFloat(storm.locationY);
        m_stream.WriteU8(storm.intensity);
        m_stream.WriteU8(storm.radius);
    }
}

void WeatherMessage::Unpack()
{
    if (!BeginUnpack(PPT_WEATHER))
        return;
    // The loops below append, so both lists are emptied first; otherwise a second unpacking would
    // leave the old records ahead of the new ones. This comes after the type check, so a refused
    // message keeps its lists.
    m_clouds.clear();
    m_storms.clear();
    const uint32_t clouds = m_stream.ReadU32();
    for (uint32_t i = 0; i < clouds; ++i) {
        WeatherCloud cloud;
        cloud.id = m_stream.ReadU8();
        // The index goes along with the field's label to tell the records apart: the third cloud
        // passes 2.
        cloud.locationX = m_stream.ReadFloat("clouds.locationX", int(i));
        cloud.locationY = m_stream.ReadFloat("clouds.locationY", int(i));
        cloud.velocityX = m_stream.ReadFloat("clouds.velocityX", int(i));
        cloud.velocityY = m_stream.ReadFloat("clouds.velocityY", int(i));
        m_clouds.push_back(cloud);
    }
    // The storm count directly follows the last cloud record, so it can be read only once the loop
    // above has consumed them all. A count of 0 leaves m_storms empty.
    const uint32_t storms = m_stream.ReadU32();
    for (uint32_t i = 0; i < storms; ++i) {
        WeatherStorm storm;
        storm.locationX = m_stream.ReadFloat("storms.locationX", int(i));
        storm.locationY = m_stream.ReadFloat("storms.locationY", int(i));
        storm.intensity = m_stream.ReadU8();
        storm.radius = m_stream.ReadU8();
        m_storms.push_back(storm);
    }
}

void WeatherMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    // The DumpText formats carry their own line ends, unlike the DumpLine formats. The size is
    // cast because %d expects an int, not a size_t.
    DumpText(text, "Number of Clouds : %d\n", static_cast<int>(m_clouds.size()));
    for (const WeatherCloud& cloud : m_clouds) {
        DumpText(text, "Cloud ID: %d\n", cloud.id);
        DumpText(text, "\tCloud Location: %f %f\n", cloud.locationX, cloud.locationY);
        DumpText(text, "\tCloud Velocity: %f %f\n", cloud.velocityX, cloud.velocityY);
    }
    DumpText(text, "Number of Storms : %d\n", static_cast<int>(m_storms.size()));
    for (const WeatherStorm& storm : m_storms) {
        DumpText(text, "Storm:\n");
        DumpText(text, "\tStorm Location: %f %f\n", storm.locationX, storm.locationY);
        DumpText(text, "\tStorm Intensity: %d\n", storm.intensity);
        DumpText(text, "\tStorm Radius: %d\n", storm.radius);
    }
}

// ---- BuildingInfoUpdateMessage

BuildingInfoUpdateMessage::BuildingInfoUpdateMessage() : GameMessage(PPT_BUILDINGINFOUPDATE)
{
}

// The facility's state is copied into the message, so later changes to the caller's BuildingInfo
// do not reach it.
BuildingInfoUpdateMessage::BuildingInfoUpdateMessage(const BuildingInfo& info)
    : GameMessage(PPT_BUILDINGINFOUPDATE), m_info(info)
{
    SetValid(true);
}

void BuildingInfoUpdateMessage::Pack()
{
    BeginPack();
    // The second arguments are field widths in bits, and Unpack uses the same 16, 16, 4 and 2.
    // Changing a width on one side alone would shift the fields after it.
    m_stream.WriteSigned(m_info.zoneId, 16);
    m_stream.WriteSigned(m_info.mapGuid, 16);
    m_stream.WriteSigned(m_info.resourceLevelIndicator, 4);
    m_stream.WriteEmpire(m_info.hackEmpire);
    m_stream.WriteEmpire(m_info.ownership);
    m_stream.WriteSigned(m_info.generatorState, 2);
    m_stream.WriteFlag(m_info.spawnTubesActive);
}

void BuildingInfoUpdateMessage::Unpack()
{
    if (!BeginUnpack(PPT_BUILDINGINFOUPDATE))
        return;
    m_info.zoneId = m_stream.ReadU16();
    m_info.mapGuid = m_stream.ReadU16();
    // Four bits read as unsigned give 0 to 15, and the two bits of the generator state below give
    // 0 to 3.
    m_info.resourceLevelIndicator = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_info.hackEmpire = m_stream.ReadEmpire();
    m_info.ownership = m_stream.ReadEmpire();
    m_info.generatorState = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_info.spawnTubesActive = m_stream.ReadFlag();
}

void BuildingInfoUpdateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    // The ids are held as int32_t and are cast to match %u; the empires below stay signed, so that
    // none shows as -1.
    DumpLine(text, "Zone ID: %u", static_cast<unsigned>(m_info.zoneId));
    DumpLine(text, "Map Guid: %u", static_cast<unsigned>(m_info.mapGuid));
    DumpLine(text, "Resource Level Indicator: %u", static_cast<unsigned>(m_info.resourceLevelIndicator));
    DumpLine(text, "Hack Empire: %d", m_info.hackEmpire);
    DumpLine(text, "Ownership: %d", m_info.ownership);
    DumpLine(text, "Generator State: %d", m_info.generatorState);
    DumpLine(text, "Building SpawnTubes Active: %d", m_info.spawnTubesActive ? 1 : 0);
}

// ---- ContinentalLockUpdateMessage

ContinentalLockUpdateMessage::ContinentalLockUpdateMessage() : GameMessage(PPT_CONTINENTAL_LOCK_UPDATE)
{
}

ContinentalLockUpdateMessage::ContinentalLockUpdateMessage(int32_t zoneId, int32_t zoneOwner)
    : GameMessage(PPT_CONTINENTAL_LOCK_UPDATE), m_zoneId(zoneId), m_zoneOwner(zoneOwner)
{
    SetValid(true);
}

void ContinentalLockUpdateMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_zoneId, 16);
    m_stream.WriteEmpire(m_zoneOwner);
}

void ContinentalLockUpdateMessage::Unpack()
{
    if (!BeginUnpack(PPT_CONTINENTAL_LOCK_UPDATE))
        return;
    // Takes the same 16 bits that Pack writes for the zone, which leaves the stream at the owner.
    m_zoneId = m_stream.ReadU16();
    m_zoneOwner = m_stream.ReadEmpire();
}

void ContinentalLockUpdateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Zone ID: %u", static_cast<unsigned>(m_zoneId));
    DumpText(text, "     Zone Owner: %d\n", m_zoneOwner);
}

// ---- EmpireIncentivesMessage

EmpireIncentivesMessage::EmpireIncentivesMessage() = default;

EmpireIncentivesMessage::EmpireIncentivesMessage(const PerEmpire& experience, const PerEmpire& hitPoints,
                                                 const PerEmpire& population)
    : GameMessage(PPT_EMPIREINCENTIVES), m_experience(experience), m_hitPoints(hitPoints),
      m_population(population)
{
    SetValid(true);
}

void EmpireIncentivesMessage::Pack()
{
    BeginPack();
    // The three arrays are interleaved by empire, not written one after another: the fifth float
    // is m_hitPoints[1], after the three values of empire 0 and m_experience[1].
    for (size_t i = 0; i < 3; ++i) {
        m_stream.WriteFloat(m_experience[i]);
        m_stream.WriteFloat(m_hitPoints[i]);
        m_stream.WriteFloat(m_population[i]);
    }
}

void EmpireIncentivesMessage::Unpack()
{
    if (!BeginUnpack(PPT_EMPIREINCENTIVES))
        return;
    // Follows the interleaving of Pack. Reading a whole array at a time would put empire 0's hit
    // points into m_experience[1].
    for (size_t i = 0; i < 3; ++i) {
        m_experience[i] = m_stream.ReadFloat("experience", int(i));
        m_hitPoints[i] = m_stream.ReadFloat("hitPoints", int(i));
        m_population[i] = m_stream.ReadFloat("population", int(i));
    }
}

void EmpireIncentivesMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    for (int i = 0; i < 3; ++i) {
        DumpLine(text, "Experience Incentive for empire %d: %.2f", i, m_experience[i]);
        DumpLine(text, "Hit Points Incentive for empire %d: %.2f", i, m_hitPoints[i]);
        DumpLine(text, "Population Percent for empire %d: %.2f", i, m_population[i]);
    }
}

// ---- SetEmpireMessage

SetEmpireMessage::SetEmpireMessage() = default;

SetEmpireMessage::SetEmpireMessage(uint16_t guid, int32_t empire)
    : GameMessage(PPT_SETEMPIRE), m_guid(guid), m_empire(empire)
{
    SetValid(true);
}

void SetEmpireMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteEmpire(m_empire);
}

void SetEmpireMessage::Unpack()
{
    if (!BeginUnpack(PPT_SETEMPIRE))
        return;
    m_guid = m_stream.ReadGuid();
    m_empire = m_stream.ReadEmpire();
}

void SetEmpireMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    // Only 0 to 2 reach EmpireName; -1 or 3 gives "None". The string that c_str() points into
    // lasts until the DumpLine call is over, so the pointer must not be kept longer.
    DumpLine(text, "Empire: %s", m_empire >= 0 && m_empire <= 2 ? EmpireName(m_empire).c_str() : "None");
}
