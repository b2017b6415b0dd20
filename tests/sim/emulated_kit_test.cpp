// The emulated kit driven through its loaded library, byte by byte: the bridge, the boot loader with a
// firmware download, the firmware's frames, the trace layout, the clock, the event, the log and the model.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/firmware_image.h"
#include "sim/kitsim_control.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = std::uint32_t;
using Handle = void*;

// kOk is the success status. kOpenByDescription is the flag telling openEx its first argument is a
// description string. Other statuses appear in the tests as bare expected numbers.
constexpr Status kOk = 0;
constexpr std::uint32_t kOpenByDescription = 2;

// Handed to setEventNotification. The kit sets iVar non-zero and signals condVar, while
// WaitForEvent reads and clears iVar under mutex.
struct EventRecord {
    pthread_cond_t condVar;
    pthread_mutex_t mutex;
    int iVar;
};

// Passed to eeRead, which writes strings into the four caller-owned buffers. signature2 and
// version are checked by the kit, as EepromCallsCheckTheirArguments shows; rest leaves room after
// the named fields.
struct ProgramData {
    std::uint32_t signature1;
    std::uint32_t signature2;
    std::uint32_t version;
    std::uint16_t vendorId;
    std::uint16_t productId;
    char* manufacturer;
    char* manufacturerId;
    char* description;
    char* serialNumber;
    std::uint16_t maxPower;
    std::uint8_t rest[512];
};

// The entry points this test calls, looked up by name in the loaded library.
struct Entries {
    Status (*write)(Handle, void*, std::uint32_t, std::uint32_t*);
    Status (*read)(Handle, void*, std::uint32_t, std::uint32_t*);
    Status (*openEx)(void*, std::uint32_t, Handle*);
    Status (*close)(Handle);
    Status (*setBaudRate)(Handle, std::uint32_t);
    Status (*setDataCharacteristics)(Handle, std::uint8_t, std::uint8_t, std::uint8_t);
    Status (*setTimeouts)(Handle, std::uint32_t, std::uint32_t);
    Status (*setLatencyTimer)(Handle, std::uint8_t);
    Status (*getQueueStatus)(Handle, std::uint32_t*);
    Status (*getStatus)(Handle, std::uint32_t*, std::uint32_t*, std::uint32_t*);
    Status (*setEventNotification)(Handle, std::uint32_t, void*);
    Status (*eeRead)(Handle, void*);
    Status (*eeUaSize)(Handle, std::uint32_t*);
    Status (*eeUaRead)(Handle, std::uint8_t*, std::uint32_t, std::uint32_t*);
    Status (*eeUaWrite)(Handle, std::uint8_t*, std::uint32_t);
    Status (*getLibraryVersion)(std::uint32_t*);
    Status (*purge)(Handle, std::uint32_t);
    Status (*setFlowControl)(Handle, std::uint16_t, std::uint8_t, std::uint8_t);
    Status (*setRts)(Handle);
    Status (*clrRts)(Handle);
};

// Looks each entry point up by name and stores it in its typed slot. ASSERT_NE inside a helper
// returns only from Bind, so a missing symbol marks the test failed while SetUp goes on to the
// next Bind.
template <typename F>
void Bind(void* library, const char* name, F* slot) {
    *slot = reinterpret_cast<F>(dlsym(library, name));
    ASSERT_NE(*slot, nullptr) << name;
}

// Waits up to 5 s for the kit to signal the event record, as a host's receiving thread does.
int WaitForEvent(EventRecord& event) {
    // pthread_cond_timedwait takes an absolute CLOCK_REALTIME time, so the deadline is now plus 5
    // s.
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 5;
    pthread_mutex_lock(&event.mutex);
    // Repeats after wake-ups that left iVar at zero and stops at the deadline. If nothing was
    // signalled, the result is 0.
    while (event.iVar == 0 && pthread_cond_timedwait(&event.condVar, &event.mutex, &deadline) != ETIMEDOUT) {
    }
    const int fired = event.iVar;
    // Clears the flag, so the next wait needs a fresh signal from the kit.
    event.iVar = 0;
    pthread_mutex_unlock(&event.mutex);
    return fired;
}

// The string's characters without a terminator: "#v" gives {'#', 'v'}.
Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The whole file as raw bytes; an unreadable path gives an empty vector.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Big-endian: bytes 12 34 56 78 at `at` give 0x12345678.
std::uint32_t Be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

