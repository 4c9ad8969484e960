// Facade of the PSG library: picks the backend's operation table at
// creation and forwards every call through it.
#include "audio/sega_psg.h"

#include <cstdlib>

extern "C" {

sega_psg *sega_psg_create(int kind, uint32_t master_clock) {
    if (kind < 0 || kind >= 2 || master_clock == 0) return nullptr;
    auto *psg = static_cast<sega_psg *>(std::calloc(1, sizeof(sega_psg)));
    if (!psg) return nullptr;
    psg->ops = kind == SEGA_PSG_GENESIS ? &sega_psg_genesis_ops : &sega_psg_sms_ops;
    psg->channels = kind == SEGA_PSG_GENESIS ? 1 : 2;
    // Spacing of output samples in master clocks: a clock of 2,400,000 gives 10,000 samples a
    // second with 240 and 150,000 with 16.
    psg->divider = kind == SEGA_PSG_GENESIS ? 240 : 16;
    psg->master_clock = master_clock;
    // Called without the null check that the other slots get, so every table must fill this one.
    psg->inst = psg->ops->create(master_clock);
    if (!psg->inst) {
        std::free(psg);
        return nullptr;
    }
    return psg;
}

void sega_psg_destroy(sega_psg *psg) {
    if (!psg) return;
    // The instance goes first, because its pointer and its table are reached through the block
    // freed next.
    if (psg->ops->destroy) psg->ops->destroy(psg->inst);
    std::free(psg);
}

// The loop makes the macro a single statement, and __VA_OPT__ drops the comma for slots that take
// only the instance. The psg argument is evaluated several times, so pass a plain variable.
#define PSG_CALL_VOID(slot, ...)                                                         \
    do {                                                                                 \
        if (psg && psg->ops->slot) psg->ops->slot(psg->inst __VA_OPT__(, ) __VA_ARGS__); \
    } while (0)
// Expression form for slots that return a value. A 0 may come from a null handle, an empty slot or
// the backend itself, and callers can't tell these apart.
#define PSG_CALL(slot, ...) \
    ((psg && psg->ops->slot) ? psg->ops->slot(psg->inst __VA_OPT__(, ) __VA_ARGS__) : 0)

void sega_psg_reset(sega_psg *psg) { PSG_CALL_VOID(reset); }
void sega_psg_write(sega_psg *psg, uint8_t value) { PSG_CALL_VOID(write, value); }
int sega_psg_write_stereo(sega_psg *psg, uint8_t value) { return PSG_CALL(stereo, value); }
void sega_psg_advance(sega_psg *psg, uint32_t clocks) { PSG_CALL_VOID(advance, clocks); }
uint32_t sega_psg_available(sega_psg *psg) { return PSG_CALL(available); }
// Answered from the field set at creation, without calling the backend.
uint32_t sega_psg_channels(const sega_psg *psg) { return psg ? psg->channels : 0; }

double sega_psg_sample_rate(const sega_psg *psg) {
    if (!psg || psg->divider == 0) return 0;
    // Converting before dividing keeps the fraction: 1,000,000 / 240 gives about 4166.67, not
    // 4166.
    return double(psg->master_clock) / psg->divider;
}

uint32_t sega_psg_render(sega_psg *psg, int16_t *dst, uint32_t n) {
    return PSG_CALL(render, dst, n);
}
int sega_psg_save(sega_psg *psg, FILE *file) { return PSG_CALL(save, file); }
int sega_psg_load(sega_psg *psg, FILE *file) { return PSG_CALL(load, file); }
int sega_psg_audition_channels(sega_psg *psg, uint32_t mask) { return PSG_CALL(audition, mask); }

uint32_t sega_psg_peek_audition(sega_psg *psg, int16_t *f, int16_t *r, uint32_t n) {
    return PSG_CALL(peek, f, r, n);
}

uint32_t sega_psg_render_pair(sega_psg *psg, int16_t *f, int16_t *r, uint32_t n) {
    return PSG_CALL(pair, f, r, n);
}

// The one call here whose slot name, clock_reset, differs clearly from its own.
void sega_psg_reset_leftover(sega_psg *psg) { PSG_CALL_VOID(clock_reset); }

size_t sega_psg_rb_save(sega_psg *psg, uint8_t *buffer, size_t capacity) {
    return PSG_CALL(rb_save, buffer, capacity);
}

int sega_psg_rb_load(sega_psg *psg, const uint8_t *buffer, size_t length) {
    return PSG_CALL(rb_load, buffer, length);
}

// A result of 0 also stands for a null handle or an empty slot, so two such results don't prove
// equal states.
uint64_t sega_psg_state_hash(sega_psg *psg) { return PSG_CALL(hash); }

size_t sega_psg_state_dump(sega_psg *psg, char *text, size_t size) {
    return PSG_CALL(dump, text, size);
}

}  // extern "C"
