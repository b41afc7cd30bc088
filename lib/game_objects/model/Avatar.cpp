// The avatar's construction and lifetime, its overrides of the game object, its identity, its armour and
// the backpack grid that the armour sizes.
#include "game_objects/model/Avatar.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/CharacterName.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/Vehicle.h"
#include "utils/AsciiCase.h"
#include "utils/Timer.h"

#include <algorithm>
#include <new>

namespace {

// By armour type code: the armour type name and its part of the armour class name.
struct ArmorTypeNames {
    const char* name;
    const char* classPart;
};
// Rows are found by code, so their order is fixed; code 4 has no names and holds nulls to keep 5
// at its index. Text is matched against the first column and record names are built from the
// second, and the two differ for code 5: "def" against "si".
constexpr ArmorTypeNames kArmorTypeNames[] = {
    {"lite", "lite"}, {"med", "med"}, {"hev", "hev"}, {"sth", "sth"}, {nullptr, nullptr}, {"def", "si"},
};
// The codes that have a name, in the order names are looked up.
constexpr int32_t kNamedArmorTypes[] = {0, 1, 2, 3, 5};

// By subtype code: the subtype name and the heavy armour class name's suffix.
struct ArmorSubtypeNames {
    const char* name;
    const char* suffix;
};
constexpr ArmorSubtypeNames kArmorSubtypeNames[] = {
    {"non", ""}, {"per", "_antipersonnel"}, {"veh", "_antivehicular"}, {"air", "_antiaircraft"}};

constexpr const char* kSexNames[] = {"NONE", "MALE", "FEMALE"};
constexpr const char* kSexLetters[] = {"N", "M", "F"};
constexpr const char* kEmpireParts[] = {"tr", "nc", "vs"};

bool IsScanBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%Ns" field: blanks skipped, then up to width characters up to the next blank. False at the end.
bool ScanField(std::string_view& rest, size_t width, std::string& field)
{
    size_t start = 0;
    while (start < rest.size() && IsScanBlank(rest[start]))
        ++start;
    if (start == rest.size())
        return false;
    size_t end = start;
    while (end < rest.size() && end - start < width && !IsScanBlank(rest[end]))
        ++end;
    field.assign(rest.substr(start, end - start));
    // Cuts off only what was read, so characters beyond the width become the start of the next
    // field.
    rest.remove_prefix(end);
    return true;
}

} // namespace

// Takes empire, sex and armour type from the class name straight into the members; a part that is
// not recognised leaves its member as it was initialised. ApplyClassName does the same through the
// setters, with their events and armour rebuilds.
Avatar::Avatar(AvatarProperties* properties, uint16_t guid)
    : GameObject(properties, guid), mAvatarProperties(properties), mNeutralizeStart(SecondsNow()),
      mNeutralizeName(NullName()), mEquipmentLockStart(SecondsNow())
{
    // The object has no client listener yet: the class name's values are stored without events and the
    // armour is built by the first change that needs it.
    std::string empire;
    std::string sex;
    std::string armor;
    if (!ParseClassName(GetClassName(), empire, sex, armor))
        return;
    const int32_t empireCode = EmpireFromTag(empire.c_str());
    if (empireCode != kEmpireNone)
        mEmpire = empireCode;
    const int32_t sexCode = SexFromName(sex.c_str());
    if (sexCode >= 0)
        mSex = sexCode;
    const int32_t armorType = ArmorTypeFromName(armor.c_str());
    if (armorType != kUnknownArmorType) {
        mArmorType = armorType;
        mArmorSubtype = kArmorSubtypeNone;
    }
}

// Undoes in turn the states, the vehicle link, the armour record and the grid. Unlike
// SetControlledVehicle it raises no event for the lost vehicle. The record and the grid go back to
// the manager if there is one and are deleted here otherwise.
Avatar::~Avatar()
{
    // The states end while the object is still an avatar: the temporary holster gives the item back.
    mStates.Clear();
    if (mControlledVehicle != nullptr) {
        GameObject* vehicle = mControlledVehicle;
        mControlledVehicle = nullptr;
        ObserveVehicle(vehicle, false);
        // The vehicle keeps no owner that no longer exists.
        if (vehicle->IsKindOf(kGameObjectTypeVehicle) && static_cast<Vehicle*>(vehicle)->GetOwner() == this)
            static_cast<Vehicle*>(vehicle)->SetOwner(nullptr);
    }
    if (mArmor != nullptr) {
        if (mManager != nullptr)
            mManager->ReleaseArmorRecord(mArmor);
        else
            delete mArmor;
        mArmor = nullptr;
    }
    if (mInventoryGrid != nullptr) {
        if (mManager != nullptr)
            mManager->DestroyInventoryGrid(mInventoryGrid);
        else
            delete mInventoryGrid;
        mInventoryGrid = nullptr;
    }
    delete mCertifications;
    delete mImplants;
}

