// The script machine's read file, static buffers and timer.
#include "sim/script_state.h"

namespace ts8840::sim {

// ---- The read file ----

void ScriptReadFile::Close() {
    // Close resets all six fields, including m_requested, so a request left outstanding from an
    // earlier file cannot keep RequestComplete false for the next one.
    m_open = false;
    m_total = 0;
    m_consumed = 0;
    m_buffer.clear();
    m_ended = false;
    m_requested = 0;
}

// Open sets only the flag and the count. Consumed items, buffered items and the end flag stay as
// they were, which is why Close is expected to run first.
void ScriptReadFile::Open(std::uint32_t total) {
    m_open = true;
    m_total = total;
}

// Take has a precondition: Buffered() must not be 0. Counting each taken item is what makes Left
// shrink and Exhausted turn true once the announced total is taken.
std::uint16_t ScriptReadFile::Take() {
    const std::uint16_t item = m_buffer.front();
    m_buffer.pop_front();
    ++m_consumed;
    return item;
}

std::uint32_t ScriptReadFile::Wanted() const {
    // Example: total 5000, consumed 4000, buffered 500. Left is 1000, the buffer has room for 4096
    // - 500 = 3596, and 1000 - 500 = 500 items are still unsent, so Wanted is 500.
    const std::uint32_t left = Left();
    const auto buffered = static_cast<std::uint32_t>(m_buffer.size());
    // The inner min keeps left - buffered from wrapping below zero when more items are buffered
    // than are left.
    return std::min<std::uint32_t>(static_cast<std::uint32_t>(kBufferItems) - buffered,
                                   left - std::min(left, buffered));
}

bool ScriptReadFile::Receive(const std::uint8_t* words, std::size_t count, bool last) {
    // The check comes before any push, so a refused block leaves both the buffer and the
    // outstanding request untouched.
    if (count > m_requested) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Two bytes form one item, high byte first: 0x12 then 0x34 gives 0x1234. words must
        // therefore hold 2 * count bytes.
        m_buffer.push_back(static_cast<std::uint16_t>((words[2 * i] << 8) | words[2 * i + 1]));
    }
    m_requested -= static_cast<std::uint32_t>(count);
    if (last) {
        m_ended = true;
        // A last block closes the request even when it brought fewer items than were asked for.
        m_requested = 0;
    }
    return true;
}

// ---- Static buffers ----

bool ScriptBuffers::Configure(std::uint32_t size0, std::uint32_t size1) {
    // The sum is taken in 64 bits, so 0xFFFFFFFF + 2 cannot wrap to 1 and slip under the limit.
    if (std::uint64_t{size0} + size1 > kTotalWords) {
        return false;
    }
    // Clearing first returns fill, read position and mode to closed, so no state survives from the
    // old sizes.
    m_buffers = {};
    m_buffers[0].words.assign(size0, 0);
    m_buffers[1].words.assign(size1, 0);
    return true;
}

StaticBuffer* ScriptBuffers::At(std::uint32_t number) {
    // A size of 0 counts as no buffer, so Configure(0, n) leaves buffer 0 unusable.
    if (number >= m_buffers.size() || m_buffers[number].words.empty()) {
        return nullptr;
    }
    return &m_buffers[number];
}

// ---- The timer ----

void ScriptTimer::Reset() {
    m_running = false;
    m_interruptsOn = false;
    m_inInterrupt = false;
    m_periodMs = 0;
    // -1 marks an unset vector. The 64-bit type holds every uint32 target without colliding with
    // it.
    m_vectors.fill(-1);
}

void ScriptTimer::Start(Clock::time_point now) {
    m_running = true;
    m_next = now + Period();
}

void ScriptTimer::SetVector(std::uint32_t number, std::uint32_t target) {
    if (number < m_vectors.size()) {
        m_vectors[number] = target;
    }
}

bool ScriptTimer::CanFire() const {
    return m_running && m_interruptsOn && !m_inInterrupt && m_vectors[0] >= 0;
}

bool ScriptTimer::Fire(Clock::time_point now, std::uint32_t* target) {
    if (!CanFire() || now < m_next) {
        return false;
    }
    // The next period counts from now, not from the old due time, so a late poll fires once rather
    // than in a catch-up burst. Fire does not set m_inInterrupt; that waits for EnterInterrupt.
    m_next = now + Period();
    *target = static_cast<std::uint32_t>(m_vectors[0]);
    return true;
}

ScriptTimer::Clock::duration ScriptTimer::Period() const {
    // A period of 0 becomes 1 ms, so Start and Fire never schedule the next interrupt at now
    // itself.
    return std::chrono::milliseconds(std::max<std::uint32_t>(m_periodMs, 1));
}

}  // namespace ts8840::sim
