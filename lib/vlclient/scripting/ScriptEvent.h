// One node of a mission script's tree: its place in the tree and the six operations through which the
// mission engine drives it frame by frame.
#pragma once

#include "utils/InternedName.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The root made by "$begin" is a plain ScriptEvent; every action keyword has its own subclass. Every event is
// owned by the engine (MissionScript::allEvents), which it joins when constructed, never by its parent.
class ScriptEvent {
public:
    // Named "Root Event", with no parent and no children; joins the engine's events (making the engine
    // when there is none).
    ScriptEvent();
    virtual ~ScriptEvent() = default;
    ScriptEvent(const ScriptEvent&) = delete;
    ScriptEvent& operator=(const ScriptEvent&) = delete;

    // One frame while the event is the current one: true while it still runs, false once it has finished.
    // The base event finishes in its first frame.
    virtual bool Update();
    // Undoes what the event started, at teardown, right after Finish. The base forgets its children
    // (it does not own them).
    virtual void Cancel();
    // The event becomes current (or, for the root, its script starts): the walk over its children starts
    // again from the first.
    virtual void Begin();
    // The event stopped running; also called again when a sync completes while it is pending, and at
    // teardown, so every override must take repeated calls. The base does nothing.
    virtual void Finish();
    // Asked once when the walk makes the event current: true keeps it on the engine's pending list, whose
    // events are finished again when the next sync completes.
    virtual bool KeepUntilSync();
    // A readable status of the event: its name, followed by its parameters in the subclasses.
    virtual std::string Describe();

    // Makes this event the child's parent and appends the child. The cursor is an index, so appending
    // while the children are walked keeps it valid.
    void AddChild(ScriptEvent* child);
    // The child at the cursor, advancing the cursor; null past the last child.
    ScriptEvent* NextChild();

    void SetName(InternedName name) { m_name = name; }
    InternedName GetName() const { return m_name; }
    void SetId(int32_t id) { m_id = id; }
    int32_t GetId() const { return m_id; }
    ScriptEvent* GetParent() const { return m_parent; }
    const std::vector<ScriptEvent*>& GetChildren() const { return m_children; }

private:
    std::vector<ScriptEvent*> m_children;
    size_t m_nextChild = 0;
    ScriptEvent* m_parent = nullptr;
    InternedName m_name{"Root Event"};
    int32_t m_id = 0;
};
