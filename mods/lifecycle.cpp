// Initialize and commit, and the plugin walks: activation, deactivation and
// the frame tick. Every walk runs over a copy of its list and stops when a
// callback changed the runtime under it (re-initialized, committed,
// installed, activated again or destroyed the handle), so a callback can
// never make the walk read a list that was freed or rebuilt.
#include "mods/digest.h"
#include "mods/runtime.h"

namespace RevazeRov {

namespace {

bool fail(Runtime &rt, std::string *error, std::string message) {
    rt.error = std::move(message);
    if (error) *error = rt.error;
    return false;
}

void run_callbacks(Runtime &rt, const std::vector<Callback> &list) {
    const std::vector<Callback> copy = list;
    const uint64_t generation = rt.generation;
    for (Callback cb : copy) {
        if (rt.generation != generation) break;
        if (cb) cb();
    }
}

}  // namespace

void mod_runtime_deactivate(Runtime &rt) {
    rt.frame_callbacks.clear();
    ++rt.generation;
    run_callbacks(rt, rt.reset_callbacks);
    rt.current_plugin = nullptr;
}

bool mod_runtime_initialize(const std::filesystem::path &root, const std::string &game_id,
                            const std::string &rom_sha256, std::string *error) {
    Runtime &rt = state();
    mod_runtime_deactivate(rt);
    Runtime fresh;
    fresh.registered_plugins = std::move(rt.registered_plugins);
    fresh.reset_callbacks = std::move(rt.reset_callbacks);
    fresh.generation = rt.generation + 1;
    rt = std::move(fresh);
    rt.root = root;
    rt.game_id = game_id;
    rt.rom_sha256 = rom_sha256;
    if (game_id.empty() || !valid_sha256(rom_sha256))
        return fail(rt, error, "Invalid mod target identity");
    std::string message;
    if (!scan(rt, &message)) return fail(rt, error, message);
    if (!read_state(rt)) return fail(rt, error, rt.error);
    revalidate(rt);
    rt.initialized = true;
    rt.error.clear();
    return true;
}

bool mod_runtime_commit(const std::filesystem::path &rom_path, std::string *error) {
    Runtime &rt = state();
    if (!rt.initialized || rom_path.empty())
        return fail(rt, error, "A verified original ROM is required before activating mods.");
    std::string hex, message;
    if (!sha256_file(rom_path, hex, &message)) return fail(rt, error, message);
    if (hex != rt.rom_sha256)
        return fail(rt, error, "The selected ROM does not match this mod catalog target.");
    revalidate(rt);
    if (!rt.valid) return fail(rt, error, "Resolve the highlighted mod conflicts before Play.");
    std::array<uint8_t, 32> digest{};
    if (!active_identity(rt, digest, &message)) return fail(rt, error, message);
    if (!write_state(rt)) return fail(rt, error, rt.error);
    rt.active_valid = rt.valid;
    rt.active_diagnostics = rt.diagnostics;
    rt.active_plugins = rt.plugins;
    rt.has_identity = true;
    rt.identity = digest;
    ++rt.generation;
    rt.error.clear();
    return true;
}

void mod_runtime_activate_plugins() {
    Runtime &rt = state();
    if (!rt.initialized || !rt.has_identity) return;
    rt.frame_callbacks.clear();
    const uint64_t generation = ++rt.generation;
    run_callbacks(rt, rt.reset_callbacks);
    if (rt.generation != generation) return;
    // current_plugin points into this copy, which outlives every activation
    // function it calls, whatever they do to active_plugins.
    const std::vector<ResolvedPlugin> plan = rt.active_plugins;
    struct Clear {
        Runtime &rt;
        ~Clear() { rt.current_plugin = nullptr; }
    } clear{rt};
    for (const ResolvedPlugin &p : plan) {
        if (rt.generation != generation) return;
        rt.current_plugin = &p;
        if (p.activate) p.activate();
    }
}

}  // namespace RevazeRov
