// The waits for the player's game events, each comparing its target with one of the engine's name slots
// (used, picked up, armour, held, mounted, shortcut, hidden page, unpacked), and the action that hands the
// player an item.
#pragma once

#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/scripting/TimingEvents.h"

#include <cstddef>
#include <list>
#include <string>

// Waits while its target differs (ignoring case) from the name slot; its Describe names the target after the
// label. Finishing completes a sync, as every wait does.
class NameSlotWaitEvent : public SyncEvent {
public:
    NameSlotWaitEvent(size_t slot, const char* label) : m_slot(slot), m_label(label) {}
    bool Update() override;
    std::string Describe() override;

    std::string targetName;

protected:
    // The slot's name as the engine holds it.
    const char* SlotName() const;

private:
    size_t m_slot;
    const char* m_label;
};

// "$use": the player used an object of the class.
class UseEvent : public NameSlotWaitEvent {
public:
    UseEvent() : NameSlotWaitEvent(0, " Object Name: ") {}
};

// "$add_shortcut": the named shortcut was added.
class AddShortcutEvent : public NameSlotWaitEvent {
public:
    AddShortcutEvent() : NameSlotWaitEvent(5, " Shortcut Name: ") {}
};

// "$armor": the player wears armour whose name begins with the same three letters.
class ArmorEvent : public NameSlotWaitEvent {
public:
    ArmorEvent() : NameSlotWaitEvent(2, " Object Name: ") {}
    bool Update() override;
};

// "$equip": the player holds an object of the class.
class EquipEvent : public NameSlotWaitEvent {
public:
    EquipEvent() : NameSlotWaitEvent(3, " Waiting to Equip: ") {}
    bool Update() override;
};

// "$mount": the player has mounted an object of the class.
class MountEvent : public NameSlotWaitEvent {
public:
    MountEvent() : NameSlotWaitEvent(4, " Waiting to mount: ") {}
};

// "$unpack": an object of the class was unpacked.
class UnpackEvent : public NameSlotWaitEvent {
public:
    UnpackEvent() : NameSlotWaitEvent(7, " Waiting to Unpack: ") {}
};

// "$wait_close": the page of that path (relative to the script page) was hidden.
class WaitPageCloseEvent : public NameSlotWaitEvent {
public:
    WaitPageCloseEvent() : NameSlotWaitEvent(6, " Waiting to close HUD Page: ") {}
};

// "$get": every listed class came to the player. One name leaves the list a frame, matched by the object
// that came (whose slot is then emptied, so one pickup counts once) or by the object held.
class GetEvent : public SyncEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::list<std::string> remainingNames;
};

// Hands the player a new item of the class: online the world server makes it, offline it is made here and
// put in the first free holster that takes it, else the first free place of the backpack; an item with no
// place is destroyed.
class AddInventoryEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::string className;
};
