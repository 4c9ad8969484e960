// Definitions of the listed runtime variables, their reset values, the
// enumeration and the one reset.
#include "runtime/state/runtime_state.h"

#include <xxhash.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "runtime/bus/gbus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state/machine_state.h"
#include "runtime/state_vars.h"

extern "C" {
// type_identity_t lets an array type stand in front of the name: a plain "uint8_t[4] name" would
// not parse.
#define TVXQ_STATE_DEFINE(section, type, name, init) std::type_identity_t<type> name = init;
TVXQ_STATE_ALL(TVXQ_STATE_DEFINE)
#undef TVXQ_STATE_DEFINE
}

namespace {

// Every listed variable is saved and restored as plain bytes.
#define TVXQ_STATE_PLAIN(section, type, name, init) \
    static_assert(std::is_trivially_copyable_v<std::type_identity_t<type>>, #name);
TVXQ_STATE_ALL(TVXQ_STATE_PLAIN)
TVXQ_STATE_FLOOR(TVXQ_STATE_PLAIN)
#undef TVXQ_STATE_PLAIN

#define TVXQ_STATE_SIZE(section, type, name, init) +sizeof(std::type_identity_t<type>)
// The input section: SimInput and the step count.
static_assert(0 TVXQ_STATE_INPUT(TVXQ_STATE_SIZE) == 24);
#undef TVXQ_STATE_SIZE

// Reset values of the scalars and records of the lists; arrays reset to zero.
template <class T>
using ResetSlot = std::conditional_t<std::is_array_v<T>, char, T>;
namespace reset_value {
// The constants bear the variables' own names inside their own namespace, so a row can take the
// address of both from one list entry.
#define TVXQ_STATE_RESET(section, type, name, init) \
    constexpr ResetSlot<std::type_identity_t<type>> name = init;
TVXQ_STATE_ALL(TVXQ_STATE_RESET)
TVXQ_STATE_FLOOR(TVXQ_STATE_RESET)
#undef TVXQ_STATE_RESET
}  // namespace reset_value

// Arrays get a null reset pointer because their slot in reset_value is a single char; copying
// sizeof(name) bytes from it would run past its end.
#define TVXQ_STATE_ROW(section, type, name, init)         \
    StateVar{#name, &name, sizeof(name), kState##section, \
             std::is_array_v<std::type_identity_t<type>> ? nullptr : &reset_value::name},
// The floor's variables are defined by their own modules, so they join the list here but not the
// definitions above.
const StateVar kListed[] = {TVXQ_STATE_ALL(TVXQ_STATE_ROW) TVXQ_STATE_FLOOR(TVXQ_STATE_ROW)};
#undef TVXQ_STATE_ROW

#define TVXQ_STATE_RECORD(section, name) \
    StateVar{#name, &name, sizeof(name), kState##section, nullptr},
// Kept apart from kListed because runtime_reset_all handles the records by explicit calls.
const StateVar kRecords[] = {TVXQ_STATE_RECORDS(TVXQ_STATE_RECORD)};
#undef TVXQ_STATE_RECORD

constexpr size_t kMaxRegistered = 8;
const StateVarTable *s_registered[kMaxRegistered];
size_t s_registered_count;

void reset_var(const StateVar &v) {
    if (v.reset) std::memcpy(v.address, v.reset, v.size);
    else std::memset(v.address, 0, v.size);
}

}  // namespace

void runtime_state_register(const StateVarTable *table) {
    // Tables are compared by address, so a repeated registration takes no slot; a ninth distinct
    // table aborts.
    for (size_t i = 0; i < s_registered_count; ++i)
        if (s_registered[i] == table) return;
    if (s_registered_count == kMaxRegistered) {
        std::fputs("[state] FATAL: more state tables registered than the runtime keeps\n", stderr);
        std::abort();
    }
    s_registered[s_registered_count++] = table;
}

size_t runtime_state_table_count() { return s_registered_count; }

// The order is part of the digest's value, because runtime_state_digest chains its hashes along
// this walk.
void runtime_state_visit(StateVisitFn fn, void *user) {
    for (const StateVar &v : kRecords) fn(v, user);
    for (const StateVar &v : kListed) fn(v, user);
    for (size_t i = 0; i < s_registered_count; ++i)
        for (size_t k = 0; k < s_registered[i]->count; ++k) fn(s_registered[i]->vars[k], user);
}

void runtime_reset_all() {
    // The fiber goes first, before the variables that describe its run are reset.
    fiber_destroy();
    for (const StateVar &v : kListed) reset_var(v);
    for (size_t i = 0; i < s_registered_count; ++i)
        for (size_t k = 0; k < s_registered[i]->count; ++k) reset_var(s_registered[i]->vars[k]);
    // Follows the list reset and also restores the capsule's instruction limit, which is not a
    // listed variable.
    floor_capsule_reset();
    std::memset(&g_cpu, 0, sizeof g_cpu);
    std::memset(g_ram, 0, kRamSize);
    // memset bypasses the tracking of RAM writes, so all of it is marked.
    ram_mark_all();
    machine_reset();
}

uint64_t runtime_state_digest() {
    // Each hash seeds the next, starting from 0: the second variable is hashed with the first
    // one's result as its seed.
    struct Chain {
        uint64_t hash;
        std::unique_ptr<uint8_t[]> image;
    } chain{0, std::make_unique<uint8_t[]>(sizeof(MachineState))};
    runtime_state_visit(
        [](const StateVar &v, void *user) {
            auto &c = *static_cast<Chain *>(user);
            if (!state_var_saved(v)) return;
            // The raw record holds host pointers, so its stored image is hashed instead.
            if (v.address == &g_machine) {
                machine_store_image(c.image.get());
                c.hash = XXH64(c.image.get(), sizeof(MachineState), c.hash);
            } else {
                c.hash = XXH64(v.address, v.size, c.hash);
            }
        },
        &chain);
    return chain.hash;
}
