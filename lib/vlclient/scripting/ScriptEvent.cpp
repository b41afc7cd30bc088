// Script events: the tree links and the base behaviour of the six operations.
#include "vlclient/scripting/ScriptEvent.h"

#include "vlclient/scripting/MissionScript.h"

// Holds a node's child list and walk cursor and gives the operations their defaults; the tree
// links are plain pointers, and the engine's allEvents list is the one that takes each new node.
ScriptEvent::ScriptEvent()
{
    MissionScript::Instance()->allEvents.emplace_back(this);
}

bool ScriptEvent::Update()
{
    return false;
}

void ScriptEvent::Cancel()
{
    m_children.clear();
    m_nextChild = 0;
}

void ScriptEvent::Begin()
{
    m_nextChild = 0;
}

void ScriptEvent::Finish()
{
}

bool ScriptEvent::KeepUntilSync()
{
    return true;
}

std::string ScriptEvent::Describe()
{
    return m_name.Text();
}

void ScriptEvent::AddChild(ScriptEvent* child)
{
    child->m_parent = this;
    m_children.push_back(child);
}

ScriptEvent* ScriptEvent::NextChild()
{
    // Past the end this keeps returning null until Begin or Cancel resets the cursor.
    if (m_nextChild >= m_children.size())
        return nullptr;
    return m_children[m_nextChild++];
}