class EmulatedKitTest : public ::testing::Test {
protected:
    // Every test starts from the same state: kit variables unset, the emulator reset, the library
    // freshly loaded, every entry bound, and host pauses switched off.
    void SetUp() override {
        // The kit reads these on reset; a developer's own settings must not change what the tests see.
        for (const char* name :
             {"KITSIM_KIT_NAME", "KITSIM_UA_SIZE", "KITSIM_MANUFACTURER_ID", "KITSIM_BOOT_VERSION",
              "KITSIM_BOOT_SILENT_POLLS", "KITSIM_STOP_AFTER", "KITSIM_REFUSE_BLOCK", "KITSIM_WRONG_REPLY",
              "KITSIM_TIMEOUT_SCALE", "KITSIM_VIRTUAL_CLOCK", "KITSIM_WIRE_MODEL", "KITSIM_LATENCY_US",
              "KITSIM_WIRE_LOG", "KITSIM_PASSIVE", "KITSIM_FIRMWARE_RUNNING", "KITSIM_WRONG_COMPLETION",
              "KITSIM_WRONG_CHECKSUM", "KITSIM_LOAD_STATUS_READS"}) {
            unsetenv(name);
        }
        kitsim_reset();
        m_library = dlopen(KITSIM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        Bind(m_library, "FT_Write", &m_fn.write);
        Bind(m_library, "FT_Read", &m_fn.read);
        Bind(m_library, "FT_OpenEx", &m_fn.openEx);
        Bind(m_library, "FT_Close", &m_fn.close);
        Bind(m_library, "FT_SetBaudRate", &m_fn.setBaudRate);
        Bind(m_library, "FT_SetDataCharacteristics", &m_fn.setDataCharacteristics);
        Bind(m_library, "FT_SetTimeouts", &m_fn.setTimeouts);
        Bind(m_library, "FT_SetLatencyTimer", &m_fn.setLatencyTimer);
        Bind(m_library, "FT_GetQueueStatus", &m_fn.getQueueStatus);
        Bind(m_library, "FT_GetStatus", &m_fn.getStatus);
        Bind(m_library, "FT_SetEventNotification", &m_fn.setEventNotification);
        Bind(m_library, "FT_EE_Read", &m_fn.eeRead);
        Bind(m_library, "FT_EE_UASize", &m_fn.eeUaSize);
        Bind(m_library, "FT_EE_UARead", &m_fn.eeUaRead);
        Bind(m_library, "FT_EE_UAWrite", &m_fn.eeUaWrite);
        Bind(m_library, "FT_GetLibraryVersion", &m_fn.getLibraryVersion);
        Bind(m_library, "FT_Purge", &m_fn.purge);
        Bind(m_library, "FT_SetFlowControl", &m_fn.setFlowControl);
        Bind(m_library, "FT_SetRts", &m_fn.setRts);
        Bind(m_library, "FT_ClrRts", &m_fn.clrRts);
        // Timing is proved by its own tests; the byte-by-byte tests send without the host's pauses.
        kitsim_set_timing(0, 0, 0);
    }

    // Resets the kit before unloading, and unloads only when SetUp managed to load it.
    void TearDown() override {
        kitsim_reset();
        if (m_library != nullptr) {
            dlclose(m_library);
        }
    }

    // Opens the kit with the line settings the host makes: time-outs, latency, RTS/CTS, RTS, purge.
    void Open() {
        OpenBare();
        ASSERT_EQ(m_fn.setTimeouts(m_handle, 5000, 5000), kOk);
        ASSERT_EQ(m_fn.setLatencyTimer(m_handle, 1), kOk);
        ASSERT_EQ(m_fn.setFlowControl(m_handle, 0x0100, 0, 0), kOk);
        ASSERT_EQ(m_fn.setRts(m_handle), kOk);
        ASSERT_EQ(m_fn.purge(m_handle, 3), kOk);
    }

    // Opens with exactly this description; the test below shows a longer one is refused.
    void OpenBare() {
        char description[] = "KT5120 Evaluation Kit";
        ASSERT_EQ(m_fn.openEx(description, kOpenByDescription, &m_handle), kOk);
    }

    // Boot settings: 115200 baud and a last data-characteristics argument of 2, where run settings
    // use 1250000 and 0. Bytes sent at any other pair are dropped
    // (BytesAtOtherLineSettingsAreDropped).
    void BootSettings() {
        ASSERT_EQ(m_fn.setBaudRate(m_handle, 115200), kOk);
        ASSERT_EQ(m_fn.setDataCharacteristics(m_handle, 8, 0, 2), kOk);
    }

    void RunSettings() {
        ASSERT_EQ(m_fn.setBaudRate(m_handle, 1250000), kOk);
        ASSERT_EQ(m_fn.setDataCharacteristics(m_handle, 8, 0, 0), kOk);
    }

    // write takes a non-const pointer, hence the const_cast. The assertion requires every byte to
    // be accepted in one call.
    void Send(const Bytes& bytes) {
        std::uint32_t written = 0;
        ASSERT_EQ(m_fn.write(m_handle, const_cast<std::uint8_t*>(bytes.data()),
                             static_cast<std::uint32_t>(bytes.size()), &written),
                  kOk);
        ASSERT_EQ(written, bytes.size());
    }

    // Everything waiting in the receive queue.
    Bytes Pending() {
        std::uint32_t count = 0;
        EXPECT_EQ(m_fn.getQueueStatus(m_handle, &count), kOk);
        Bytes bytes(count);
        std::uint32_t received = 0;
        if (count > 0) {
            EXPECT_EQ(m_fn.read(m_handle, bytes.data(), count, &received), kOk);
        }
        bytes.resize(received);
        return bytes;
    }

    // Sees a reply only if the kit queued it before write returned. The wire-model tests therefore
    // wait with read or the event instead.
    Bytes Exchange(const Bytes& request) {
        Send(request);
        return Pending();
    }

    // Frame layout: '#', 'w', a 4-byte big-endian address, a 2-byte word count of size / 4, then
    // the data. Worked: the 60-byte stub gives 15 words, sent as 0x00 0x0F. Bytes beyond a
    // multiple of four are still sent but not counted.
    void SendSection(std::uint32_t address, const Bytes& data) {
        const std::size_t words = data.size() / 4;
        Send({'#', 'w', static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
              static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
              static_cast<std::uint8_t>(words >> 8), static_cast<std::uint8_t>(words)});
        Send(data);
    }

    // The firmware download as the host makes it: stub, sections, variant word, start.
    void Download(const Bytes& file, std::uint8_t variant) {
        // The same 60 bytes are sent, cut to a number of words, in RefusesWhatIsOutOfOrder.
        const Bytes stub{0xED, 0x60, 0x79, 0x14, 0x65, 0x43, 0xC7, 0xFF, 0x03, 0x00, 0x79, 0x14,
                         0x65, 0xB1, 0xFF, 0x97, 0xBE, 0xFE, 0x03, 0x00, 0x67, 0x21, 0x30, 0x00,
                         0x6F, 0xFC, 0x9A, 0x21, 0x10, 0x00, 0x03, 0x00, 0x67, 0x21, 0x20, 0x00,
                         0x00, 0x40, 0x9A, 0x21, 0x10, 0x00, 0x65, 0x01, 0xDF, 0xFF, 0xFF, 0xF8,
                         0x05, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        SendSection(0xC0002000, stub);
        Pause();
        Send({'#', 's', 0xC0, 0x00, 0x20, 0x00});
        Pause();
        // Section count from file bytes 2..3. Entry i of the 48-byte table starts at 52 + 48 * i
        // (entry 2 at 148), with the load address at +16, size at +24 and file offset at +28.
        // Entries with offset 0 are skipped.
        const std::size_t sections = (std::size_t{file[2]} << 8) | file[3];
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t at = 52 + 48 * i;
            const std::uint32_t offset = Be32(file, at + 28);
            if (offset != 0) {
                const std::uint32_t size = Be32(file, at + 24);
                SendSection(Be32(file, at + 16), Bytes(file.begin() + offset, file.begin() + offset + size));
                Pause();
            }
        }
        // One word at 0x00000500, filled by four copies of the variant byte: variant 0x02 gives
        // the word 0x02020202 that DownloadedFirmwareRunsAtTheRunSpeed reads back.
        Send({'#', 'w', 0x00, 0x00, 0x05, 0x00, 0x00, 0x01});
        for (int i = 0; i < 4; ++i) {
            Send({variant});
        }
        Send({'#', 's', 0xC0, 0x00, 0x20, 0x20});
    }

    // Runs the test's hook between download steps, when one is set.
    void Pause() {
        if (m_pause) {
            m_pause();
        }
    }

    std::function<void()> m_pause;  // the host's pauses in Download; none by default
    void* m_library = nullptr;
    Entries m_fn{};
    Handle m_handle = nullptr;
};

// ---- Bridge ----

TEST_F(EmulatedKitTest, VersionPollAtBootSettings) {
    Open();
    BootSettings();
    Send(FromText("#v"));
    Bytes answer(11);
    std::uint32_t received = 0;
    ASSERT_EQ(m_fn.read(m_handle, answer.data(), 11, &received), kOk);
    EXPECT_EQ(received, 11u);
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "Rorizeza E1");
}

// Statuses expected: 2 for an unknown description, 3 for a second open while the kit is open, 1 on
// a closed handle. After a reopen the new handle works, while the old one stays refused.
TEST_F(EmulatedKitTest, OpensOnlyByItsDescriptionAndOnlyOnce) {
    char other[] = "KT5120 Evaluation Kit B";
    Handle handle = nullptr;
    EXPECT_EQ(m_fn.openEx(other, kOpenByDescription, &handle), 2u);
    Open();
    char description[] = "KT5120 Evaluation Kit";
    EXPECT_EQ(m_fn.openEx(description, kOpenByDescription, &handle), 3u);
    const Handle first = m_handle;
    ASSERT_EQ(m_fn.close(m_handle), kOk);
    std::uint32_t count = 0;
    EXPECT_EQ(m_fn.getQueueStatus(first, &count), 1u);
    Open();
    EXPECT_EQ(m_fn.getQueueStatus(m_handle, &count), kOk);
    EXPECT_EQ(m_fn.getQueueStatus(first, &count), 1u);
}

// The kit name is the start of the 64-byte user area, zero-padded to 8 bytes. An 8-byte write is
// stored and a 65-byte write refused; kitsim_user_area returns the area size even when copying
// only 8 bytes.
TEST_F(EmulatedKitTest, EepromStringsAndUserArea) {
    kitsim_set_manufacturer_id("A5");
    kitsim_set_kit_name("BENCH");
    Open();
    char manufacturer[100] = {};
    char id[100] = {};
    char description[300] = {};
    char serial[100] = {};
    ProgramData data{};
    data.signature2 = 0xFFFFFFFF;
    data.manufacturer = manufacturer;
    data.manufacturerId = id;
    data.description = description;
    data.serialNumber = serial;
    ASSERT_EQ(m_fn.eeRead(m_handle, &data), kOk);
    EXPECT_STREQ(manufacturer, "Norvik");
    EXPECT_STREQ(id, "A5");
    EXPECT_STREQ(description, "KT5120 Evaluation Kit");
    EXPECT_STRNE(serial, "");

    std::uint32_t size = 0;
    ASSERT_EQ(m_fn.eeUaSize(m_handle, &size), kOk);
    EXPECT_EQ(size, 64u);
    Bytes area(size);
    std::uint32_t received = 0;
    ASSERT_EQ(m_fn.eeUaRead(m_handle, area.data(), size, &received), kOk);
    EXPECT_EQ(Bytes(area.begin(), area.begin() + 8), (Bytes{'B', 'E', 'N', 'C', 'H', 0, 0, 0}));

    Bytes name{'L', 'A', 'B', 0, 0, 0, 0, 0};
    ASSERT_EQ(m_fn.eeUaWrite(m_handle, name.data(), 8), kOk);
    Bytes tooLong(65, 'x');
    EXPECT_NE(m_fn.eeUaWrite(m_handle, tooLong.data(), 65), kOk);
    Bytes stored(8);
    EXPECT_EQ(kitsim_user_area(stored.data(), 8), 64u);
    EXPECT_EQ(stored, name);
}

// A 4-byte area keeps only "LONG". The copy stops at the area size, so only the first 4 of the 8
// buffer bytes are checked.
TEST_F(EmulatedKitTest, SmallUserAreaTakesAShortenedName) {
    kitsim_set_user_area_size(4);
    kitsim_set_kit_name("LONGNAME");
    Bytes area(8, 0xEE);
    EXPECT_EQ(kitsim_user_area(area.data(), 8), 4u);
    EXPECT_EQ(Bytes(area.begin(), area.begin() + 4), FromText("LONG"));
}

TEST_F(EmulatedKitTest, LibraryVersionIsOfTheOneFourSeries) {
    std::uint32_t version = 0;
    ASSERT_EQ(m_fn.getLibraryVersion(&version), kOk);
    // Shifting off the low byte accepts any 0x0104xx version.
    EXPECT_EQ(version >> 8, 0x0104u);
}

