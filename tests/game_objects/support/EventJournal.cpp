// Event lines with their payloads.
#include "support/EventJournal.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"

#include <sstream>

namespace testkit {

namespace {

// Turns game object events into text that tests can compare. Record starts a line with the
// receiver's name, the event id and the object, and Payload adds the fields that belong to that
// id, reading the event as the type the id implies. Object references all pass through Guid, which
// gives "#5" for guid 5 and "-" for null, so a missing object still fills its place in the line.
// The text is made while the event is being delivered, so the journal keeps no pointer to an
// object that may be gone later.
std::string Guid(const GameObject* object)
{
    return object != nullptr ? "#" + std::to_string(object->mGuid) : "-";
}

} // namespace

// Adds one line and one id per call, so the same index in Lines and Ids means the same event until
// Clear empties both. AvatarTestBase::Lines cuts two characters from the front of each line, which
// fits a name of one character and its blank.
void EventJournal::Record(const std::string& who, const GameObjectEvent& event)
{
    std::string line = who + " " + std::to_string(event.id) + " " + Guid(event.object);
    const std::string payload = Payload(event);
    // An event without a payload ends at the object, with no trailing blank that an expected line
    // would have to repeat.
    if (!payload.empty())
        line += " " + payload;
    m_lines.push_back(line);
    m_ids.push_back(event.id);
}

// The id alone selects the cast and nothing checks it, so an event must be of the class its id
// stands for here; a mismatch is undefined behaviour. Tests compare whole lines, so changing a
// label or the order of fields breaks their expected texts.
std::string EventJournal::Payload(const GameObjectEvent& event)
{
    // The stream keeps its default format: a float of 100 prints as "100", fractions are rounded
    // to six significant digits, and a bool prints as 1 or 0.
    std::ostringstream text;
    switch (event.id) {
    case kEventControlledObjectChanged: {
        const auto& e = static_cast<const ControlledObjectChangedEvent&>(event);
        text << "new=" << Guid(e.newObject) << " previous=" << Guid(e.previousObject);
        break;
    }
    // The event carries a bare number here, not an object, so it prints without the "#".
    case kEventGuidInUse:
        text << "guid=" << static_cast<const GuidEvent&>(event).guid;
        break;
    case kEventChildAdded:
    case kEventChildRemoved:
    case kEventSlotOccupied: {
        const auto& e = static_cast<const ChildEvent&>(event);
        text << "child=" << Guid(e.child) << " slot=" << e.slot;
        break;
    }
    case kEventSlotChanged: {
        const auto& e = static_cast<const SlotChangeEvent&>(event);
        text << "from=" << e.oldSlot << " to=" << e.newSlot;
        break;
    }
    case kEventChildSlotChanged: {
        const auto& e = static_cast<const ChildSlotChangeEvent&>(event);
        text << "child=" << Guid(e.child) << " from=" << e.oldSlot << " to=" << e.newSlot;
        break;
    }
    case kEventParentChanged: {
        const auto& e = static_cast<const ParentChangeEvent&>(event);
        // Each side is parent/slot. An object without a parent that moves into slot 2 of guid 7,
        // with an old slot of 0, gives "from=-/0 to=#7/2".
        text << "from=" << Guid(e.oldParent) << "/" << e.oldSlot << " to=" << Guid(e.newParent) << "/"
             << e.newSlot;
        break;
    }
    case kEventHealthChanged:
    case kEventShieldStrengthChanged:
        // The event's value is labelled as the old one; the current value is not part of the line.
        text << "old=" << static_cast<const FloatValueEvent&>(event).value;
        break;
    case kEventStateChanged: {
        const auto& e = static_cast<const StateChangeEvent&>(event);
        text << "state=" << e.stateId << (e.added ? " added" : " removed");
        break;
    }
    case kEventStateProgress: {
        const auto& e = static_cast<const StateProgressEvent&>(event);
        text << "state=" << e.stateId << " value=" << e.value;
        break;
    }
    case kEventInteractionObjectChanged: {
        const auto& e = static_cast<const InteractionChangeEvent&>(event);
        // The old object comes first here, while the controlled and held object events print the
        // new one first.
        text << "old=" << Guid(e.oldObject) << " new=" << Guid(e.newObject);
        break;
    }
    case kEventMembershipChanged: {
        const auto& e = static_cast<const MembershipEvent&>(event);
        text << (e.member ? "member" : "not-member") << " key=" << e.key;
        break;
    }
    case kEventArmorReplaced:
        // Only the presence of an armour is recorded, so two different armours give the same text.
        text << (static_cast<const ArmorChangedEvent&>(event).armor != nullptr ? "armor" : "none");
        break;
    case kEventBattleExperienceChanged:
    case kEventCommandExperienceChanged:
        text << "old=" << static_cast<const UnsignedValueEvent&>(event).value;
        break;
    case kEventEquipmentLockTimeSet:
    case kEventGriefPointsChanged:
        text << "old=" << static_cast<const FloatValueEvent&>(event).value;
        break;
    case kEventCertificationChanged: {
        const auto& e = static_cast<const CertificationEvent&>(event);
        text << (e.added ? "added " : "removed ") << e.name.Text();
        break;
    }
    case kEventLinkedValueChanged:
        text << "old=" << static_cast<const LinkedValueEvent&>(event).value;
        break;
    case kEventFirstTimeEvent: {
        const auto& e = static_cast<const FirstTimeEventsEvent&>(event);
        text << "names=";
        // The comma goes before every name but the first: a and b give "names=a,b", and an empty
        // list leaves "names=" with nothing after it.
        for (size_t i = 0; i < e.names.size(); ++i)
            text << (i > 0 ? "," : "") << e.names[i].Text();
        text << " subject=" << Guid(e.subject);
        break;
    }
    case kEventExperienceEventAnnounced:
    case kEventObjectNotice: {
        const auto& e = static_cast<const SubjectEvent&>(event);
        text << "subject=" << Guid(e.subject) << " name=" << e.name.Text();
        break;
    }
    case kEventImplantActiveChanged:
    case kEventImplantChanged:
    case kEventImplantEnabledChanged: {
        const auto& e = static_cast<const ImplantEvent&>(event);
        text << "slot=" << e.slot << " type=" << e.implantType << " flag=" << e.flag;
        break;
    }
    case kEventImplantProbationChanged:
    case kEventSquadSearchChanged:
        text << "value=" << static_cast<const BoolValueEvent&>(event).value;
        break;
    case kEventBattleRankChanged:
    case kEventCertificationPointsSet:
    case kEventCommandRankChanged:
    case kEventImplantSlotCountChanged:
    case kEventServerBytesSet:
    case kEventItemTimerSet:
    case kEventDeconstructionStarted:
    case kEventQuantityChanged:
        text << "value=" << static_cast<const IntValueEvent&>(event).value;
        break;
    case kEventHeldObjectChanged: {
        const auto& e = static_cast<const HeldObjectEvent&>(event);
        text << "new=" << Guid(e.newObject) << " old=" << Guid(e.oldObject);
        break;
    }
    case kEventFavoriteChanged: {
        const auto& e = static_cast<const FavoriteEvent&>(event);
        // The string is built from iterators, which converts the name one character at a time;
        // plain ASCII names come through unchanged.
        text << "index=" << e.index << " name=" << std::string(e.name.begin(), e.name.end());
        break;
    }
    case kEventShortcutSet: {
        // The three texts are joined by commas without quotes, so three empty ones still leave
        // ",," between the kind and the slot.
        const auto& e = static_cast<const ShortcutEvent&>(event);
        text << "index=" << e.index << " kind=" << e.kind << " " << e.text1 << "," << e.text2 << ","
             << e.text3 << " slot=" << e.slot;
        break;
    }
    case kEventControlledVehicleChanged:
    case kEventWarpgateEntered:
    case kEventWarpgateUsed:
        text << "other=" << Guid(static_cast<const RelatedObjectEvent&>(event).other);
        break;
    case kEventClientActiveChanged:
        text << "value=" << static_cast<const BoolValueEvent&>(event).value;
        break;
    case kEventProjectileBounced:
    case kEventProjectileDetonated:
    case kEventProjectileDud: {
        const auto& e = static_cast<const ProjectileImpactEvent&>(event);
        // Writes a vector as "(1,0,0)", without blanks, for both the point and the normal.
        const auto vector = [&text](const Vector3d& v) {
            text << "(" << v.x << "," << v.y << "," << v.z << ")";
        };
        text << "hit=" << Guid(e.hit) << " at=";
        vector(e.point);
        text << " n=";
        vector(e.normal);
        break;
    }
    case kEventFlightStateChanged: {
        const auto& e = static_cast<const StateTransitionEvent&>(event);
        text << "new=" << e.newState << " old=" << e.oldState;
        break;
    }
    case kEventHackStateChanged: {
        const auto& e = static_cast<const HackStateEvent&>(event);
        text << "previous=" << e.previousEmpire << " new=" << e.newEmpire;
        break;
    }
    case kEventBuildingDeployablesChanged: {
        const auto& e = static_cast<const DeployableEvent&>(event);
        text << "deployable=" << Guid(e.deployable) << " change=" << e.change;
        break;
    }
    // An id not listed above gives an empty payload, and Record then writes the line without one.
    // A new event with fields needs its own case, or its fields never reach the journal.
    default:
        break;
    }
    return text.str();
}

} // namespace testkit
