// The control interface (kitsim_*) with C linkage, forwarding to the library's emulated kit.
#define KITSIM_BUILDING
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sim/emulated_kit.h"
#include "sim/kitsim_control.h"

using ts8840::sim::TheKit;
using ts8840::sim::TraceEntry;

namespace {

// Maps a null C string to an empty string, so the kit methods never receive a null pointer.
std::string Text(const char* text) {
    return text == nullptr ? std::string{} : std::string{text};
}

// Copies the fields one by one between the C record and the kit's TraceEntry;
// kitsim_get_trace_record does the same in reverse.
TraceEntry ToEntry(const KitsimTraceRecord& record) {
    TraceEntry entry;
    entry.header = record.header;
    entry.read = record.read;
    entry.address = record.address;
    entry.data = record.data;
    entry.bytesPerAccess = record.bytesPerAccess;
    entry.accessCount = record.accessCount;
    entry.accessNumber = record.accessNumber;
    entry.timestampUs = record.timestampUs;
    return entry;
}

}  // namespace

extern "C" {

// Stops the kit thread and reapplies the environment settings. This closes any open handle and
// clears the queues, the trace and the kit state.
void kitsim_reset(void) {
    TheKit().Reset();
}

void kitsim_set_kit_name(const char* name) {
    TheKit().SetKitName(Text(name));
}

void kitsim_set_user_area_size(uint32_t size) {
    TheKit().SetUserAreaSize(size);
}

// Copies at most capacity bytes but always returns the full size. A caller can therefore pass a
// null buffer to learn the size first. With capacity 4 and a 16-byte area, 4 bytes are copied and
// 16 is returned.
uint32_t kitsim_user_area(uint8_t* buffer, uint32_t capacity) {
    const std::vector<std::uint8_t> area = TheKit().UserArea();
    if (buffer != nullptr) {
        std::copy_n(area.begin(), std::min<std::size_t>(capacity, area.size()), buffer);
    }
    return static_cast<uint32_t>(area.size());
}

void kitsim_set_manufacturer_id(const char* id) {
    TheKit().SetManufacturerId(Text(id));
}

// Any value other than 2 is stored as version 1.
void kitsim_set_boot_version(int version) {
    TheKit().SetBootVersion(version);
}

void kitsim_set_boot_silent_polls(int polls) {
    TheKit().SetBootSilentPolls(polls);
}

void kitsim_start_firmware(void) {
    TheKit().StartFirmware();
}

void kitsim_set_stop_after(int64_t commands) {
    TheKit().SetStopAfter(commands);
}

void kitsim_set_refuse_block(int64_t block) {
    TheKit().SetRefuseBlock(block);
}

void kitsim_set_wrong_reply(int64_t command) {
    TheKit().SetWrongReply(command);
}

void kitsim_set_timeout_scale(double scale) {
    TheKit().SetTimeoutScale(scale);
}

// Any nonzero int counts as on; the other int flags below follow the same rule.
void kitsim_set_virtual_clock(int on) {
    TheKit().SetVirtualClock(on != 0);
}

uint64_t kitsim_clock_us(void) {
    return TheKit().ClockUs();
}

// A negative latency means the handle's latency timer applies.
void kitsim_set_wire_model(int on, int64_t latencyUs) {
    TheKit().SetWireModel(on != 0, latencyUs);
}

double kitsim_exchange_minimum_us(uint32_t requestBytes, uint32_t replyBytes) {
    return TheKit().ExchangeMinimumUs(requestBytes, replyBytes);
}

// Returns 1 when the wire log could be opened at the given path.
int kitsim_set_wire_log(const char* path) {
    return TheKit().SetWireLog(Text(path)) ? 1 : 0;
}

void kitsim_set_passive(int on) {
    TheKit().SetPassive(on != 0);
}

// Bytes appear in the receive queue at once, bypassing the wire model, and blocked readers are
// woken.
void kitsim_inject(const uint8_t* bytes, size_t count) {
    TheKit().Inject(bytes, count);
}

// Same contract as kitsim_user_area: the total count is returned, the copy is capped at capacity,
// and a null buffer only asks for the size.
size_t kitsim_host_bytes(uint8_t* buffer, size_t capacity) {
    const std::vector<std::uint8_t> bytes = TheKit().HostBytes();
    if (buffer != nullptr) {
        std::copy_n(bytes.begin(), std::min(capacity, bytes.size()), buffer);
    }
    return bytes.size();
}

void kitsim_clear_host_bytes(void) {
    TheKit().ClearHostBytes();
}

// An unknown header or an address outside 0..255 is ignored. The value is stored directly, without
// the chip model's read-back or reset handling.
void kitsim_set_register(int header, int address, uint16_t value) {
    TheKit().SetRegister(header, address, value);
}

// Returns 0 for an unknown header or an out-of-range address.
uint16_t kitsim_get_register(int header, int address) {
    return TheKit().GetRegister(header, address);
}

void kitsim_set_eeprom_byte(int header, int address, uint8_t value) {
    TheKit().SetEepromByte(header, address, value);
}

uint8_t kitsim_get_eeprom_byte(int header, int address) {
    return TheKit().GetEepromByte(header, address);
}

// A null record is ignored.
void kitsim_add_trace_record(const KitsimTraceRecord* record) {
    if (record != nullptr) {
        TheKit().AddTraceEntry(ToEntry(*record));
    }
}

void kitsim_clear_trace(void) {
    TheKit().ClearTrace();
}

uint32_t kitsim_trace_count(void) {
    return TheKit().TraceCount();
}

// Returns 0 and leaves the record untouched when it is null or the index has no entry.
int kitsim_get_trace_record(uint32_t index, KitsimTraceRecord* record) {
    TraceEntry entry;
    if (record == nullptr || !TheKit().GetTraceEntry(index, &entry)) {
        return 0;
    }
    record->header = entry.header;
    record->read = entry.read;
    record->address = entry.address;
    record->data = entry.data;
    record->bytesPerAccess = entry.bytesPerAccess;
    record->accessCount = entry.accessCount;
    record->accessNumber = entry.accessNumber;
    record->timestampUs = entry.timestampUs;
    return 1;
}

uint16_t kitsim_port_value(int port) {
    return TheKit().PortValue(port);
}

uint16_t kitsim_port_config(int port) {
    return TheKit().PortConfig(port);
}

void kitsim_set_port_inputs(int port, uint16_t levels) {
    TheKit().SetPortInputs(port, levels);
}

// Returns 1 only when the header has a target and ChipKindOf accepts the name.
int kitsim_set_target_chip(int header, const char* chip) {
    return TheKit().SetTargetChip(header, Text(chip)) ? 1 : 0;
}

int kitsim_device_open(void) {
    return TheKit().DeviceOpen() ? 1 : 0;
}

int kitsim_firmware_running(void) {
    return TheKit().FirmwareRunning() ? 1 : 0;
}

// Returns 0 until the boot loader has recorded a variant word. A null word pointer still returns 1
// without storing anything.
int kitsim_variant_word(uint32_t* word) {
    std::uint32_t value = 0;
    if (!TheKit().VariantWord(&value)) {
        return 0;
    }
    if (word != nullptr) {
        *word = value;
    }
    return 1;
}

int kitsim_bus_clock(void) {
    return TheKit().BusClock();
}

int64_t kitsim_boot_polls(void) {
    return TheKit().BootPolls();
}

int64_t kitsim_commands_seen(void) {
    return TheKit().CommandsSeen();
}

// A nonzero memory selects the memory image, and 0 selects the loaded image. The result is 0 for
// an unknown header or an incomplete image. Either output pointer may be null, since the kit
// always writes into locals.
int kitsim_image_info(int header, int memory, uint32_t* words, uint16_t* startAddress) {
    std::uint32_t count = 0;
    std::uint16_t start = 0;
    if (!TheKit().ImageInfo(header, memory != 0, &count, &start)) {
        return 0;
    }
    if (words != nullptr) {
        *words = count;
    }
    if (startAddress != nullptr) {
        *startAddress = start;
    }
    return 1;
}

void kitsim_set_wrong_completion(int64_t completion) {
    TheKit().SetWrongCompletion(completion);
}

void kitsim_set_wrong_checksum(int64_t block) {
    TheKit().SetWrongChecksum(block);
}

void kitsim_set_load_status_reads(int64_t reads) {
    TheKit().SetLoadStatusReads(reads);
}

// A null words pointer queues an empty list; otherwise count words are copied from it.
void kitsim_queue_reply_words(int header, const uint16_t* words, size_t count) {
    TheKit().QueueReplyWords(header, words == nullptr ? std::vector<std::uint16_t>{}
                                                      : std::vector<std::uint16_t>(words, words + count));
}

int kitsim_thick_stub_running(int header) {
    return TheKit().ThickStubRunning(header) ? 1 : 0;
}

int kitsim_script_running(void) {
    return TheKit().ScriptRunning() ? 1 : 0;
}

// Reads a word of the running script's data at the given location.
uint16_t kitsim_script_data(uint32_t location) {
    return TheKit().ScriptDataWord(location);
}

}  // extern "C"
