// Records game object events as text lines, in the order they reach the listeners and observers that share a
// journal, so tests compare whole sequences.
#pragma once

#include "game_objects/model/GameObjectObserver.h"

#include <functional>
#include <string>
#include <vector>

namespace testkit {

class EventJournal {
public:
    // "<who> <id> #<guid of the object, or -> [payload]", for example "A 16 #5 old=100".
    const std::vector<std::string>& Lines() const { return m_lines; }
    // The ids alone.
    std::vector<int> Ids() const { return m_ids; }
    void Clear()
    {
        m_lines.clear();
        m_ids.clear();
    }
    void Record(const std::string& who, const GameObjectEvent& event);

    // The payload fields of the event's id as text; empty for ids without one.
    static std::string Payload(const GameObjectEvent& event);

private:
    std::vector<std::string> m_lines;
    std::vector<int> m_ids;
};

// A client listener and observer that writes what it receives to a journal and then runs its reaction.
class RecordingObserver : public GameObjectListener {
public:
    RecordingObserver(EventJournal& journal, std::string name) : m_journal(journal), m_name(std::move(name))
    {
    }

    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        m_journal.Record(m_name, event);
        if (react)
            react(event);
    }
    void OnPositionChanged() override { ++positionChanges; }
    void OnOrientationChanged() override { ++orientationChanges; }

    std::function<void(const GameObjectEvent&)> react;
    int positionChanges = 0;
    int orientationChanges = 0;

private:
    EventJournal& m_journal;
    std::string m_name;
};

} // namespace testkit
