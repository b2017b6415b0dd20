// What the script machine keeps besides its program and data words: the file a script reads as the host
// delivers it, the two static buffers, and the timer with its interrupt.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace ts8840::sim {

// The file a script reads: the item count the host announced, the items the host sent that the script has
// not taken yet, and the request for items still outstanding.
class ScriptReadFile {
public:
    // Items the kit's file buffer holds.
    static constexpr std::size_t kBufferItems = 4096;

    // No file: what fopenr starts from, and what a script starts with.
    void Close();
    // The host opened the file and announced its item count.
    void Open(std::uint32_t total);
    [[nodiscard]] bool IsOpen() const { return m_open; }
    [[nodiscard]] std::uint32_t Total() const { return m_total; }
    // Items the script has not taken yet (0 with no file open).
    [[nodiscard]] std::uint32_t Left() const { return m_total - std::min(m_total, m_consumed); }
    [[nodiscard]] std::size_t Buffered() const { return m_buffer.size(); }
    // The host sent its last block: nothing more comes.
    [[nodiscard]] bool Ended() const { return m_ended; }
    // No item can come any more: the last block came, or every announced item was taken.
    [[nodiscard]] bool Exhausted() const { return m_ended || m_consumed >= m_total; }
    // The next item; only while Buffered() is not 0.
    [[nodiscard]] std::uint16_t Take();

    // Items to ask the host for: as many as the file buffer has room for, none past the announced count.
    [[nodiscard]] std::uint32_t Wanted() const;
    void Requested(std::uint32_t items) { m_requested = items; }
    // A block of the host's items (words high byte first); false when it brings more than were asked for
    // (nothing is taken then).
    [[nodiscard]] bool Receive(const std::uint8_t* words, std::size_t count, bool last);
    // Every item asked for is in (or the host sent its last block).
    [[nodiscard]] bool RequestComplete() const { return m_requested == 0; }

private:
    bool m_open = false;
    std::uint32_t m_total = 0;     // items the host announced
    std::uint32_t m_consumed = 0;  // items the script took
    std::deque<std::uint16_t> m_buffer;
    bool m_ended = false;           // the host sent its last block
    std::uint32_t m_requested = 0;  // items of the outstanding request not yet received
};

// One of the two static buffers (bufcfg, bufopenr, bufopenw, bufread, bufwrite, buftofile, filetobuf).
struct StaticBuffer {
    enum class Mode { kClosed, kReading, kWriting };

    void OpenForReading() {
        mode = Mode::kReading;
        readPosition = 0;
    }
    void OpenForWriting() {
        mode = Mode::kWriting;
        fill = 0;
    }
    // filetobuf put count words at the start: they are to be read from the start.
    void Loaded(std::size_t count) {
        fill = count;
        OpenForReading();
    }
    [[nodiscard]] bool CanRead() const { return readPosition < fill; }
    [[nodiscard]] std::uint16_t Read() { return words[readPosition++]; }
    [[nodiscard]] bool CanWrite() const { return fill < words.size(); }
    void Write(std::uint16_t word) { words[fill++] = word; }

    std::vector<std::uint16_t> words;  // sized by bufcfg
    std::size_t fill = 0;
    std::size_t readPosition = 0;
    Mode mode = Mode::kClosed;
};

class ScriptBuffers {
public:
    // Words both buffers hold together at most.
    static constexpr std::size_t kTotalWords = 4096;

    // Both buffers without a size.
    void Clear() { m_buffers = {}; }
    // bufcfg: both buffers sized anew, empty and closed; false (and nothing changed) when the sizes together
    // exceed kTotalWords.
    [[nodiscard]] bool Configure(std::uint32_t size0, std::uint32_t size1);
    // Buffer 0 or 1 once it has a size; nullptr otherwise.
    [[nodiscard]] StaticBuffer* At(std::uint32_t number);

private:
    std::array<StaticBuffer, 2> m_buffers;
};

// The script's timer and its interrupt: the period, whether the timer runs, the vectors, whether interrupts
// are on and whether one is being served.
class ScriptTimer {
public:
    using Clock = std::chrono::steady_clock;

    ScriptTimer() { Reset(); }
    // Stopped, period 0, no vector, interrupts off.
    void Reset();
    void SetPeriod(std::uint32_t milliseconds) { m_periodMs = milliseconds; }
    // The first interrupt is due one period (at least 1 ms) from now.
    void Start(Clock::time_point now);
    void Stop() { m_running = false; }
    void SetInterrupts(bool on) { m_interruptsOn = on; }
    // A vector number the kit does not have is ignored.
    void SetVector(std::uint32_t number, std::uint32_t target);

    // The timer runs, interrupts are on, none is being served and vector 0 is set.
    [[nodiscard]] bool CanFire() const;
    [[nodiscard]] Clock::time_point Next() const { return m_next; }
    // When an interrupt can fire and is due at now: the next period starts and target gets vector 0.
    [[nodiscard]] bool Fire(Clock::time_point now, std::uint32_t* target);
    void EnterInterrupt() { m_inInterrupt = true; }
    void LeaveInterrupt() { m_inInterrupt = false; }

private:
    [[nodiscard]] Clock::duration Period() const;

    bool m_running = false;
    bool m_interruptsOn = false;
    bool m_inInterrupt = false;
    std::uint32_t m_periodMs = 0;
    Clock::time_point m_next;
    std::array<std::int64_t, 8> m_vectors{};  // -1: none
};

}  // namespace ts8840::sim
