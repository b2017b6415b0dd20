/* Thick stub: the serial memory loader, started at 0xF000.
   Written by make_function_images for the emulated KT5120 target. Each block's checksum pair is
   the Fletcher sum of its words modulo 65536 (b, a). */
#define N_DB 0x02

#define STUB_BLOCK1_ADDRESS 0xF000
#define STUB_BLOCK1_LENGTH 0x001E
#define STUB_BLOCK1_CHECKSUM_HIGH 0x16A0
#define STUB_BLOCK1_CHECKSUM_LOW 0xF274
const unsigned short STUB_block1[] = {0x0001, 0xEBDD, 0xE2DB, 0xAD97, 0xCA72, 0x671E, 0x6614, 0xE3F3,
                                      0x4FB1, 0x17AD, 0x4765, 0xF05F, 0x9A54, 0x647F, 0x257D, 0x0A4E,
                                      0x5947, 0x06C7, 0xA5D2, 0xCC9D, 0xDD5B, 0x87DC, 0xB12E, 0x4118,
                                      0x46FA, 0x4B5E, 0x4F88, 0x823C, 0xD51D, 0xC99A};

#define STUB_START_ADDRESS 0xF000