// Starts or stops both watches as a pair, so each start in SetControlledVehicle has its matching
// stop there or in the destructor.
void Avatar::ObserveVehicle(GameObject* vehicle, bool observe)
{
    if (mManager == nullptr || vehicle == nullptr)
        return;
    for (const int32_t id : {kEventObjectDestroyed, kEventObjectDeleted}) {
        if (observe)
            mManager->StartObservingObject(this, vehicle, id);
        else
            mManager->StopObservingObject(this, vehicle, id);
    }
}

// Swaps the vehicle: the old one loses its owner and its watches before the new one gains them,
// and the event, which carries the old vehicle, comes last so that listeners find the new state in
// place.
void Avatar::SetControlledVehicle(GameObject* vehicle)
{
    if (vehicle == mControlledVehicle)
        return;
    GameObject* old = mControlledVehicle;
    if (old != nullptr) {
        // The controlled object may be of another kind, and only a Vehicle may be cast to one and
        // given an owner.
        if (old->IsKindOf(kGameObjectTypeVehicle))
            static_cast<Vehicle*>(old)->SetOwner(nullptr);
        ObserveVehicle(old, false);
    }
    mControlledVehicle = vehicle;
    if (vehicle != nullptr) {
        ObserveVehicle(vehicle, true);
        if (vehicle->IsKindOf(kGameObjectTypeVehicle))
            static_cast<Vehicle*>(vehicle)->SetOwner(this);
    }
    RaiseEvent(RelatedObjectEvent(this, kEventControlledVehicleChanged, old));
}

void Avatar::NotifyObjectChanged(const GameObjectEvent& event)
{
    // The vehicle is let go when destroyed or deleted, the previous held object only when deleted;
    // both pointers are dropped before the base class handles the event.
    if (event.object != nullptr && event.object == mControlledVehicle &&
        (event.id == kEventObjectDestroyed || event.id == kEventObjectDeleted))
        SetControlledVehicle(nullptr);
    if (event.object != nullptr && event.object == mPreviousHeldObject && event.id == kEventObjectDeleted)
        SetPreviousHeldObject(nullptr);
    GameObject::NotifyObjectChanged(event);
}

bool Avatar::Initialize()
{
    const bool initialized = GameObject::Initialize();
    LoadCertificationRules(mManager != nullptr ? mManager->GetGameProperties() : nullptr);
    // The nothrow form of new returns null instead of throwing, so lack of memory is reported as a
    // failed initialization.
    mCertifications = new (std::nothrow) CertificationSet;
    mImplants = new (std::nothrow) ImplantSlots;
    if (mCertifications == nullptr || mImplants == nullptr)
        return false;
    return initialized;
}

bool Avatar::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeAvatar || GameObject::IsKindOf(type);
}

void Avatar::SetEmpire(int32_t empire)
{
    if (empire == mEmpire)
        return;
    // The base call comes first because RebuildArmor takes the armour class name from the stored
    // empire.
    GameObject::SetEmpire(empire);
    RebuildArmor();
}

bool Avatar::IsAlive() const
{
    return !IsDestroyed();
}

void Avatar::SetLinkedObject(GameObject* object)
{
    // The link is kept as a guid, with 0 for none, and GetLinkedObject looks the object up anew at
    // each call, so no pointer to a deleted object is held.
    SetLinkedValue(object != nullptr ? object->GetGuid() : 0);
}

void Avatar::SetLinkedValue(uint32_t value)
{
    if (value == mLinkedValue)
        return;
    const uint32_t previous = mLinkedValue;
    mLinkedValue = value;
    RaiseEvent(LinkedValueEvent(this, kEventLinkedValueChanged, previous));
}

GameObject* Avatar::GetLinkedObject() const
{
    // Guids are 16 bits: a larger value names no object.
    if (mLinkedValue == 0 || mLinkedValue > 0xFFFFu || mManager == nullptr)
        return nullptr;
    return mManager->GetObject(static_cast<uint16_t>(mLinkedValue));
}

int32_t Avatar::GetNumChildSlots() const
{
    return std::min(GameObject::GetNumChildSlots(), kMaxReportedChildSlots);
}

