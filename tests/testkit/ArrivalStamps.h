// Waits until the system stamps datagrams as they arrive.
#pragma once

namespace testkit {

// The system turns its receive stamps on for the whole machine a moment after the first socket asks for them
// (until then a datagram is stamped when it is read), and a busy machine may take a good while to. Probes a
// pair of loopback sockets until a datagram left waiting carries a stamp from before its read; false when
// none did within the bounded number of probes.
bool WaitForArrivalStamps();

} // namespace testkit
