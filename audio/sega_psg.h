// SN76489-family PSG of Sega consoles behind one facade. Two backends sit
// behind a table of operations: the Genesis backend (mono, one sample per
// 240 master clocks, filtered and raw streams plus a per-channel audition
// stream) and the Master System / Game Gear backend (stereo with the Game
// Gear panning register, one sample per 16 clocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {

enum SegaPsgKind : int {
    SEGA_PSG_GENESIS = 0,
    SEGA_PSG_SMS = 1,
};

// Operation slots, in this order. A null slot makes the facade function
// return 0 (or do nothing).
struct sega_psg_ops {
    void *(*create)(uint32_t master_clock);
    void (*destroy)(void *inst);
    void (*reset)(void *inst);
    void (*write)(void *inst, uint8_t value);
    void (*advance)(void *inst, uint32_t master_clocks);
    uint32_t (*available)(void *inst);
    uint32_t (*render)(void *inst, int16_t *dst, uint32_t n);
    int (*stereo)(void *inst, uint8_t value);
    int (*save)(void *inst, FILE *file);
    int (*load)(void *inst, FILE *file);
    int (*audition)(void *inst, uint32_t mask);
    uint32_t (*peek)(void *inst, int16_t *filtered, int16_t *raw, uint32_t n);
    uint32_t (*pair)(void *inst, int16_t *filtered, int16_t *raw, uint32_t n);
    void (*clock_reset)(void *inst);
    size_t (*rb_save)(void *inst, uint8_t *buffer, size_t capacity);
    int (*rb_load)(void *inst, const uint8_t *buffer, size_t length);
    uint64_t (*hash)(void *inst);
    size_t (*dump)(void *inst, char *text, size_t size);
};

struct sega_psg {
    const sega_psg_ops *ops;
    void *inst;
    uint32_t channels;  // 1 Genesis, 2 Master System
    uint32_t divider;   // master clocks per output sample
    uint32_t master_clock;
};

extern const sega_psg_ops sega_psg_genesis_ops;
extern const sega_psg_ops sega_psg_sms_ops;

sega_psg *sega_psg_create(int kind, uint32_t master_clock);
void sega_psg_destroy(sega_psg *psg);
void sega_psg_reset(sega_psg *psg);
void sega_psg_write(sega_psg *psg, uint8_t value);
int sega_psg_write_stereo(sega_psg *psg, uint8_t value);
void sega_psg_advance(sega_psg *psg, uint32_t master_clocks);
uint32_t sega_psg_available(sega_psg *psg);
uint32_t sega_psg_channels(const sega_psg *psg);
double sega_psg_sample_rate(const sega_psg *psg);
uint32_t sega_psg_render(sega_psg *psg, int16_t *dst, uint32_t n);
int sega_psg_save(sega_psg *psg, FILE *file);
int sega_psg_load(sega_psg *psg, FILE *file);
int sega_psg_audition_channels(sega_psg *psg, uint32_t mask);
uint32_t sega_psg_peek_audition(sega_psg *psg, int16_t *filtered, int16_t *raw, uint32_t n);
uint32_t sega_psg_render_pair(sega_psg *psg, int16_t *filtered, int16_t *raw, uint32_t n);
void sega_psg_reset_leftover(sega_psg *psg);
size_t sega_psg_rb_save(sega_psg *psg, uint8_t *buffer, size_t capacity);
int sega_psg_rb_load(sega_psg *psg, const uint8_t *buffer, size_t length);
uint64_t sega_psg_state_hash(sega_psg *psg);
size_t sega_psg_state_dump(sega_psg *psg, char *text, size_t size);

}  // extern "C"

// Sizes of the stored forms.
constexpr size_t kPsgGenesisRegBlockSize = 48;
constexpr size_t kPsgGenesisSaveSize = 64;
constexpr size_t kPsgGenesisRewindHeader = 68;
constexpr size_t kPsgSmsRegBlockSize = 56;
constexpr size_t kPsgSmsSaveSize = 60;
constexpr uint32_t kPsgRingSize = 8192;
