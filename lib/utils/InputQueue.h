// A first-in-first-out queue of input records, and the three process-wide queues that the devices fill and
// the input dispatcher drains once per frame.
#pragma once

#include "utils/InputRecords.h"

#include <cstddef>
#include <vector>

template <class Record> class InputQueue {
public:
    // The process-wide queue of this record, alive for the whole run.
    static InputQueue& Instance();

    // Grows without limit; the storage is kept once drained, so steady use allocates nothing.
    void Push(const Record& record) { m_records.push_back(record); }
    // Takes the oldest record; false when empty.
    bool Pop(Record& record)
    {
        if (m_head == m_records.size())
            return false;
        record = m_records[m_head++];
        if (m_head == m_records.size())
            Clear();
        return true;
    }
    bool IsEmpty() const { return m_head == m_records.size(); }
    size_t Size() const { return m_records.size() - m_head; }
    void Clear()
    {
        m_records.clear();
        m_head = 0;
    }

private:
    std::vector<Record> m_records;
    size_t m_head = 0;
};

using KeyEventQueue = InputQueue<KeyEvent>;
using MouseStateQueue = InputQueue<MouseState>;
using JoystickEventQueue = InputQueue<JoystickEvent>;

extern template class InputQueue<KeyEvent>;
extern template class InputQueue<MouseState>;
extern template class InputQueue<JoystickEvent>;
