// The three process-wide input queues.
#include "utils/InputQueue.h"

// Gives each record type one queue, built on first use, and instantiates the template for three
// types.
template <class Record> InputQueue<Record>& InputQueue<Record>::Instance()
{
    static InputQueue queue;
    return queue;
}

template class InputQueue<KeyEvent>;
template class InputQueue<MouseState>;
template class InputQueue<JoystickEvent>;