// Only 4 of the 11 asked bytes exist. The read still returns OK with 4, after the 5000 ms time-out
// has passed on the kit's clock (at least 5,000,000 us) rather than in real time.
TEST_F(EmulatedKitTest, ReadTimesOutOnTheVirtualClockWithoutWaiting) {
    Open();
    const std::uint64_t before = kitsim_clock_us();
    const Bytes four{1, 2, 3, 4};
    kitsim_inject(four.data(), four.size());
    Bytes buffer(11);
    std::uint32_t received = 0;
    ASSERT_EQ(m_fn.read(m_handle, buffer.data(), 11, &received), kOk);
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), four);
    EXPECT_GE(kitsim_clock_us() - before, 5000000u);
}

// On the real clock, a scale of 0.001 cuts the default wait to a few milliseconds. The read
// returns OK and overwrites received's 7 with 0.
TEST_F(EmulatedKitTest, ScaledRealTimeOutReturnsShort) {
    kitsim_set_virtual_clock(0);
    kitsim_set_timeout_scale(0.001);
    Open();
    Bytes buffer(1);
    std::uint32_t received = 7;
    ASSERT_EQ(m_fn.read(m_handle, buffer.data(), 1, &received), kOk);
    EXPECT_EQ(received, 0u);
}

// Event mask 1: an injected byte signals the record. getStatus then reports 1 byte to read, none
// to send and event 1, and a second call reports no event. Notification is switched off before the
// record is destroyed.
TEST_F(EmulatedKitTest, ReceiveEventAndStatusBits) {
    Open();
    EventRecord event{};
    pthread_mutex_init(&event.mutex, nullptr);
    pthread_cond_init(&event.condVar, nullptr);
    ASSERT_EQ(m_fn.setEventNotification(m_handle, 1, &event), kOk);
    const Bytes byte{0x12};
    kitsim_inject(byte.data(), 1);
    EXPECT_EQ(WaitForEvent(event), 1);
    std::uint32_t rx = 0;
    std::uint32_t tx = 9;
    std::uint32_t events = 0;
    ASSERT_EQ(m_fn.getStatus(m_handle, &rx, &tx, &events), kOk);
    EXPECT_EQ(rx, 1u);
    EXPECT_EQ(tx, 0u);
    EXPECT_EQ(events, 1u);
    ASSERT_EQ(m_fn.getStatus(m_handle, &rx, &tx, &events), kOk);
    EXPECT_EQ(events, 0u);
    ASSERT_EQ(m_fn.setEventNotification(m_handle, 0, nullptr), kOk);
    pthread_cond_destroy(&event.condVar);
    pthread_mutex_destroy(&event.mutex);
}

// A passive kit answers nothing but records the host's bytes; kitsim_host_bytes returns the 2
// written.
TEST_F(EmulatedKitTest, PassiveKitRecordsAndAnswersNothing) {
    kitsim_start_firmware();
    kitsim_set_passive(1);
    Open();
    RunSettings();
    EXPECT_EQ(Exchange({0x7E, 0x19}), Bytes{});
    Bytes written(8);
    ASSERT_EQ(kitsim_host_bytes(written.data(), written.size()), 2u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 2), (Bytes{0x7E, 0x19}));
}

// The read blocks until the other thread injects all three bytes about 20 ms later, then returns
// them in one call.
TEST_F(EmulatedKitTest, BlockedReadWakesForBytesFromAnotherThread) {
    kitsim_set_passive(1);
    Open();
    std::thread injector([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Bytes bytes{0x12, 0x34, 0x56};
        kitsim_inject(bytes.data(), bytes.size());
    });
    Bytes buffer(3);
    std::uint32_t received = 0;
    ASSERT_EQ(m_fn.read(m_handle, buffer.data(), 3, &received), kOk);
    injector.join();
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(buffer, (Bytes{0x12, 0x34, 0x56}));
}

// Under the wire model the reply arrives later; the kit signals the event itself, with no read
// waiting.
TEST_F(EmulatedKitTest, ModelledReplySignalsTheEventWithoutAReader) {
    kitsim_start_firmware();
    kitsim_set_wire_model(1, -1);
    Open();
    RunSettings();
    EventRecord event{};
    pthread_mutex_init(&event.mutex, nullptr);
    pthread_cond_init(&event.condVar, nullptr);
    ASSERT_EQ(m_fn.setEventNotification(m_handle, 1, &event), kOk);
    Send({0x7E, 0x19});
    EXPECT_EQ(WaitForEvent(event), 1);
    EXPECT_EQ(Pending(), (Bytes{0x7E, 0x15}));
    ASSERT_EQ(m_fn.close(m_handle), kOk);
    pthread_cond_destroy(&event.condVar);
    pthread_mutex_destroy(&event.mutex);
}

// Sends one write frame, whose reply is a one-byte ack, then polls while holding the event mutex.
// It needs the kit to deliver, and getQueueStatus to answer, without taking that mutex.
TEST_F(EmulatedKitTest, QueueCanBeAskedWhileHoldingTheEventMutex) {
    kitsim_start_firmware();
    kitsim_set_wire_model(1, -1);
    Open();
    RunSettings();
    EventRecord event{};
    pthread_mutex_init(&event.mutex, nullptr);
    pthread_cond_init(&event.condVar, nullptr);
    ASSERT_EQ(m_fn.setEventNotification(m_handle, 1, &event), kOk);
    Send({0x7E, 0x02, 0x1F, 0xA5, 0x01});
    // The usual receiving loop: the mutex stays held while the queue is asked, and is let go only by
    // the timed wait.
    std::uint32_t count = 0;
    pthread_mutex_lock(&event.mutex);
    // At most 50 rounds of 100 ms, ending as soon as a byte is queued.
    for (int round = 0; round < 50 && count == 0; ++round) {
        EXPECT_EQ(m_fn.getQueueStatus(m_handle, &count), kOk);
        if (count == 0) {
            timespec deadline{};
            clock_gettime(CLOCK_REALTIME, &deadline);
            deadline.tv_nsec += 100'000'000;
            // Carries nanoseconds into seconds: 950,000,000 + 100,000,000 becomes one more second
            // and 50,000,000 ns.
            if (deadline.tv_nsec >= 1'000'000'000) {
                deadline.tv_sec += 1;
                deadline.tv_nsec -= 1'000'000'000;
            }
            pthread_cond_timedwait(&event.condVar, &event.mutex, &deadline);
        }
    }
    pthread_mutex_unlock(&event.mutex);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(m_fn.close(m_handle), kOk);
    pthread_cond_destroy(&event.condVar);
    pthread_mutex_destroy(&event.mutex);
}

// ---- Boot loader ----

TEST_F(EmulatedKitTest, BootLoaderVersionsAndSilentPolls) {
    // With two silent polls the first two version polls get no answer and the third does.
    // kitsim_boot_polls counts all three.
    kitsim_set_boot_version(2);
    kitsim_set_boot_silent_polls(2);
    Open();
    BootSettings();
    EXPECT_EQ(Exchange(FromText("#v")), Bytes{});
    EXPECT_EQ(Exchange(FromText("#v")), Bytes{});
    EXPECT_EQ(Exchange(FromText("#v")), FromText("Rorizeza E2"));
    EXPECT_EQ(kitsim_boot_polls(), 3);
}

TEST_F(EmulatedKitTest, BytesAtOtherLineSettingsAreDropped) {
    Open();
    // Boot baud with the run data-characteristics argument: the poll is dropped and not even
    // counted.
    ASSERT_EQ(m_fn.setBaudRate(m_handle, 115200), kOk);
    ASSERT_EQ(m_fn.setDataCharacteristics(m_handle, 8, 0, 0), kOk);
    EXPECT_EQ(Exchange(FromText("#v")), Bytes{});
    EXPECT_EQ(kitsim_boot_polls(), 0);
}

// After the download the firmware runs with variant word 0x02020202. Neither the boot settings nor
// a frame at them get an answer; at run settings the kit-info frame answers, as in the KitInfo
// frame case.
TEST_F(EmulatedKitTest, DownloadedFirmwareRunsAtTheRunSpeed) {
    Open();
    BootSettings();
    Download(ReadFile(KITSIM_FIRMWARE_PATH), 0x02);
    EXPECT_EQ(kitsim_firmware_running(), 1);
    std::uint32_t variant = 0;
    ASSERT_EQ(kitsim_variant_word(&variant), 1);
    EXPECT_EQ(variant, 0x02020202u);
    // The boot loader is gone, and the firmware does not listen at the boot settings.
    EXPECT_EQ(Exchange(FromText("#v")), Bytes{});
    EXPECT_EQ(Exchange({0x7E, 0x19}), Bytes{});
    RunSettings();
    EXPECT_EQ(Exchange({0x7E, 0x0F}), (Bytes{0x7E, 0x0F, 0x00, 0x02, 0x03, 0x10, 0x00, 0x00, 0x00, 0x40, 0x00,
                                             0x00, 0x00, 0x10, 0x00, 0x00}));
}

// options builds the file to download. skipStub sends only the firmware start command, and runs is
// whether the firmware must end up running.
struct DownloadCase {
    const char* name;
    std::function<ts8840::sim::FirmwareFileOptions()> options;
    bool skipStub;
    bool runs;
};

