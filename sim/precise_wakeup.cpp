// Timer slack of the waiting thread; only Linux lets a thread choose it, elsewhere this does nothing.
#include "sim/precise_wakeup.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace ts8840::sim {

PreciseWakeup::PreciseWakeup() {
#if defined(__linux__)
    m_previousSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (m_previousSlack > 1) {
        prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
    }
#endif
}

PreciseWakeup::~PreciseWakeup() {
#if defined(__linux__)
    if (m_previousSlack > 1) {
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(m_previousSlack), 0, 0, 0);
    }
#endif
}

}  // namespace ts8840::sim
