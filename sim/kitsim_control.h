/* Control interface of the emulated KT5120 kit (libkitsim): settings, fault injection and queries that tests
   and tools call beside the 33 bridge entry points. Plain C so that any caller can use it. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(KITSIM_BUILDING)
#define KITSIM_API __declspec(dllexport)
#elif defined(_WIN32)
#define KITSIM_API __declspec(dllimport)
#else
#define KITSIM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One H-WIRE trace record as the kit keeps it (see README: trace record layout). */
typedef struct KitsimTraceRecord {
    uint8_t header;         /* 1 or 2 */
    uint8_t read;           /* non-zero: read access, 0: write access */
    uint8_t address;        /* register address */
    uint16_t data;          /* data written or read */
    uint8_t bytesPerAccess; /* 1 or 2 */
    uint8_t accessCount;    /* m: accesses in the transfer */
    uint8_t accessNumber;   /* n: number of this access, 1..m */
    uint32_t timestampUs;   /* kit clock in microseconds */
} KitsimTraceRecord;

/* Everything back to the defaults, then the KITSIM_* environment; the device is closed, memory, registers,
   trace, queues and the record of host bytes are cleared. */
KITSIM_API void kitsim_reset(void);

/* Bridge EEPROM. */
KITSIM_API void kitsim_set_kit_name(const char* name);
KITSIM_API void kitsim_set_user_area_size(uint32_t size);
/* Copies the user area into buffer (at most capacity bytes); returns the area's size. */
KITSIM_API uint32_t kitsim_user_area(uint8_t* buffer, uint32_t capacity);
KITSIM_API void kitsim_set_manufacturer_id(const char* id);

/* Boot loader: version 1 answers "Rorizeza E1", 2 answers "Rorizeza E2". */
KITSIM_API void kitsim_set_boot_version(int version);
/* The first polls "#v" go unanswered; -1: the boot loader never answers. */
KITSIM_API void kitsim_set_boot_silent_polls(int polls);
/* Puts the kit straight into its running firmware, as if a good image had been downloaded. */
KITSIM_API void kitsim_start_firmware(void);

/* Fault injection, counted from the last reset. */
KITSIM_API void kitsim_set_stop_after(
    int64_t commands); /* answer this many '~' commands, then nothing; -1 off */
KITSIM_API void kitsim_set_refuse_block(int64_t block);  /* the Nth pacing byte is 0x11; 0 off */
KITSIM_API void kitsim_set_wrong_reply(int64_t command); /* the Nth '~' command gets a wrong reply; 0 off */

/* Time: read time-outs that wait for real are multiplied by scale; the virtual clock lets a read that no
   byte can satisfy return at once and advance the kit clock by the time-out instead. */
KITSIM_API void kitsim_set_timeout_scale(double scale);
KITSIM_API void kitsim_set_virtual_clock(int on);
/* Kit clock in microseconds since the device was opened (real time plus virtual advances). */
KITSIM_API uint64_t kitsim_clock_us(void);

/* Wire model: bytes move at the line speed and replies wait for the bridge latency. latencyUs < 0 follows
   the bridge's latency timer as set by FT_SetLatencyTimer. */
KITSIM_API void kitsim_set_wire_model(int on, int64_t latencyUs);
/* Modelled minimum time in microseconds for a request of requestBytes answered by replyBytes at the
   current line settings and latency. */
KITSIM_API double kitsim_exchange_minimum_us(uint32_t requestBytes, uint32_t replyBytes);
/* Wire log file (truncated on opening); NULL or "" closes it. Returns 1 when the file could be opened. */
KITSIM_API int kitsim_set_wire_log(const char* path);

/* Passive mode: the kit records the host's bytes and answers nothing. */
KITSIM_API void kitsim_set_passive(int on);
/* Queues bytes for the host as if the kit had sent them. */
KITSIM_API void kitsim_inject(const uint8_t* bytes, size_t count);
/* Copies the bytes the host has written since the last reset or clear; returns their total number. */
KITSIM_API size_t kitsim_host_bytes(uint8_t* buffer, size_t capacity);
KITSIM_API void kitsim_clear_host_bytes(void);

/* Targets: header 1 or 2, address 0..255, 16-bit registers. */
KITSIM_API void kitsim_set_register(int header, int address, uint16_t value);
KITSIM_API uint16_t kitsim_get_register(int header, int address);
KITSIM_API void kitsim_set_eeprom_byte(int header, int address, uint8_t value);
KITSIM_API uint8_t kitsim_get_eeprom_byte(int header, int address);

/* Trace: records are appended as the newest, exactly as the kit would record them. */
KITSIM_API void kitsim_add_trace_record(const KitsimTraceRecord* record);
KITSIM_API void kitsim_clear_trace(void);
KITSIM_API uint32_t kitsim_trace_count(void);
/* Record at trace index (0 = newest); returns 0 when there is none. */
KITSIM_API int kitsim_get_trace_record(uint32_t index, KitsimTraceRecord* record);

/* I/O ports 1 and 2. Configuration bits set to 1 are inputs, read from the input levels. */
KITSIM_API uint16_t kitsim_port_value(int port);
KITSIM_API uint16_t kitsim_port_config(int port);
KITSIM_API void kitsim_set_port_inputs(int port, uint16_t levels);

/* The chip model of a header's target ("plain", "qx210"), until the next reset; returns 0 for an unknown
   header or name. */
KITSIM_API int kitsim_set_target_chip(int header, const char* chip);

/* Queries. */
KITSIM_API int kitsim_device_open(void);
KITSIM_API int kitsim_firmware_running(void);
/* Returns 1 and the variant word (four bytes, first byte most significant) once it was written, else 0. */
KITSIM_API int kitsim_variant_word(uint32_t* word);
/* Last SetBusClock code, or -1 when none was sent. */
KITSIM_API int kitsim_bus_clock(void);
KITSIM_API int64_t kitsim_boot_polls(void);
/* '~' commands the firmware has recognised since the last reset. */
KITSIM_API int64_t kitsim_commands_seen(void);
/* Data words and start address of the last complete image stream for a header; memory != 0 asks for the
   image kept in the target board's serial memory instead of the one loaded into the device. Returns 0 when
   no complete image is there. */
KITSIM_API int kitsim_image_info(int header, int memory, uint32_t* words, uint16_t* startAddress);

/* Function image loads (see README: what a device does with an image). Faults counted from the last reset:
   the Nth completion byte of a paced transfer or a load from memory is 0x15 and nothing is kept; data block N
   (1-based) of every image the device runs reports a wrong checksum; the status bit 14 of $7E shows only
   after that many reads of $7E (-1: never). 0 turns the first two off. */
KITSIM_API void kitsim_set_wrong_completion(int64_t completion);
KITSIM_API void kitsim_set_wrong_checksum(int64_t block);
KITSIM_API void kitsim_set_load_status_reads(int64_t reads);
/* Replaces the reply words the device on that header has queued in $4D (their count shows in $4F). */
KITSIM_API void kitsim_queue_reply_words(int header, const uint16_t* words, size_t count);
/* 1 while the device on that header runs a thick stub (so its serial memory can be programmed). */
KITSIM_API int kitsim_thick_stub_running(int header);

/* Script machine (see README: the script machine): 1 while a downloaded script runs; a data word of the
   script (0 beyond the 16384 words). */
KITSIM_API int kitsim_script_running(void);
KITSIM_API uint16_t kitsim_script_data(uint32_t location);

#ifdef __cplusplus
}
#endif
