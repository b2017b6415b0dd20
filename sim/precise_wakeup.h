// Precise timed waits for the wire model: while one is in scope, the calling thread's timer slack is the
// smallest the system allows, so a wait with a deadline wakes within microseconds rather than the usual
// tens of microseconds. The previous slack comes back at the end of the scope.
#pragma once

namespace ts8840::sim {

class PreciseWakeup {
public:
    PreciseWakeup();
    ~PreciseWakeup();
    PreciseWakeup(const PreciseWakeup&) = delete;
    PreciseWakeup& operator=(const PreciseWakeup&) = delete;

private:
    long m_previousSlack = -1;
};

}  // namespace ts8840::sim
