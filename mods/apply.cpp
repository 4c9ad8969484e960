// Plan binding and patch application through the engine's transaction: the
// plan is checked and copied whole, every target is read back and compared
// before anything is written, and a failure part-way restores the bytes the
// guard read, last patch first.
#include <cstring>
#include <set>

#include "base/sha256.h"
#include "mods/handle.h"

using namespace RevazeRov;

namespace {

constexpr uint64_t kMaxPatches = 4096;
constexpr uint64_t kMaxHooks = 4096;
// Limits the sum of patch sizes in one call. Memory use is higher: each counted byte is held in
// expected, replacement and read_back, and twice more in the identity stream.
constexpr uint64_t kMaxPatchBytes = 0x10000000;

// One accepted patch; read_back receives the bytes the guard reads.
struct Patch {
    std::string region;
    uint64_t address;
    // All three have the patch's size, read_back from the start, because its size tells the engine
    // how much to read.
    std::vector<uint8_t> expected, replacement, read_back;
};

// The length goes first, as eight bytes with the lowest leading (258 starts 02 01), so
// neighbouring items cannot run together: "ab", "c" and "a", "bc" give different streams.
void bytes_item(std::vector<uint8_t> &stream, const uint8_t *data, uint64_t size) {
    for (int i = 0; i < 8; ++i) stream.push_back(uint8_t(size >> (8 * i)));
    stream.insert(stream.end(), data, data + size);
}

// Correct only for 0-9 and lower-case a-f: 'c' gives 99 - 97 + 10 = 12.
int hexval(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

}  // namespace

extern "C" {

// Must succeed before rmod_apply, which refuses a runtime without an identity. All arguments are
// checked before the first is stored, so a refused call leaves an earlier binding as it was.
int32_t rmod_bind_plan(rmod_context h, const char *game_id, const char *rom_sha256,
                       const char *plan_identity) {
    return rmod_guarded(h, [&](Runtime &rt) -> int32_t {
        if (!game_id || !*game_id || !rom_sha256 || !valid_sha256(rom_sha256) || !plan_identity ||
            !valid_sha256(plan_identity)) {
            rt.error = "Invalid resolved-plan identity";
            return 0;
        }
        rt.game_id = game_id;
        rt.rom_sha256 = rom_sha256;
        rt.has_identity = true;
        // Two digits make one byte, the high one first: "a7" becomes 10 << 4 | 7 = 167.
        for (int i = 0; i < 32; ++i)
            rt.identity[size_t(i)] =
                uint8_t((hexval(plan_identity[2 * i]) << 4) | hexval(plan_identity[2 * i + 1]));
        rt.error.clear();
        return 1;
    });
}

// Returns 1 when applied, 0 when refused or fully rolled back, and -1 when a rollback write failed
// and the bytes are in doubt. identity_out may be null and is written only on success.
int32_t rmod_apply(rmod_context h, const rmod_patch *patches, uint64_t patch_count,
                   const char *const *hooks, uint64_t hook_count,
                   const rmod_engine_transaction *engine, uint8_t identity_out[32]) {
    return rmod_guarded(h, [&](Runtime &rt) -> int32_t {
        auto refuse = [&](const char *message) {
            rt.error = message;
            return 0;
        };
        // A null array is accepted only with a count of zero, and claim_hook may be missing only
        // when there are no hooks.
        if (!rt.has_identity || !engine || !engine->game_id || !engine->rom_sha256 ||
            rt.game_id != engine->game_id || rt.rom_sha256 != engine->rom_sha256 ||
            !engine->begin || !engine->read || !engine->write || !engine->end ||
            (patch_count && !patches) || (hook_count && (!hooks || !engine->claim_hook)) ||
            patch_count > kMaxPatches || hook_count > kMaxHooks)
            return refuse("Invalid or uncommitted activation plan");
        // Everything the engine sees is copied first, so neither the caller's
        // arrays nor a callback changing the runtime can alter the plan.
        const rmod_engine_transaction e = *engine;
        // The digest covers identity, game, ROM, patches and hooks in the order given, so the same
        // patches in another order yield another digest.
        std::vector<uint8_t> stream(rt.identity.begin(), rt.identity.end());
        identity_text(stream, rt.game_id);
        identity_text(stream, rt.rom_sha256);
        std::vector<Patch> plan;
        uint64_t total = 0;
        for (uint64_t i = 0; i < patch_count; ++i) {
            const rmod_patch &p = patches[i];
            // Written as subtractions so nothing can wrap: total never exceeds the limit. The
            // address check also keeps the sums in the overlap test below from overflowing.
            if (!p.region || !valid_id(p.region) || p.size == 0 || !p.expected || !p.replacement ||
                p.size > kMaxPatchBytes - total || p.address > UINT64_MAX - p.size)
                return refuse("Invalid patch extent");
            // Ranges are half-open. After 4 bytes at 100, a patch at 104 in the same region is
            // accepted and one at 103 refused.
            for (const Patch &q : plan)
                if (q.region == p.region && p.address < q.address + q.expected.size() &&
                    q.address < p.address + p.size)
                    return refuse("Overlapping patch claims");
            total += p.size;
            Patch rec;
            rec.region = p.region;
            rec.address = p.address;
            rec.expected.assign(p.expected, p.expected + p.size);
            rec.replacement.assign(p.replacement, p.replacement + p.size);
            rec.read_back.assign(size_t(p.size), 0);
            identity_text(stream, rec.region);
            identity_text(stream, std::to_string(rec.address));
            bytes_item(stream, p.expected, p.size);
            bytes_item(stream, p.replacement, p.size);
            plan.push_back(std::move(rec));
        }
        std::vector<std::string> claimed;
        std::set<std::string> seen;
        for (uint64_t i = 0; i < hook_count; ++i) {
            if (!hooks[i] || !valid_id(hooks[i]) || !seen.insert(hooks[i]).second)
                return refuse("Invalid or duplicate hook claim");
            claimed.emplace_back(hooks[i]);
            identity_text(stream, claimed.back());
        }
        uint8_t digest[32];
        base_sha256(stream.data(), stream.size(), digest);

        // Refusals above need no clean-up, since the engine has not been called yet. Once begin
        // succeeds, each return below has to be preceded by end.
        if (!e.begin(e.user_data)) return refuse("Engine transaction unavailable");
        for (Patch &p : plan) {
            if (!e.read(e.user_data, p.region.c_str(), p.address, p.read_back.data(),
                        p.read_back.size()) ||
                p.read_back != p.expected) {
                e.end(e.user_data, 0);
                return refuse("Expected-byte guard failed");
            }
        }
        // Restores the first k patches, so k = 2 writes 1, then 0. A failed write does not stop
        // the loop, so the remaining patches still get their bytes back.
        auto rollback = [&](size_t k) -> int32_t {
            bool restored = true;
            for (size_t i = k; i-- > 0;)
                if (!e.write(e.user_data, plan[i].region.c_str(), plan[i].address,
                             plan[i].read_back.data(), plan[i].read_back.size()))
                    restored = false;
            e.end(e.user_data, 0);
            if (restored) return refuse("Activation rolled back");
            rt.error = "Byte restoration failed; stop guest execution";
            return -1;
        };
        // k + 1 includes the patch that failed, as its write may have changed some bytes before
        // giving up.
        for (size_t k = 0; k < plan.size(); ++k)
            if (!e.write(e.user_data, plan[k].region.c_str(), plan[k].address,
                         plan[k].replacement.data(), plan[k].replacement.size()))
                return rollback(k + 1);
        // Hooks follow the last write, so a refused claim undoes every patch. Earlier claims are
        // not released one by one; the engine is only told through end with 0.
        for (const std::string &hook : claimed)
            if (!e.claim_hook(e.user_data, hook.c_str())) return rollback(plan.size());
        e.end(e.user_data, 1);
        if (identity_out) std::memcpy(identity_out, digest, 32);
        rt.error.clear();
        return 1;
    });
}
}