float Avatar::GetMovementAcceleration() const
{
    return mArmor != nullptr ? mArmor->mArmorProperties->movement_acceleration
                             : GameObject::GetMovementAcceleration();
}

bool Avatar::CanCloak() const
{
    return GetArmorType() == kArmorStealth;
}

bool Avatar::IsDestructible() const
{
    return true;
}

bool Avatar::CanRepairArmor(bool onlyWhenDamaged) const
{
    if (!onlyWhenDamaged)
        return true;
    return mArmor != nullptr && mArmor->mArmorPoints < mArmor->mMaxArmorPoints;
}

bool Avatar::IsDamaged() const
{
    return mHealth < mMaxHealth;
}

int32_t Avatar::GetRadarStealthLevel() const
{
    // The flag takes precedence over the armour's own level; 2 stands in while there is no armour
    // record.
    if ((mAvatarFlags & kAvatarAlternateRadarStealth) != 0)
        return 1;
    return mArmor != nullptr ? mArmor->mArmorProperties->radar_stealth_level : 2;
}

// Identity.

void Avatar::SetName(std::u16string_view name)
{
    // Unlike SetSex and SetFace, this raises its event even when the value is the same.
    mName.assign(name);
    RaiseEvent(kEventNameSet);
}

void Avatar::SetSex(int32_t sex)
{
    if (sex == mSex)
        return;
    mSex = sex;
    RaiseEvent(kEventSexChanged);
    RebuildArmor();
}

bool Avatar::SetSexByName(const char* text)
{
    const int32_t sex = SexFromName(text);
    if (sex < 0)
        return false;
    SetSex(sex);
    return true;
}

const char* Avatar::SexLetter(int32_t sex)
{
    return sex >= kSexNone && sex <= kSexFemale ? kSexLetters[sex] : nullptr;
}

const char* Avatar::SexName(int32_t sex)
{
    return sex >= kSexNone && sex <= kSexFemale ? kSexNames[sex] : nullptr;
}

int32_t Avatar::SexFromName(const char* text)
{
    if (text == nullptr)
        return -1;
    // Either the word or its letter matches in any case, so "f" and "Female" give the same code;
    // "n" is a valid answer, not a failure.
    for (int32_t sex = kSexNone; sex <= kSexFemale; ++sex) {
        if (AsciiEqualsNoCase(text, kSexNames[sex]) || AsciiEqualsNoCase(text, kSexLetters[sex]))
            return sex;
    }
    return -1;
}

void Avatar::ApplyClassName()
{
    std::string empire;
    std::string sex;
    std::string armor;
    if (!ParseClassName(GetClassName(), empire, sex, armor))
        return;
    SetEmpireByTag(empire.c_str());
    SetSexByName(sex.c_str());
    SetArmorTypeByName(armor.c_str());
}

bool Avatar::ParseClassName(std::string_view className, std::string& empire, std::string& sex,
                            std::string& armor)
{
    // For "TRMlite" the widths alone split it into "TR", "M" and "lite", the same as for "TR M
    // lite". The chain stops at the first missing field, so on false the earlier strings may
    // already be filled.
    return ScanField(className, 2, empire) && ScanField(className, 1, sex) && ScanField(className, 6, armor);
}

void Avatar::SetFace(uint32_t face)
{
    if (face == mFace)
        return;
    mFace = face;
    RaiseEvent(kEventFaceChanged);
}

void Avatar::SetFaceLow(int32_t value)
{
    const uint32_t low = static_cast<uint32_t>(value);
    if (low == (mFace & 0xFu))
        return;
    // Replaces the low four bits: 7 into 0x25 gives 0x27. The value is not masked, so callers must
    // pass 0 to 15.
    mFace = low | (mFace & ~0xFu);
    RaiseEvent(kEventFaceChanged);
}

void Avatar::SetFaceHigh(int32_t value)
{
    const uint32_t high = static_cast<uint32_t>(value);
    if (high == ((mFace >> 4) & 0xFu))
        return;
    // Replaces bits 4 to 7 and keeps the rest: 3 into 0x125 gives 0x135. Here too the value must
    // be 0 to 15.
    mFace = (mFace & ~0xFFu) | (mFace & 0xFu) | (high << 4);
    RaiseEvent(kEventFaceChanged);
}

bool Avatar::IsValidName(std::u16string_view name)
{
    return IsPartialCharacterName(name);
}

bool Avatar::IsValidCharacterName(std::u16string_view name)
{
    return IsCompleteCharacterName(name);
}

