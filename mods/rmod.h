// The mod package runtime's plain C interface. A host creates one handle per
// game, opens the catalog of that game's verified image, installs ".rmod"
// archives, changes and commits the choices, activates the plugins that the
// executable registered and applies a byte-patch plan through an engine
// transaction. Every entry runs on the calling thread, including the
// callbacks it makes; one handle must not be used by two threads at once.
// Results: 1 success, 0 failure (rmod_apply also -1); the reason of a
// failure is read with rmod_error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/sha256.h"

extern "C" {

// --- SHA-256 (the base library's digest behind the runtime's names) ---
struct rmod_sha256_context {
    BaseSha256 base;
};
void rmod_sha256_init(rmod_sha256_context *context);
void rmod_sha256_update(rmod_sha256_context *context, const void *data, size_t length);
void rmod_sha256_final(rmod_sha256_context *context, uint8_t digest[32]);
void rmod_sha256_compute(const void *data, size_t length, uint8_t digest[32]);
// 0 for a null digest, or null data with a non-zero length; else 1.
int rmod_sha256_bytes(const void *data, size_t length, uint8_t digest[32]);
// CRC-32 of the ZIP format.
uint32_t rmod_crc32_compute(const uint8_t *data, size_t length);

// --- handles ---
typedef struct rmod_handle *rmod_context;
typedef void (*rmod_callback)(void);

struct rmod_feature_info {
    const char *package_id;
    const char *feature_id;
    const char *name;
    const char *description;
    int32_t enabled;
};

struct rmod_diagnostic_info {
    const char *package;
    const char *feature;
    const char *other_package;
    const char *other_feature;
    const char *key;
    const char *message;
};

struct rmod_patch {
    const char *region;
    uint64_t address;
    const uint8_t *expected;
    const uint8_t *replacement;
    uint64_t size;
};

struct rmod_engine_transaction {
    void *user_data;
    const char *game_id;
    const char *rom_sha256;
    int (*begin)(void *user_data);
    int (*read)(void *user_data, const char *region, uint64_t address, uint8_t *out, uint64_t size);
    int (*write)(void *user_data, const char *region, uint64_t address, const uint8_t *bytes,
                 uint64_t size);
    int (*claim_hook)(void *user_data, const char *hook);
    void (*end)(void *user_data, int commit);
};

rmod_context rmod_create(void);
// Destroys the handle. From inside a call on the same handle (a callback)
// the handle is only marked: the outermost call frees it on return, and
// every later entry on it is refused.
void rmod_destroy(rmod_context handle);
int32_t rmod_initialize(rmod_context handle, const char *mods_folder, const char *game_id,
                        const char *rom_sha256);
int32_t rmod_install(rmod_context handle, const char *archive_path);
int32_t rmod_enable(rmod_context handle, const char *package_id, const char *feature_id,
                    int32_t enabled);
int32_t rmod_option_set(rmod_context handle, const char *package_id, const char *feature_id,
                        const char *option_id, const char *value);
int32_t rmod_resource_set(rmod_context handle, const char *package_id, const char *feature_id,
                          const char *resource_id, const char *path);
int32_t rmod_commit(rmod_context handle, const char *rom_path);
uint64_t rmod_feature_count(rmod_context handle);
int32_t rmod_feature_at(rmod_context handle, uint64_t index, rmod_feature_info *info);
uint64_t rmod_diagnostic_count(rmod_context handle);
int32_t rmod_diagnostic_at(rmod_context handle, uint64_t index, rmod_diagnostic_info *info);
void rmod_identity(rmod_context handle, uint8_t identity[32]);
const char *rmod_error(rmod_context handle);

// --- plugins (code comes only from registrations made by the executable) ---
int32_t rmod_register_plugin(rmod_context handle, const char *plugin_id, const char *exclusive,
                             rmod_callback activate);
int32_t rmod_activate(rmod_context handle);
int32_t rmod_option_get(rmod_context handle, const char *option_id, char *buffer,
                        uint32_t capacity);
int32_t rmod_resource_get(rmod_context handle, const char *resource_id, char *buffer,
                          uint32_t capacity);
int32_t rmod_asset_get(rmod_context handle, const char *name, char *buffer, uint32_t capacity);
// Runs the frame callbacks of the handle's runtime with it active, for hosts
// that tick frames from their own loop.
int32_t rmod_frame_tick(rmod_context handle);

// --- plans ---
int32_t rmod_bind_plan(rmod_context handle, const char *game_id, const char *rom_sha256,
                       const char *plan_identity);
int32_t rmod_apply(rmod_context handle, const rmod_patch *patches, uint64_t patch_count,
                   const char *const *hooks, uint64_t hook_count,
                   const rmod_engine_transaction *engine, uint8_t identity_out[32]);

// --- the handle-less family: works on the calling thread's active runtime
// (inside an rmod_ call); throws std::logic_error "no active mod context"
// when there is none ---
int32_t internal_mod_runtime_initialize_c(const char *mods_folder, const char *game_id,
                                          const char *rom_sha256);
int32_t internal_mod_install_archive(const char *archive_path);
int32_t internal_mod_enable(const char *package_id, const char *feature_id, int32_t enabled);
int32_t internal_mod_set_option(const char *package_id, const char *feature_id,
                                const char *option_id, const char *value);
int32_t internal_mod_runtime_commit_c(const char *rom_path);
void internal_mod_runtime_identity_c(uint8_t identity[32]);
const char *internal_mod_runtime_last_error_c(void);
int32_t internal_mod_register_activation_plugin(const char *plugin_id, rmod_callback activate);
int32_t internal_mod_register_exclusive_plugin(const char *plugin_id, const char *exclusive,
                                               rmod_callback activate);
int32_t internal_mod_register_frame_callback(rmod_callback callback);
int32_t internal_mod_register_reset_callback(rmod_callback callback);
void internal_mod_runtime_activate_plugins_c(void);
void internal_mod_runtime_deactivate(void);
void internal_mod_runtime_frame_tick_c(void);
int32_t internal_mod_option(const char *option_id, char *buffer, uint32_t capacity);
int32_t internal_mod_resource(const char *resource_id, char *buffer, uint32_t capacity);
int32_t internal_mod_asset(const char *name, char *buffer, uint32_t capacity);
}