class FirmwareDownloadTest : public EmulatedKitTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(FirmwareDownloadTest, StartsOnlyAGoodImageAfterTheStub) {
    const DownloadCase& c = GetParam();
    Open();
    BootSettings();
    Bytes file = ts8840::sim::BuildFirmwareFile(c.options());
    // The skipped-stub case resets the kit and reopens, then sends the final start with nothing
    // loaded.
    if (c.skipStub) {
        kitsim_reset();
        Open();
        BootSettings();
        Send({'#', 's', 0xC0, 0x00, 0x20, 0x20});
    } else {
        Download(file, 0x01);
    }
    EXPECT_EQ(kitsim_firmware_running(), c.runs ? 1 : 0);
    // A kit whose download failed still answers the version poll and ignores frames at run
    // settings.
    if (!c.runs) {
        // A kit whose firmware arrived damaged stays in its boot loader.
        EXPECT_EQ(Exchange(FromText("#v")), FromText("Rorizeza E1"));
        RunSettings();
        EXPECT_EQ(Exchange({0x7E, 0x19}), Bytes{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, FirmwareDownloadTest,
    ::testing::Values(DownloadCase{"Sample", [] { return ts8840::sim::FirmwareFileOptions{}; }, false, true},
                      DownloadCase{"OddSizedSection",
                                   [] {
                                       ts8840::sim::FirmwareFileOptions o;
                                       o.oddData = true;
                                       return o;
                                   },
                                   false, true},
                      DownloadCase{"BadChecksum",
                                   [] {
                                       ts8840::sim::FirmwareFileOptions o;
                                       o.badChecksum = true;
                                       return o;
                                   },
                                   false, false},
                      DownloadCase{"NoStub", [] { return ts8840::sim::FirmwareFileOptions{}; }, true, false}),
    [](const auto& info) { return std::string{info.param.name}; });

// The boot loader runs only a download made in order: the whole stub, its start, the sections, the
// variant word, the firmware start.
struct OrderCase {
    // stubWords is how many of the stub's 15 words are sent. sectionsBeforeStub sends the sections
    // first. variantWord says whether the variant word is sent at all.
    const char* name;
    int stubWords;
    bool sectionsBeforeStub;
    bool variantWord;
};

class DownloadOrderTest : public EmulatedKitTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DownloadOrderTest, RefusesWhatIsOutOfOrder) {
    const OrderCase& c = GetParam();
    Open();
    BootSettings();
    const Bytes file = ReadFile(KITSIM_FIRMWARE_PATH);
    const Bytes stub{0xED, 0x60, 0x79, 0x14, 0x65, 0x43, 0xC7, 0xFF, 0x03, 0x00, 0x79, 0x14,
                     0x65, 0xB1, 0xFF, 0x97, 0xBE, 0xFE, 0x03, 0x00, 0x67, 0x21, 0x30, 0x00,
                     0x6F, 0xFC, 0x9A, 0x21, 0x10, 0x00, 0x03, 0x00, 0x67, 0x21, 0x20, 0x00,
                     0x00, 0x40, 0x9A, 0x21, 0x10, 0x00, 0x65, 0x01, 0xDF, 0xFF, 0xFF, 0xF8,
                     0x05, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Sends the first three table entries, reading no section count from the file, and skips those
    // with offset 0 as Download does.
    auto sections = [&] {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t at = 52 + 48 * i;
            const std::uint32_t offset = Be32(file, at + 28);
            if (offset != 0) {
                SendSection(Be32(file, at + 16),
                            Bytes(file.begin() + offset, file.begin() + offset + Be32(file, at + 24)));
            }
        }
    };
    if (c.sectionsBeforeStub) {
        sections();
    }
    // stubWords * 4 bytes, so 13 gives 52 bytes and a word count of 13.
    SendSection(0xC0002000, Bytes(stub.begin(), stub.begin() + c.stubWords * 4));
    Send({'#', 's', 0xC0, 0x00, 0x20, 0x00});
    if (!c.sectionsBeforeStub) {
        sections();
    }
    if (c.variantWord) {
        // The variant word's header and its four 0x01 bytes in one write.
        Send({'#', 'w', 0x00, 0x00, 0x05, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01});
    }
    Send({'#', 's', 0xC0, 0x00, 0x20, 0x20});
    // Every case must leave the firmware stopped and the boot loader answering.
    EXPECT_EQ(kitsim_firmware_running(), 0);
    EXPECT_EQ(Exchange(FromText("#v")), FromText("Rorizeza E1"));
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloadOrderTest,
                         ::testing::Values(OrderCase{"StubOf13Words", 13, false, true},
                                           OrderCase{"SectionsBeforeTheStub", 15, true, true},
                                           OrderCase{"NoVariantWord", 15, false, false}),
                         [](const auto& info) { return std::string{info.param.name}; });

// The boot loader needs time to store a section and the firmware to start: bytes sent meanwhile are lost.
TEST_F(EmulatedKitTest, DownloadWithoutThePausesLosesBytes) {
    // With these timings and no Pause hook, nothing moves the kit clock between steps, so bytes
    // sent while the kit is busy are lost and the firmware never runs.
    kitsim_set_timing(100, 20, 0);
    Open();
    BootSettings();
    Download(ReadFile(KITSIM_FIRMWARE_PATH), 0x01);
    EXPECT_EQ(kitsim_firmware_running(), 0);
}

TEST_F(EmulatedKitTest, DownloadWithThePausesOnTheKitClockStarts) {
    kitsim_set_timing(100, 20, 0);
    Open();
    BootSettings();
    // Each pause moves the kit clock by 30 ms. The firmware is marked running but ignores the
    // first frame; 20 ms more and the same frame gets its 0x7E 0x15 answer.
    m_pause = [] { kitsim_advance_clock_us(30000); };
    Download(ReadFile(KITSIM_FIRMWARE_PATH), 0x01);
    ASSERT_EQ(kitsim_firmware_running(), 1);
    RunSettings();
    EXPECT_EQ(Exchange({0x7E, 0x19}), Bytes{}) << "the firmware is still starting";
    kitsim_advance_clock_us(20000);
    EXPECT_EQ(Exchange({0x7E, 0x19}), (Bytes{0x7E, 0x15}));
}

// ---- The bridge as the host must set it ----

TEST_F(EmulatedKitTest, FreshHandleReadsWaitUntilTimeoutsAreSet) {
    // No setTimeouts call on this handle. The read waits in real time for the byte injected after
    // 200 ms, which is why at least 150 ms must pass. After setTimeouts an empty read returns 0
    // bytes without a real wait.
    OpenBare();
    ASSERT_EQ(m_fn.setBaudRate(m_handle, 115200), kOk);
    ASSERT_EQ(m_fn.setDataCharacteristics(m_handle, 8, 0, 2), kOk);
    ASSERT_EQ(m_fn.setRts(m_handle), kOk);
    ASSERT_EQ(m_fn.purge(m_handle, 3), kOk);
    std::thread injector([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::uint8_t byte = 0x42;
        kitsim_inject(&byte, 1);
    });
    const auto start = std::chrono::steady_clock::now();
    std::uint8_t byte = 0;
    std::uint32_t received = 0;
    EXPECT_EQ(m_fn.read(m_handle, &byte, 1, &received), kOk);
    const auto waited = std::chrono::steady_clock::now() - start;
    injector.join();
    EXPECT_EQ(received, 1u);
    EXPECT_EQ(byte, 0x42);
    EXPECT_GE(waited, std::chrono::milliseconds(150)) << "no virtual time-out before FT_SetTimeouts";
    ASSERT_EQ(m_fn.setTimeouts(m_handle, 5000, 5000), kOk);
    EXPECT_EQ(m_fn.read(m_handle, &byte, 1, &received), kOk);
    EXPECT_EQ(received, 0u);
}

// A fresh handle has one byte waiting, and purge with mask 1 empties the receive queue.
TEST_F(EmulatedKitTest, StaleBytesWaitUntilThePurge) {
    OpenBare();
    ASSERT_EQ(m_fn.setTimeouts(m_handle, 5000, 5000), kOk);
    std::uint32_t count = 0;
    ASSERT_EQ(m_fn.getQueueStatus(m_handle, &count), kOk);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(m_fn.purge(m_handle, 1), kOk);
    ASSERT_EQ(m_fn.getQueueStatus(m_handle, &count), kOk);
    EXPECT_EQ(count, 0u);
}

// Until setRts the kit holds its reply; after setRts the reply is pending without another request.
TEST_F(EmulatedKitTest, KitSendsOnlyWhileRtsLetsIt) {
    kitsim_start_firmware();
    OpenBare();
    ASSERT_EQ(m_fn.setTimeouts(m_handle, 5000, 5000), kOk);
    ASSERT_EQ(m_fn.purge(m_handle, 3), kOk);
    RunSettings();
    EXPECT_EQ(Exchange({0x7E, 0x19}), Bytes{});
    ASSERT_EQ(m_fn.setRts(m_handle), kOk);
    EXPECT_EQ(Pending(), (Bytes{0x7E, 0x15}));
}

TEST_F(EmulatedKitTest, WithoutFlowControlALongWriteOverrunsTheKit) {
    kitsim_start_firmware();
    OpenBare();
    ASSERT_EQ(m_fn.setTimeouts(m_handle, 5000, 5000), kOk);
    ASSERT_EQ(m_fn.setRts(m_handle), kOk);
    ASSERT_EQ(m_fn.purge(m_handle, 3), kOk);
    RunSettings();
    Bytes writes;
    // 20 write frames of 5 bytes each to registers 0..19, 100 bytes in one write.
    for (int i = 0; i < 20; ++i) {
        writes.insert(writes.end(), {0x7E, 0x02, static_cast<std::uint8_t>(i), 0x55, 0x01});
    }
    const Bytes acks = Exchange(writes);
    // With no flow control set, 64 bytes arrive: 12 whole frames (60 bytes) give twelve 0x7E acks.
    // The last 4 bytes are a cut frame, so register 13 onwards stay 0.
    EXPECT_EQ(acks.size(), 12u) << "64 bytes reach the kit: 12 whole frames";
    EXPECT_EQ(kitsim_get_register(1, 13), 0);
}

// eeRead accepts version 5 with signature2 all ones. It returns 6 for signature2 0 or version 6,
// and a user-area read of 65 bytes also returns 6. Once EEPROM faults are on, reads return 11 and
// the user-area write 12.
TEST_F(EmulatedKitTest, EepromCallsCheckTheirArguments) {
    Open();
    char manufacturer[64];
    char id[64];
    char description[64];
    char serial[64];
    ProgramData data{};
    data.signature1 = 0;
    data.signature2 = 0xFFFFFFFF;
    data.version = 5;
    data.manufacturer = manufacturer;
    data.manufacturerId = id;
    data.description = description;
    data.serialNumber = serial;
    EXPECT_EQ(m_fn.eeRead(m_handle, &data), kOk);
    data.signature2 = 0;
    EXPECT_EQ(m_fn.eeRead(m_handle, &data), 6u);
    data.signature2 = 0xFFFFFFFF;
    data.version = 6;
    EXPECT_EQ(m_fn.eeRead(m_handle, &data), 6u);
    std::uint8_t area[80] = {};
    std::uint32_t got = 0;
    EXPECT_EQ(m_fn.eeUaRead(m_handle, area, 64, &got), kOk);
    EXPECT_EQ(got, 64u);
    EXPECT_EQ(m_fn.eeUaRead(m_handle, area, 65, &got), 6u);

    data.version = 5;
    kitsim_set_eeprom_faults(1, 1);
    EXPECT_EQ(m_fn.eeRead(m_handle, &data), 11u);
    EXPECT_EQ(m_fn.eeUaRead(m_handle, area, 8, &got), 11u);
    EXPECT_EQ(m_fn.eeUaWrite(m_handle, area, 8), 12u);
}

TEST_F(EmulatedKitTest, UnpluggedDeviceFailsEveryCallFromTheNth) {
    Open();  // open, time-outs, latency, flow control, RTS, purge: 6 calls
    // The count includes the 6 calls Open already made. Call 7, the first getQueueStatus,
    // succeeds; from call 8 every call fails, a new open included.
    kitsim_set_unplug_after(8);
    std::uint32_t count = 0;
    EXPECT_EQ(m_fn.getQueueStatus(m_handle, &count), kOk);
    EXPECT_EQ(m_fn.getQueueStatus(m_handle, &count), 4u);
    EXPECT_EQ(m_fn.setBaudRate(m_handle, 115200), 4u);
    char description[] = "KT5120 Evaluation Kit";
    Handle other = nullptr;
    EXPECT_EQ(m_fn.openEx(description, kOpenByDescription, &other), 2u);
}

TEST_F(EmulatedKitTest, ResetButtonWakesASilentBootLoaderAfterStrayBytes) {
    // A boot loader that never answers polls, plus 3 stray bytes. The first poll sees only the
    // stray bytes and the second nothing. The reset button queues the stray bytes again, and after
    // it the poll is answered.
    kitsim_set_boot_silent_polls(-1);
    kitsim_set_stray_bytes(3);
    Open();
    BootSettings();
    EXPECT_EQ(Exchange(FromText("#v")), (Bytes{0xF8, 0xF8, 0xF8}));
    EXPECT_EQ(Exchange(FromText("#v")), Bytes{});
    kitsim_press_reset();
    EXPECT_EQ(Pending(), (Bytes{0xF8, 0xF8, 0xF8}));
    EXPECT_EQ(Exchange(FromText("#v")), FromText("Rorizeza E1"));
}

// ---- Firmware frames ----

struct FrameCase {
    // setup runs after the firmware is started and before the port is opened, to seed registers or
    // faults.
    const char* name;
    std::function<void()> setup;
    Bytes request;
    Bytes reply;
};

class FirmwareFrameTest : public EmulatedKitTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FirmwareFrameTest, AnswersByteForByte) {
    const FrameCase& c = GetParam();
    kitsim_start_firmware();
    if (c.setup) {
        c.setup();
    }
    Open();
    RunSettings();
    EXPECT_EQ(Exchange(c.request), c.reply);
}

// Each frame starts with 0x7E and ends, where it has one, with its header number. A write is acked
// by a lone 0x7E; an 8-bit read answers 0x13 and the low byte; a 16-bit read answers 0x14, high
// byte, low byte. Several frames in one write are answered in order. A 0x7E inside a frame is
// taken as data, and bytes before a frame start are dropped. Header 3 gets no answer.
INSTANTIATE_TEST_SUITE_P(
    Frames, FirmwareFrameTest,
    ::testing::Values(
        FrameCase{"WriteRegister8Acks", nullptr, {0x7E, 0x02, 0x1F, 0xA5, 0x01}, {0x7E}},
        FrameCase{"ReadRegister8GivesLowByte",
                  [] { kitsim_set_register(1, 0x1F, 0x12A5); },
                  {0x7E, 0x04, 0x1F, 0x01},
                  {0x7E, 0x13, 0xA5}},
        FrameCase{"ReadRegister16OnHeader2",
                  [] { kitsim_set_register(2, 0x40, 0xBEEF); },
                  {0x7E, 0x05, 0x40, 0x02},
                  {0x7E, 0x14, 0xBE, 0xEF}},
        FrameCase{"HeadersAreSeparate",
                  [] { kitsim_set_register(1, 0x40, 0x1111); },
                  {0x7E, 0x05, 0x40, 0x02},
                  {0x7E, 0x14, 0x00, 0x00}},
        FrameCase{"Write16ThenRead16",
                  nullptr,
                  {0x7E, 0x03, 0x10, 0x12, 0x34, 0x01, 0x7E, 0x05, 0x10, 0x01},
                  {0x7E, 0x7E, 0x14, 0x12, 0x34}},
        FrameCase{"Write8StoresTheByteOnly",
                  [] { kitsim_set_register(1, 0x10, 0xFFFF); },
                  {0x7E, 0x02, 0x10, 0x5A, 0x01, 0x7E, 0x05, 0x10, 0x01},
                  {0x7E, 0x7E, 0x14, 0x00, 0x5A}},
        FrameCase{"FrameByteAsData",
                  nullptr,
                  {0x7E, 0x02, 0x7E, 0x7E, 0x01, 0x7E, 0x04, 0x7E, 0x01},
                  {0x7E, 0x7E, 0x13, 0x7E}},
        FrameCase{"GeneralResetClearsRegisters",
                  [] { kitsim_set_register(2, 0x03, 0x0042); },
                  {0x7E, 0x01, 0x02, 0x7E, 0x04, 0x03, 0x02},
                  {0x7E, 0x7E, 0x13, 0x00}},
        FrameCase{
            "KitInfo",
            nullptr,
            {0x7E, 0x0F},
            {0x7E, 0x0F, 0x00, 0x02, 0x03, 0x10, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}},
        FrameCase{"NoTrace", nullptr, {0x7E, 0x19}, {0x7E, 0x15}},
        FrameCase{
            "TraceAfterAWrite", nullptr, {0x7E, 0x02, 0x01, 0x02, 0x01, 0x7E, 0x19}, {0x7E, 0x7E, 0x16}},
        FrameCase{"BusClock", nullptr, {0x7E, 0x18, 0x0A}, {0x7E}},
        FrameCase{"PortWithoutReplyCode",
                  nullptr,
                  {0x7E, 0x1B, 0x01, 0x00, 0x00, 0x7E, 0x1C, 0x01, 0x13, 0x7E, 0x7E, 0x20, 0x01},
                  {0x7E, 0x7E, 0x7E, 0x13, 0x7E}},
        FrameCase{"PortInputsReadTheirLines",
                  [] { kitsim_set_port_inputs(2, 0x8001); },
                  {0x7E, 0x1B, 0x02, 0xFF, 0xFE, 0x7E, 0x1C, 0x02, 0x00, 0x00, 0x7E, 0x20, 0x02},
                  {0x7E, 0x7E, 0x7E, 0x80, 0x00}},
        FrameCase{"EepromByte",
                  [] { kitsim_set_eeprom_byte(2, 5, 0xA5); },
                  {0x7E, 0x1F, 0x05, 0x02},
                  {0x7E, 0x13, 0xA5}},
        FrameCase{"ErasedEeprom", nullptr, {0x7E, 0x1F, 0x06, 0x01}, {0x7E, 0x13, 0xFF}},
        FrameCase{"UnknownBytesDroppedUntilNextFrame",
                  nullptr,
                  {0x55, 0x7E, 0x07, 0x02, 0x03, 0x7E, 0x02, 0x1F, 0xA5, 0x01},
                  {0x7E}},
        FrameCase{
            "HeaderThreeNotAnswered", nullptr, {0x7E, 0x02, 0x1F, 0xA5, 0x03, 0x7E, 0x19}, {0x7E, 0x15}},
        FrameCase{"WrongReplyCode",
                  [] { kitsim_set_wrong_reply(1); },
                  {0x7E, 0x04, 0x1F, 0x01},
                  {0x7E, 0x14, 0x00}},
        FrameCase{"WrongAck",
                  [] { kitsim_set_wrong_reply(2); },
                  {0x7E, 0x02, 0x1F, 0xA5, 0x01, 0x7E, 0x02, 0x1F, 0xA5, 0x01},
                  {0x7E, 0x7D}},
        FrameCase{"StopsAnsweringAfterOne",
                  [] { kitsim_set_stop_after(1); },
                  {0x7E, 0x02, 0x1F, 0xA5, 0x01, 0x7E, 0x19, 0x7E, 0x19},
                  {0x7E}},
        FrameCase{"LoadFromEmptyMemoryFails", nullptr, {0x7E, 0x16, 0x01}, {0x7E, 0x15}}),
    [](const auto& info) { return std::string{info.param.name}; });

// Request: 0x7E 0x1A, a 4-byte start index and a 2-byte count. Records come newest first, each as
// 0x7E 0x17 and 12 bytes: header, read flag, address, data high/low, three one-byte counts and a
// 4-byte big-endian timestamp. Asking 5 of 2 appends the end marker 0x7E 0x15. Start 0x00020000 =
// 131072 is past the 131072 kept records, so only the marker comes back.
TEST_F(EmulatedKitTest, ReadTraceNewestFirstInTheWireLayout) {
    kitsim_start_firmware();
    const KitsimTraceRecord older{1, 0, 0x1F, 0x00A5, 1, 1, 1, 0x01020304};
    const KitsimTraceRecord newer{2, 1, 0x40, 0xBEEF, 2, 4, 2, 0xA0B0C0D0};
    kitsim_add_trace_record(&older);
    kitsim_add_trace_record(&newer);
    Open();
    RunSettings();
    EXPECT_EQ(
        Exchange({0x7E, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}),
        (Bytes{0x7E, 0x17, 0x02, 0x01, 0x40, 0xBE, 0xEF, 0x02, 0x04, 0x02, 0xA0, 0xB0, 0xC0, 0xD0, 0x7E,
               0x17, 0x01, 0x00, 0x1F, 0x00, 0xA5, 0x01, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0x7E, 0x15}));
    // Starting at index 1, one record: no end marker once the count is met.
    EXPECT_EQ(Exchange({0x7E, 0x1A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}),
              (Bytes{0x7E, 0x17, 0x01, 0x00, 0x1F, 0x00, 0xA5, 0x01, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(Exchange({0x7E, 0x1A, 0x00, 0x02, 0x00, 0x00, 0x08, 0x00}), (Bytes{0x7E, 0x15}));
}

// A 16-bit write of 0x1234 to 0x22 on header 2, then an 8-bit read giving 0x34. Index 0 is the
// newest record, the read.
TEST_F(EmulatedKitTest, RegisterAccessesAreTraced) {
    kitsim_start_firmware();
    Open();
    RunSettings();
    ASSERT_EQ(Exchange({0x7E, 0x03, 0x22, 0x12, 0x34, 0x02, 0x7E, 0x04, 0x22, 0x02}),
              (Bytes{0x7E, 0x7E, 0x13, 0x34}));
    ASSERT_EQ(kitsim_trace_count(), 2u);
    KitsimTraceRecord read{};
    KitsimTraceRecord write{};
    ASSERT_EQ(kitsim_get_trace_record(0, &read), 1);
    ASSERT_EQ(kitsim_get_trace_record(1, &write), 1);
    EXPECT_EQ(read.header, 2);
    EXPECT_EQ(read.read, 1);
    EXPECT_EQ(read.address, 0x22);
    EXPECT_EQ(read.data, 0x34);
    EXPECT_EQ(read.bytesPerAccess, 1);
    EXPECT_EQ(write.read, 0);
    EXPECT_EQ(write.data, 0x1234);
    EXPECT_EQ(write.bytesPerAccess, 2);
    EXPECT_EQ(write.accessCount, 1);
    EXPECT_EQ(write.accessNumber, 1);
}

TEST_F(EmulatedKitTest, TraceKeepsTheNewest131072) {
    // Adds 131075 records whose timestamps are 0..131074. The oldest three (0, 1, 2) drop out, so
    // index 0 holds 131074 and index 131071 holds 3.
    for (std::uint32_t i = 0; i < 131072 + 3; ++i) {
        const KitsimTraceRecord record{1, 0, 0, static_cast<std::uint16_t>(i), 1, 1, 1, i};
        kitsim_add_trace_record(&record);
    }
    EXPECT_EQ(kitsim_trace_count(), 131072u);
    KitsimTraceRecord record{};
    ASSERT_EQ(kitsim_get_trace_record(0, &record), 1);
    EXPECT_EQ(record.timestampUs, 131074u);
    ASSERT_EQ(kitsim_get_trace_record(131071, &record), 1);
    EXPECT_EQ(record.timestampUs, 3u);
    EXPECT_EQ(kitsim_get_trace_record(131072, &record), 0);
}

struct PacedCase {
    const char* name;
    // refuseBlock is passed to kitsim_set_refuse_block before the start command; 0 in every case
    // but SecondBlockRefused.
    std::int64_t refuseBlock;
    Bytes start;
    std::vector<Bytes> blocks;  // length byte and data, one exchange each
    Bytes expected;             // every byte the kit sent, in order
};

class PacedTransferTest : public EmulatedKitTest, public ::testing::WithParamInterface<PacedCase> {};

// Starts the firmware, sends the start command, then each block in its own exchange, collecting
// every reply byte in order.
TEST_P(PacedTransferTest, PacesAndCompletes) {
    const PacedCase& c = GetParam();
    kitsim_start_firmware();
    kitsim_set_refuse_block(c.refuseBlock);
    Open();
    RunSettings();
    Bytes all = Exchange(c.start);
    for (const Bytes& block : c.blocks) {
        const Bytes reply = Exchange(block);
        all.insert(all.end(), reply.begin(), reply.end());
    }
    EXPECT_EQ(all, c.expected);
}

// After the start answer 0x7E 0x12, each accepted block is answered 0x12 and the last one 0x10,
// while a refused block gets 0x11. ImageLoad: 9 blocks give nine 0x12 (one for the start, eight
// for blocks) then 0x10. With refuseBlock 2 the first block is refused and the next bytes are
// taken as a frame again: 0x7E 0x19 gets 0x7E 0x15.
INSTANTIATE_TEST_SUITE_P(
    Transfers, PacedTransferTest,
    ::testing::Values(
        // Block header of 2 words at 0x0100, the words, the final record with start address 0x0100.
        PacedCase{"ImageLoad",
                  0,
                  {0x7E, 0x15, 0x01},
                  {{0x01, 0x01},
                   {0x01, 0x00},
                   {0x01, 0x00},
                   {0x01, 0x02},
                   {0x04, 0xAA, 0xBB, 0xCC, 0xDD},
                   {0x01, 0x01},
                   {0x01, 0x00},
                   {0x01, 0x00},
                   {0x01, 0x00}},
                  {0x7E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x10}},
        // What the kit refuses, each with the refusal byte in place of the next pacing byte.
        PacedCase{"HeaderAsOneBlockRefused",
                  0,
                  {0x7E, 0x15, 0x01},
                  {{0x04, 0x01, 0x00, 0x00, 0x02}},
                  {0x7E, 0x12, 0x11}},
        PacedCase{"DataBlockPastTheWordCountRefused",
                  0,
                  {0x7E, 0x15, 0x01},
                  {{0x01, 0x01}, {0x01, 0x00}, {0x01, 0x00}, {0x01, 0x01}, {0x04, 0xAA, 0xBB, 0xCC, 0xDD}},
                  {0x7E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x11}},
        PacedCase{"OddDataBlockRefused",
                  0,
                  {0x7E, 0x15, 0x01},
                  {{0x01, 0x01}, {0x01, 0x00}, {0x01, 0x00}, {0x01, 0x02}, {0x03, 0xAA, 0xBB, 0xCC}},
                  {0x7E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x11}},
        PacedCase{"EmptyBlockRefused", 0, {0x7E, 0x15, 0x01}, {{0x00}}, {0x7E, 0x12, 0x11}},
        PacedCase{"JunkWithTheFinalRecordRefused",
                  0,
                  {0x7E, 0x15, 0x01},
                  {{0x01, 0x01}, {0x01, 0x00}, {0x01, 0x00}, {0x02, 0x00, 0xEE}},
                  {0x7E, 0x12, 0x12, 0x12, 0x12, 0x11}},
        PacedCase{
            "EepromCountAsOneBlockRefused", 0, {0x7E, 0x1E, 0x02}, {{0x02, 0x00, 0x02}}, {0x7E, 0x12, 0x11}},
        PacedCase{"EepromBlockOver32Refused",
                  0,
                  {0x7E, 0x1E, 0x02},
                  {{0x01, 0x00}, {0x01, 0x36}, {0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                  {0x7E, 0x12, 0x12, 0x12, 0x11}},
        PacedCase{"EepromProgram",
                  0,
                  {0x7E, 0x1E, 0x02},
                  {{0x01, 0x00}, {0x01, 0x02}, {0x04, 0x10, 0x20, 0x30, 0x40}},
                  {0x7E, 0x12, 0x12, 0x12, 0x10}},
        PacedCase{"SecondBlockRefused",
                  2,
                  {0x7E, 0x1E, 0x02},
                  {{0x01, 0x00}, {0x7E, 0x19}},
                  {0x7E, 0x12, 0x11, 0x7E, 0x15}},
        PacedCase{"EepromTooLongRefused", 0, {0x7E, 0x1E, 0x01}, {{0x02, 0x00, 0x81}}, {0x7E, 0x12, 0x11}}),
    [](const auto& info) { return std::string{info.param.name}; });

// ---- What a device does with a function image ----

// One paced exchange per block: the length byte, then the block; the kit's answer to it.
class ImageDeviceTest : public EmulatedKitTest {
protected:
    // Each test begins with the firmware running and the port open at run settings.
    void SetUp() override {
        EmulatedKitTest::SetUp();
        kitsim_start_firmware();
        Open();
        RunSettings();
    }
    // Streams an image as single paced blocks: per data block its header and its words, then the final
    // record. Returns the kit's answer to the start command and every block.
    Bytes StreamImage(std::uint8_t opcode, std::uint8_t header, std::uint16_t start,
                      const std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>>& blocks) {
        // The start command (opcode, header) is one unpaced exchange. Everything after it is a
        // block of one length byte plus its data.
        Bytes all = Exchange({0x7E, opcode, header});
        auto block = [&](const Bytes& data) {
            Bytes paced{static_cast<std::uint8_t>(data.size())};
            paced.insert(paced.end(), data.begin(), data.end());
            const Bytes reply = Exchange(paced);
            all.insert(all.end(), reply.begin(), reply.end());
        };
        // Four one-byte blocks: the first value's high and low byte, then the second's. For a data
        // block these are its address and word count; for the final record, the start address and
        // 0.
        auto headerBlocks = [&](std::uint16_t first, std::uint16_t second) {
            for (const std::uint8_t byte :
                 {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                  static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second)}) {
                block({byte});
            }
        };
        for (const auto& [address, words] : blocks) {
            headerBlocks(address, static_cast<std::uint16_t>(words.size()));
            Bytes data;
            for (const std::uint16_t word : words) {
                data.push_back(static_cast<std::uint8_t>(word >> 8));
                data.push_back(static_cast<std::uint8_t>(word));
            }
            block(data);
        }
        headerBlocks(start, 0);
        return all;
    }
    Bytes ReadRegister16(std::uint8_t address, std::uint8_t header) {
        return Exchange({0x7E, 0x05, address, header});
    }
};

// Two data blocks make 4 + 1 + 4 + 1 + 4 = 14 blocks, so fourteen 0x12 then 0x10. Afterwards 0x4F
// reads 9 queued reply words and 0x7E reads status 0x4000. The words come out in this order, then
// the count is 0; header 2's 0x4F stays 0 and no thick stub runs.
TEST_F(ImageDeviceTest, QueuesTheReplyWordsOfALoadedImage) {
    // Block 1: 0x0102 0x0304 gives a = 0x0406, b = 0x0102 + 0x0406 = 0x0508; block 2: 0xFFFF 0x0002 gives
    // a = 0x0001, b = 0xFFFF + 0x0001 = 0x0000.
    ASSERT_EQ(StreamImage(0x15, 1, 0x0100, {{0x0100, {0x0102, 0x0304}}, {0x0200, {0xFFFF, 0x0002}}}),
              (Bytes{0x7E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12,
                     0x10}));
    EXPECT_EQ(Exchange({0x7E, 0x04, 0x4F, 0x01}), (Bytes{0x7E, 0x13, 0x09}));
    EXPECT_EQ(ReadRegister16(0x7E, 1), (Bytes{0x7E, 0x14, 0x40, 0x00}));
    const std::vector<Bytes> words{{0x00, 0x01}, {0x00, 0x02}, {0x01, 0x00}, {0x05, 0x08}, {0x04, 0x06},
                                   {0x00, 0x00}, {0x00, 0x01}, {0x03, 0x40}, {0x01, 0x02}};
    for (const Bytes& word : words) {
        EXPECT_EQ(ReadRegister16(0x4D, 1), (Bytes{0x7E, 0x14, word[0], word[1]}));
    }
    EXPECT_EQ(Exchange({0x7E, 0x04, 0x4F, 0x01}), (Bytes{0x7E, 0x13, 0x00}));
    EXPECT_EQ(kitsim_get_register(2, 0x4F), 0);
    EXPECT_EQ(kitsim_thick_stub_running(1), 0);
}

TEST_F(ImageDeviceTest, FaultsSpoilTheChecksumTheStatusAndTheCompletion) {
    // The checksum fault and a status that stays 0 for the first two reads. The fifth reply word
    // is 0xFBF9, the bitwise complement of the 0x0406 the fault-free load gave.
    kitsim_set_wrong_checksum(1);
    kitsim_set_load_status_reads(2);
    ASSERT_EQ(StreamImage(0x15, 2, 0x0100, {{0x0100, {0x0102, 0x0304}}}),
              (Bytes{0x7E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x10}));
    EXPECT_EQ(ReadRegister16(0x7E, 2), (Bytes{0x7E, 0x14, 0x00, 0x00}));
    EXPECT_EQ(ReadRegister16(0x7E, 2), (Bytes{0x7E, 0x14, 0x00, 0x00}));
    EXPECT_EQ(ReadRegister16(0x7E, 2), (Bytes{0x7E, 0x14, 0x40, 0x00}));
    for (int i = 0; i < 3; ++i) {
        (void)ReadRegister16(0x4D, 2);
    }
    EXPECT_EQ(ReadRegister16(0x4D, 2), (Bytes{0x7E, 0x14, 0x05, 0x08}));
    EXPECT_EQ(ReadRegister16(0x4D, 2), (Bytes{0x7E, 0x14, 0xFB, 0xF9}));

    // A wrong completion answers 0x15 in place of 0x10 and keeps the earlier start 0x0100. With
    // load_status_reads at -1, the next good load's status reads 0 on all five reads.
    kitsim_set_load_status_reads(-1);
    kitsim_set_wrong_completion(2);
    EXPECT_EQ(StreamImage(0x15, 2, 0x0200, {}), (Bytes{0x7E, 0x12, 0x12, 0x12, 0x12, 0x15}));
    std::uint32_t count = 0;
    std::uint16_t start = 0;
    ASSERT_EQ(kitsim_image_info(2, 0, &count, &start), 1);
    EXPECT_EQ(start, 0x0100) << "a wrong completion keeps the image the device had";
    ASSERT_EQ(StreamImage(0x15, 2, 0x0300, {}), (Bytes{0x7E, 0x12, 0x12, 0x12, 0x12, 0x10}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ReadRegister16(0x7E, 2), (Bytes{0x7E, 0x14, 0x00, 0x00}));
    }
}

TEST_F(ImageDeviceTest, OnlyARunningThickStubProgramsTheSerialMemory) {
    // With no thick stub, opcode 0x17 is refused at once with 0x11 and 0x16 fails with 0x15.
    EXPECT_EQ(Exchange({0x7E, 0x17, 0x01}), (Bytes{0x7E, 0x11}));
    EXPECT_EQ(Exchange({0x7E, 0x16, 0x01}), (Bytes{0x7E, 0x15}));

    // An image started at 0xF000 starts the thick stub on header 1 only. Opcode 0x17 then streams
    // into slot 1, giving one word with start 0x0020.
    ASSERT_EQ(StreamImage(0x15, 1, 0xF000, {{0xF000, {0x0007}}}),
              (Bytes{0x7E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x10}));
    EXPECT_EQ(kitsim_thick_stub_running(1), 1);
    EXPECT_EQ(kitsim_thick_stub_running(2), 0);
    ASSERT_EQ(StreamImage(0x17, 1, 0x0020, {{0x1000, {0x1234}}}),
              (Bytes{0x7E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x10}));
    std::uint32_t words = 0;
    std::uint16_t start = 0;
    ASSERT_EQ(kitsim_image_info(1, 1, &words, &start), 1);
    EXPECT_EQ(words, 1u);
    EXPECT_EQ(start, 0x0020);

    // Now 0x16 succeeds, stops the stub and makes slot 0's start 0x0020. Seven reply words follow,
    // the last two being 0x0340 and the programmed 0x1234.
    EXPECT_EQ(Exchange({0x7E, 0x16, 0x01}), (Bytes{0x7E, 0x10}));
    EXPECT_EQ(kitsim_thick_stub_running(1), 0);
    ASSERT_EQ(kitsim_image_info(1, 0, &words, &start), 1);
    EXPECT_EQ(start, 0x0020);
    EXPECT_EQ(Exchange({0x7E, 0x04, 0x4F, 0x01}), (Bytes{0x7E, 0x13, 0x07}));
    for (int i = 0; i < 5; ++i) {
        (void)ReadRegister16(0x4D, 1);
    }
    EXPECT_EQ(ReadRegister16(0x4D, 1), (Bytes{0x7E, 0x14, 0x03, 0x40}));
    EXPECT_EQ(ReadRegister16(0x4D, 1), (Bytes{0x7E, 0x14, 0x12, 0x34}));
}

TEST_F(ImageDeviceTest, RefusalsAndReadsPastTheRepliesAreHostErrorsWithTheirReasonLogged) {
    // A header byte sent as one 4-byte block is refused and counted as a host error. Reading 0x4D
    // past the one queued word gives 0, not the register's 0x5555, and counts a second error. The
    // log names both reasons.
    const std::string path = ::testing::TempDir() + "kitsim_refusal.log";
    ASSERT_EQ(kitsim_set_wire_log(path.c_str()), 1);
    EXPECT_EQ(Exchange({0x7E, 0x15, 0x01}), (Bytes{0x7E, 0x12}));
    EXPECT_EQ(Exchange({0x04, 0x01, 0x00, 0x00, 0x02}), (Bytes{0x11}));
    EXPECT_EQ(kitsim_host_errors(), 1);
    const std::uint16_t words[] = {0x1234};
    kitsim_queue_reply_words(1, words, 1);
    kitsim_set_register(1, 0x4D, 0x5555);
    EXPECT_EQ(ReadRegister16(0x4D, 1), (Bytes{0x7E, 0x14, 0x12, 0x34}));
    EXPECT_EQ(ReadRegister16(0x4D, 1), (Bytes{0x7E, 0x14, 0x00, 0x00}))
        << "a drained queue, not the register";
    EXPECT_EQ(kitsim_host_errors(), 2);
    ASSERT_EQ(kitsim_set_wire_log(nullptr), 1);
    std::ifstream in(path);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find(" ! refused: header byte 1 of a block came in a block of 4 bytes, not 1\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" ! host error: $4D read with no reply word queued\n"), std::string::npos) << log;
}

TEST_F(ImageDeviceTest, LoadStatusComesAfterTheDevicesDelay) {
    // The third timing value delays the load status. It reads 0 until the kit clock moves on by
    // 50000 us, then 0x4000.
    kitsim_set_timing(0, 0, 50000);
    ASSERT_EQ(StreamImage(0x15, 1, 0x0100, {}), (Bytes{0x7E, 0x12, 0x12, 0x12, 0x12, 0x10}));
    EXPECT_EQ(ReadRegister16(0x7E, 1), (Bytes{0x7E, 0x14, 0x00, 0x00}));
    kitsim_advance_clock_us(50000);
    EXPECT_EQ(ReadRegister16(0x7E, 1), (Bytes{0x7E, 0x14, 0x40, 0x00}));
}

// Two preset words on header 2: 0x4F counts 2, then 1 after one read. The general reset frame 0x7E
// 0x01 0x02 is acked and empties the queue.
TEST_F(ImageDeviceTest, PresetReplyWordsAndTheirCount) {
    const std::uint16_t words[] = {0xAAAA, 0xBBBB};
    kitsim_queue_reply_words(2, words, 2);
    EXPECT_EQ(Exchange({0x7E, 0x04, 0x4F, 0x02}), (Bytes{0x7E, 0x13, 0x02}));
    EXPECT_EQ(ReadRegister16(0x4D, 2), (Bytes{0x7E, 0x14, 0xAA, 0xAA}));
    EXPECT_EQ(Exchange({0x7E, 0x04, 0x4F, 0x02}), (Bytes{0x7E, 0x13, 0x01}));
    EXPECT_EQ(Exchange({0x7E, 0x01, 0x02}), (Bytes{0x7E}));
    EXPECT_EQ(Exchange({0x7E, 0x04, 0x4F, 0x02}), (Bytes{0x7E, 0x13, 0x00}));
}

// ---- Wire log and wire model ----

std::vector<std::string> LogLines(const std::string& path) {
    // Each line without its newline; a missing file gives no lines.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// One line per direction: a decimal time, '>' and the host's bytes in hex, then '<' and the kit's
// reply.
TEST_F(EmulatedKitTest, WireLogHasOneLinePerWriteAndReply) {
    const std::string path = ::testing::TempDir() + "kitsim_wire.log";
    kitsim_start_firmware();
    ASSERT_EQ(kitsim_set_wire_log(path.c_str()), 1);
    Open();
    RunSettings();
    ASSERT_EQ(Exchange({0x7E, 0x02, 0x1F, 0xA5, 0x01}), Bytes{0x7E});
    ASSERT_EQ(kitsim_set_wire_log(nullptr), 1);
    const std::vector<std::string> lines = LogLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("[0-9]+ > 7E 02 1F A5 01"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("[0-9]+ < 7E"))) << lines[1];
    std::remove(path.c_str());
}

TEST_F(EmulatedKitTest, WireModelDeliversAtTheModelledTime) {
    const std::string path = ::testing::TempDir() + "kitsim_model.log";
    kitsim_start_firmware();
    kitsim_set_wire_model(1, -1);
    ASSERT_EQ(kitsim_set_wire_log(path.c_str()), 1);
    Open();
    RunSettings();
    // Worked: 5 sent plus 1 reply byte at 8 us each is 48 us, plus the 1000 us latency timer,
    // giving 1048 us.
    EXPECT_DOUBLE_EQ(kitsim_exchange_minimum_us(5, 1), 1048.0);
    Send({0x7E, 0x02, 0x1F, 0xA5, 0x01});
    Bytes ack(1);
    std::uint32_t received = 0;
    // Blocks until the modelled delivery time, then returns the single ack.
    ASSERT_EQ(m_fn.read(m_handle, ack.data(), 1, &received), kOk);
    ASSERT_EQ(received, 1u);
    EXPECT_EQ(ack[0], 0x7E);
    ASSERT_EQ(kitsim_set_wire_log(nullptr), 1);
    const std::vector<std::string> lines = LogLines(path);
    ASSERT_EQ(lines.size(), 2u);
    const long long sent = std::stoll(lines[0]);
    const long long delivered = std::stoll(lines[1]);
    // 5 + 1 bytes of 8 us at 1,250,000 baud 8N1 and the 1 ms latency timer; microseconds are truncated.
    EXPECT_GE(delivered - sent, 1047);
    EXPECT_LE(delivered - sent, 1049);
    std::remove(path.c_str());
}

// Loads both builds side by side. Only the full one exports FT_CyclePort, the twin still exports
// FT_SetUSBParameters, and neither exposes the mangled internal symbol.
TEST(KitsimLibraries, TwinLacksOnlyCyclePort) {
    void* full = dlopen(KITSIM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    void* twin = dlopen(KITSIM_NO_CYCLE_PORT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(dlsym(full, "FT_CyclePort"), nullptr);
    EXPECT_EQ(dlsym(twin, "FT_CyclePort"), nullptr);
    EXPECT_NE(dlsym(twin, "FT_SetUSBParameters"), nullptr);
    // Nothing of the kit's inside leaks out.
    EXPECT_EQ(dlsym(full, "_ZN6ts88403sim6TheKitEv"), nullptr);
    dlclose(twin);
    dlclose(full);
}

}  // namespace