bool Avatar::IsValidCharacterNameForm(std::u16string_view name)
{
    return IsPartialCharacterName(name);
}

// Armour.

void Avatar::SetArmorType(int32_t type, int32_t subtype)
{
    if (type == mArmorType && subtype == mArmorSubtype)
        return;
    mArmorType = type;
    mArmorSubtype = subtype;
    RebuildArmor();
    ClearAnchoring();
}

void Avatar::SetArmorTypeByName(const char* name)
{
    const int32_t type = ArmorTypeFromName(name);
    if (type == kUnknownArmorType)
        return;
    // Naming a type also drops its subtype, so "hev" on an antivehicular heavy armour is a change
    // and not a repeat.
    if (type == mArmorType && mArmorSubtype == kArmorSubtypeNone)
        return;
    mArmorType = type;
    mArmorSubtype = kArmorSubtypeNone;
    RebuildArmor();
    ClearAnchoring();
}

void Avatar::ClearAnchoring()
{
    // All three bits are cleared together, but only once anchored; an avatar still anchoring,
    // without the anchored bit, keeps its state.
    if ((mAvatarFlags & kAvatarAnchored) != 0)
        mAvatarFlags &= ~(kAvatarAnchoring | kAvatarAnchored | kAvatarUnanchoring);
}

int32_t Avatar::GetArmorType() const
{
    // The record decides once there is one; the member holds the type asked for, which counts
    // until the first rebuild or when no record was found.
    return mArmor != nullptr ? mArmor->GetArmorType() : mArmorType;
}

int32_t Avatar::GetArmorSubtype() const
{
    return mArmor != nullptr ? mArmor->GetWeaponLoadoutId() : mArmorSubtype;
}

const char* Avatar::ArmorTypeName(int32_t type)
{
    return type >= 0 && type <= kArmorStandardIssue ? kArmorTypeNames[type].name : nullptr;
}

const char* Avatar::ArmorSubtypeName(int32_t subtype)
{
    return subtype >= kArmorSubtypeNone && subtype <= kArmorSubtypeAntiAircraft
               ? kArmorSubtypeNames[subtype].name
               : nullptr;
}

int32_t Avatar::ArmorTypeFromName(const char* name)
{
    if (name == nullptr)
        return kUnknownArmorType;
    // Goes by the list of named codes, so the null name of code 4 is never compared.
    for (int32_t type : kNamedArmorTypes) {
        if (AsciiEqualsNoCase(name, kArmorTypeNames[type].name))
            return type;
    }
    return kUnknownArmorType;
}

int32_t Avatar::ArmorSubtypeFromName(const char* name)
{
    if (name == nullptr)
        return kUnknownArmorSubtype;
    for (int32_t subtype = kArmorSubtypeNone; subtype <= kArmorSubtypeAntiAircraft; ++subtype) {
        if (AsciiEqualsNoCase(name, kArmorSubtypeNames[subtype].name))
            return subtype;
    }
    return kUnknownArmorSubtype;
}

bool Avatar::GetArmorClassName(std::string& name) const
{
    // Asks for no subtype, so a heavy armour gives its plain name here even when a suffixed record
    // is worn.
    return BuildArmorClassName(mEmpire, GetArmorType(), mSex, kArmorSubtypeNone, name);
}

// Joins empire, sex letter and class part, as in "ncflite"; heavy armour has no sex letter but may
// have a suffix, as in "trhev_antipersonnel". The name is written only on success; an unknown
// empire or type, or no sex where the letter is needed, gives false.
bool Avatar::BuildArmorClassName(int32_t empire, int32_t type, int32_t sex, int32_t subtype,
                                 std::string& name)
{
    if (empire < kEmpireTR || empire > kEmpireVS)
        return false;
    std::string built = kEmpireParts[empire];
    if (type == kArmorHeavy) {
        built += kArmorTypeNames[kArmorHeavy].classPart;
        if (subtype >= kArmorSubtypeNone && subtype <= kArmorSubtypeAntiAircraft)
            built += kArmorSubtypeNames[subtype].suffix;
    } else if (type == kArmorLite || type == kArmorMedium || type == kArmorStealth ||
               type == kArmorStandardIssue) {
        if (sex == kSexMale)
            built += 'm';
        else if (sex == kSexFemale)
            built += 'f';
        else
            return false;
        built += kArmorTypeNames[type].classPart;
    } else {
        return false;
    }
    name = std::move(built);
    return true;
}

void Avatar::SetArmor(float points)
{
    // The points are stored as given, not limited to the maximum, and without a record the call
    // does nothing.
    if (mArmor == nullptr || points == mArmor->mArmorPoints)
        return;
    mArmor->mArmorPoints = points;
    RaiseEvent(kEventArmorPointsChanged);
}

float Avatar::GetArmor() const
{
    return mArmor != nullptr ? mArmor->mArmorPoints : 0.0f;
}

void Avatar::SetMaxArmor(float points)
{
    if (mArmor == nullptr || points == mArmor->mMaxArmorPoints)
        return;
    mArmor->mMaxArmorPoints = points;
    RaiseEvent(kEventMaxArmorPointsChanged);
}

float Avatar::GetMaxArmor() const
{
    return mArmor != nullptr ? mArmor->mMaxArmorPoints : 0.0f;
}

// Replaces the armour record and what depends on it. If the members make no valid class name, the
// old armour stays and nothing is raised; otherwise the capacitor shield ends, the new record is
// fetched, the backpack is laid out again, cloaking stops and listeners are told last.
void Avatar::RebuildArmor()
{
    std::string className;
    if (!BuildArmorClassName(mEmpire, mArmorType, mSex, mArmorSubtype, className))
        return;
    if ((mAvatarFlags & kAvatarCapacitorShield) != 0) {
        mAvatarFlags &= ~kAvatarCapacitorShield;
        RaiseEvent(kEventCapacitorShieldChanged);
    }
    AvatarArmor* previous = mArmor;
    mArmor = mManager != nullptr ? mManager->GetArmorRecord(InternedName(className.c_str())) : nullptr;
    // mArmor already points at the new record, so the avatar does not refer to the old one while
    // it is released.
    if (previous != nullptr) {
        if (mManager != nullptr)
            mManager->ReleaseArmorRecord(previous);
        else
            delete previous;
    }
    // Must follow the change of mArmor, whose width and height set the grid's size.
    RebuildInventoryGrid();
    StopCloaking();
    RaiseEvent(ArmorChangedEvent(this, kEventArmorReplaced, mArmor));
}

void Avatar::RebuildInventoryGrid()
{
    // The grid is made on first need and then reused; without a manager there is none to make it,
    // and the method ends.
    if (mInventoryGrid == nullptr) {
        if (mManager != nullptr)
            mInventoryGrid = mManager->CreateInventoryGrid();
        if (mInventoryGrid == nullptr)
            return;
    }
    // Without armour the old layout stays and no event is raised.
    if (mArmor == nullptr)
        return;
    // A negative size reads as one far beyond what the grid accepts, so the grid refuses it.
    const uint32_t width = static_cast<uint32_t>(mArmor->GetInventoryWidth());
    const uint32_t height = static_cast<uint32_t>(mArmor->GetInventoryHeight());
    // On refusal no item is placed, yet the event below is still raised.
    if (mInventoryGrid->Init(kFirstBackpackSlot, width, height)) {
        // Puts the carried items back at their slot numbers. Both limits matter: the child list
        // may be shorter than the grid, and a smaller armour's grid may end before the list, in
        // which case the later items stay children but are not placed.
        for (uint32_t slot = kFirstBackpackSlot;
             slot < mChildren.size() && mInventoryGrid->ContainsSlot(slot); ++slot) {
            GameObject* child = mChildren[slot];
            if (child != nullptr && child->IsKindOf(kGameObjectTypeInventoryObject))
                mInventoryGrid->Place(static_cast<InventoryObject*>(child), slot);
        }
    }
    RaiseEvent(kEventInventoryGridRebuilt);
}

// Definition values.

int32_t Avatar::GetMaxSlope() const
{
    return mAvatarProperties->max_slope;
}

float Avatar::GetOrientationFactor() const
{
    return mAvatarProperties->orientation_factor;
}

int32_t Avatar::GetExperienceBase() const
{
    return mAvatarProperties->experience_base;
}

float Avatar::GetNeutralizeMinutes() const
{
    return mAvatarProperties->cert_neutralization_minutes;
}

void Avatar::SetAuxValue(int32_t value)
{
    mAuxValue = value;
    RaiseEvent(kEventAuxValueSet);
}

uint32_t Avatar::SecondsNow()
{
    return static_cast<uint32_t>(Timer::Instance()->GetCalendarTime());
}

uint32_t Avatar::MillisecondsNow()
{
    // A 32-bit count of milliseconds wraps after about 49.7 days, so differences should be taken
    // in unsigned arithmetic, which stays right across the wrap.
    return Timer::Instance()->GetMilliseconds();
}
