/*
 * Keeps which keys and which controller drive each player, and samples them into button masks.
 * ri_update copies the current devices and keyboard into the context, and sampling and capture
 * read that copy rather than the hardware. A player's saved identity (path or GUID) is separate
 * from the live binding (bound, bound_id); reconnect matches the two again after an update, a new
 * configuration or a restore. ri_assign and ri_configure prepare a proposed set of configurations
 * and change the context only if the veto callback, when there is one, accepts it.
 */
#include "input/recomp_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// bound_id[p] means something only while bound[p] is set, since its initial 0 may also be a real
// id. Bindings keep ids rather than pointers because ri_update rewrites dev.
struct RiContext {
    int players;
    int buttons;
    RiVetoFn veto;
    void *user;
    RiPlayerConfig cfg[kRiMaxPlayers];
    RiDeviceState dev[kRiMaxDevices];
    int dev_count;
    int bound_id[kRiMaxPlayers];
    int bound[kRiMaxPlayers];
    unsigned char keyboard[512];
    int capture[kRiMaxPlayers];  // 0 idle, 1 waiting for rest, 2 listening
    int blocked;
};

static bool terminated(const char *s, size_t n) { return memchr(s, 0, n) != nullptr; }

// 0 is unbound, 1..32 a single button, 100..111 an axis direction, and from 1001 on a set of
// buttons given as 1000 plus their mask.
static bool code_valid(InputBindingCode c) {
    return c == 0 || (c >= 1 && c <= 32) || (c >= 100 && c <= 111) || c >= 1001;
}

static const RiDeviceState *find_dev(const RiContext *ctx, int id) {
    for (int i = 0; i < ctx->dev_count; ++i)
        if (ctx->dev[i].id == id) return &ctx->dev[i];
    return nullptr;
}

static bool player_ok(const RiContext *ctx, int p) { return ctx && p >= 0 && p < ctx->players; }

// Checks what later code relies on: terminated strings for strcmp, and key numbers that fit the
// 512 entries of the keyboard array. Only the buttons this context uses are looked at.
static bool config_valid(const RiContext *ctx, const RiPlayerConfig *c) {
    if (c->mode > 3 || c->deadzone > 100) return false;
    if (!terminated(c->guid, sizeof c->guid) || !terminated(c->path, sizeof c->path) ||
        !terminated(c->label, sizeof c->label))
        return false;
    for (int b = 0; b < ctx->buttons; ++b)
        if (c->keys[b] >= 512 || !code_valid(c->codes[b])) return false;
    return true;
}

// The same path when the player has one, else the same GUID text. A player
// with neither is never bound anew (the re-binding pass skips it), but one
// assigned to a device that reports neither keeps that device.
static bool has_identity(const RiPlayerConfig *c, const RiDeviceState *d) {
    if (c->path[0]) return strcmp(c->path, d->path) == 0;
    return strcmp(c->guid, d->guid) == 0;
}

static void set_label_from(RiPlayerConfig *c, const RiDeviceState *d) {
    snprintf(c->label, sizeof c->label, "%.63s", d->name[0] ? d->name : "Gamepad");
}

// The first pass drops bindings whose device is gone, no longer matches or isn't wanted, and ends
// their capture; the second binds waiting players to free devices. All dropping comes first so
// that a device given up by a later player can go to an earlier one.
static void reconnect(RiContext *ctx) {
    for (int p = 0; p < ctx->players; ++p) {
        RiPlayerConfig *c = &ctx->cfg[p];
        if (!ctx->bound[p]) continue;
        const RiDeviceState *d = find_dev(ctx, ctx->bound_id[p]);
        if (!(c->mode & 2) || !d || !has_identity(c, d)) {
            ctx->bound[p] = 0;
            ctx->capture[p] = 0;
        }
    }
    for (int p = 0; p < ctx->players; ++p) {
        RiPlayerConfig *c = &ctx->cfg[p];
        if (ctx->bound[p] || !(c->mode & 2) || (!c->path[0] && !c->guid[0])) continue;
        const RiDeviceState *match = nullptr;
        int matches = 0;
        for (int i = 0; i < ctx->dev_count; ++i) {
            const RiDeviceState *d = &ctx->dev[i];
            if (!has_identity(c, d)) continue;
            bool taken = false;
            for (int q = 0; q < ctx->players; ++q)
                if (q != p && ctx->bound[q] && ctx->bound_id[q] == d->id) taken = true;
            if (taken) continue;
            match = d;
            ++matches;
        }
        // Binds only when exactly one free device fits. Two identical controllers known by GUID
        // alone give matches == 2, and the player stays unbound rather than getting an arbitrary
        // one.
        if (matches == 1) {
            ctx->bound[p] = 1;
            ctx->bound_id[p] = match->id;
            if (!c->label_custom) set_label_from(c, match);
        }
    }
}

RiContext *ri_create(int players, int buttons, RiVetoFn veto, void *user) {
    if (players < 1 || players > kRiMaxPlayers || buttons < 1 || buttons > kRiMaxButtons)
        return nullptr;
    RiContext *ctx = (RiContext *)calloc(1, sizeof(RiContext));
    if (!ctx) return nullptr;
    ctx->players = players;
    ctx->buttons = buttons;
    ctx->veto = veto;
    ctx->user = user;
    for (int p = 0; p < kRiMaxPlayers; ++p) ctx->cfg[p].deadzone = 25;
    return ctx;
}

void ri_destroy(RiContext *ctx) { free(ctx); }

void ri_update(RiContext *ctx, const RiDeviceState *devices, int count,
               const unsigned char *keyboard, int keyboard_len) {
    if (!ctx) return;
    ctx->dev_count = 0;
    for (int i = 0; devices && i < count && ctx->dev_count < kRiMaxDevices; ++i) {
        const RiDeviceState *d = &devices[i];
        if (!terminated(d->name, sizeof d->name) || !terminated(d->guid, sizeof d->guid) ||
            !terminated(d->path, sizeof d->path))
            continue;
        // The first entry with an id wins, which keeps find_dev unambiguous.
        if (find_dev(ctx, d->id)) continue;
        ctx->dev[ctx->dev_count++] = *d;
    }
    memset(ctx->keyboard, 0, sizeof ctx->keyboard);
    if (keyboard && keyboard_len > 0)
        memcpy(ctx->keyboard, keyboard, keyboard_len < 512 ? keyboard_len : 512);
    reconnect(ctx);
}

int ri_devices(const RiContext *ctx, RiDeviceState *out, int max) {
    if (!ctx || !out) return 0;
    int n = ctx->dev_count < max ? ctx->dev_count : max;
    for (int i = 0; i < n; ++i) out[i] = ctx->dev[i];
    return n < 0 ? 0 : n;
}

// Devices sharing a name are numbered by their place in the list: two called Pad become "Pad (1)"
// and "Pad (2)", while a single one stays "Pad". Nameless devices count as "Gamepad" in this.
int ri_device_label(const RiContext *ctx, int device_id, char *buf, int size) {
    if (!buf || size <= 0) return 0;
    buf[0] = 0;
    if (!ctx) return 0;
    const RiDeviceState *d = find_dev(ctx, device_id);
    if (!d) return 0;
    const char *name = d->name[0] ? d->name : "Gamepad";
    unsigned same = 0, pos = 0;
    for (int i = 0; i < ctx->dev_count; ++i) {
        const char *n = ctx->dev[i].name[0] ? ctx->dev[i].name : "Gamepad";
        if (strcmp(n, name) == 0) {
            ++same;
            if (&ctx->dev[i] == d) pos = same;
        }
    }
    if (same > 1) snprintf(buf, size, "%s (%u)", name, pos);
    else snprintf(buf, size, "%s", name);
    return 1;
}

// The veto sees all players at once, because one assignment can change several of them. A refusal
// leaves cfg untouched.
static int commit_proposal(RiContext *ctx, const RiPlayerConfig *prop) {
    if (ctx->veto && !ctx->veto(ctx->user, prop, ctx->players)) return 0;
    memcpy(ctx->cfg, prop, sizeof(RiPlayerConfig) * ctx->players);
    return 1;
}

int ri_assign(RiContext *ctx, int player, uint32_t mode, int device_id) {
    if (!player_ok(ctx, player) || mode > 3) return 0;
    const RiDeviceState *d = nullptr;
    if (mode & 2) {
        d = find_dev(ctx, device_id);
        if (!d) return 0;
    }
    RiPlayerConfig prop[kRiMaxPlayers];
    memcpy(prop, ctx->cfg, sizeof prop);
    RiPlayerConfig *c = &prop[player];
    c->mode = mode;
    if (d) {
        for (int q = 0; q < ctx->players; ++q) {
            // A device serves one player at a time. The previous holder loses the gamepad bit and
            // the identity, so reconnect won't claim the device back, but keeps its keyboard bit:
            // mode 3 becomes 1.
            if (q == player || !ctx->bound[q] || ctx->bound_id[q] != d->id) continue;
            prop[q].mode &= ~2u;
            prop[q].guid[0] = prop[q].path[0] = prop[q].label[0] = 0;
        }
        bool same_device = ctx->bound[player] && ctx->bound_id[player] == d->id;
        snprintf(c->guid, sizeof c->guid, "%.39s", d->guid);
        snprintf(c->path, sizeof c->path, "%.127s", d->path);
        if (!(c->label_custom && same_device)) {
            c->label_custom = 0;
            set_label_from(c, d);
        }
    } else {
        c->guid[0] = c->path[0] = c->label[0] = 0;
    }
    if (!commit_proposal(ctx, prop)) return 0;
    for (int q = 0; q < ctx->players; ++q)
        if (!(ctx->cfg[q].mode & 2)) ctx->bound[q] = 0;
    // Binds by id directly, because reconnect would leave the player unbound if another free
    // device had the same identity.
    if (d) {
        ctx->bound[player] = 1;
        ctx->bound_id[player] = d->id;
    } else {
        ctx->bound[player] = 0;
    }
    ctx->capture[player] = 0;
    return 1;
}

int ri_configure(RiContext *ctx, int player, const RiPlayerConfig *config) {
    if (!player_ok(ctx, player) || !config || !config_valid(ctx, config)) return 0;
    RiPlayerConfig prop[kRiMaxPlayers];
    memcpy(prop, ctx->cfg, sizeof prop);
    // Copied before the commit overwrites it. While identity and gamepad bit stay the same, the
    // live binding stays too, so changing a key doesn't cost the player one of two identical
    // controllers.
    RiPlayerConfig old = ctx->cfg[player];
    prop[player] = *config;
    if (!commit_proposal(ctx, prop)) return 0;
    const RiPlayerConfig *c = &ctx->cfg[player];
    if (strcmp(old.guid, c->guid) != 0 || strcmp(old.path, c->path) != 0 || !(c->mode & 2)) {
        ctx->bound[player] = 0;
        ctx->capture[player] = 0;
    }
    reconnect(ctx);
    return 1;
}

int ri_get_player(const RiContext *ctx, int player, RiPlayerConfig *out) {
    if (!player_ok(ctx, player) || !out) return 0;
    *out = ctx->cfg[player];
    return 1;
}

// All or nothing: every entry is checked before anything is copied. The veto isn't asked, and live
// bindings are rebuilt from the restored identities.
int ri_restore(RiContext *ctx, const RiPlayerConfig *all, int count) {
    if (!ctx || !all || count != ctx->players) return 0;
    for (int p = 0; p < count; ++p)
        if (!config_valid(ctx, &all[p])) return 0;
    memcpy(ctx->cfg, all, sizeof(RiPlayerConfig) * count);
    memset(ctx->bound, 0, sizeof ctx->bound);
    memset(ctx->capture, 0, sizeof ctx->capture);
    reconnect(ctx);
    return 1;
}

int ri_connected(const RiContext *ctx, int player) {
    if (!player_ok(ctx, player)) return 0;
    return (ctx->cfg[player].mode & 1) || ctx->bound[player] ? 1 : 0;
}

// The result may point into the context's own configuration, so it must not be kept past a change
// to that player or past ri_destroy.
const char *ri_player_label(const RiContext *ctx, int player) {
    if (!player_ok(ctx, player)) return "None";
    const RiPlayerConfig *c = &ctx->cfg[player];
    if (!(c->mode & 2)) return (c->mode & 1) ? "Keyboard" : "None";
    if (c->label[0]) return c->label;
    return ctx->bound[player] ? "Gamepad" : "Disconnected gamepad";
}

// Code 103 is axis (103 - 100) / 2 = 1 and odd, so its positive side; 102 is the negative side.
// Code 1005 gives mask 5: buttons 0 and 2 must be down together, and further buttons don't matter.
int ri_binding_held(const RiDeviceState *state, InputBindingCode code, int threshold) {
    if (!state || !code_valid(code) || code == 0) return 0;
    if (code <= 32) return (state->buttons >> (code - 1)) & 1u;
    if (code >= 100 && code <= 111) {
        int axis = (code - 100) / 2;
        int v = state->axes[axis];
        return (code & 1) ? v > threshold : v < -threshold;
    }
    uint32_t mask = (uint32_t)(code - 1000);
    return (state->buttons & mask) == mask;
}

void ri_gameplay_blocked(RiContext *ctx, int blocked) {
    if (ctx) ctx->blocked = blocked != 0;
}

static const RiDeviceState *bound_dev(const RiContext *ctx, int p) {
    return ctx->bound[p] ? find_dev(ctx, ctx->bound_id[p]) : nullptr;
}

// Bit b of the result is button index b, held through its key or the bound device. A blocked
// context yields 0 here, while capture goes on regardless.
uint32_t ri_sample(const RiContext *ctx, int player) {
    if (!player_ok(ctx, player) || ctx->blocked) return 0;
    const RiPlayerConfig *c = &ctx->cfg[player];
    const RiDeviceState *d = (c->mode & 2) ? bound_dev(ctx, player) : nullptr;
    int threshold = (int)(c->deadzone * 32767u / 100u);
    uint32_t mask = 0;
    for (int b = 0; b < ctx->buttons; ++b) {
        bool held = false;
        if ((c->mode & 1) && c->keys[b] && c->keys[b] < 512 && ctx->keyboard[c->keys[b]])
            held = true;
        if (d && ri_binding_held(d, c->codes[b], threshold)) held = true;
        if (held) mask |= 1u << b;
    }
    return mask;
}

int ri_at_rest(const RiContext *ctx, int player) {
    if (!player_ok(ctx, player)) return 1;
    const RiDeviceState *d = bound_dev(ctx, player);
    if (!d) return 1;
    if (d->buttons) return 0;
    // Values up to 7999 either way pass as rest, so slight stick drift doesn't hold up a capture.
    for (int a = 0; a < 6; ++a)
        if (d->axes[a] < -7999 || d->axes[a] > 7999) return 0;
    return 1;
}

void ri_capture_begin(RiContext *ctx, int player) {
    if (player_ok(ctx, player)) ctx->capture[player] = 1;
}

InputBindingCode ri_capture_poll(RiContext *ctx, int player) {
    if (!player_ok(ctx, player)) return 0;
    if (ctx->capture[player] == 1) {
        // Waiting for rest keeps a button that was already down when the capture began from being
        // recorded as its result. Listening starts with the next poll.
        if (!ctx->bound[player] || ri_at_rest(ctx, player)) ctx->capture[player] = 2;
        return 0;
    }
    if (ctx->capture[player] != 2) return 0;
    const RiDeviceState *d = bound_dev(ctx, player);
    if (!d) return 0;
    for (int b = 0; b < 32; ++b) {
        if (d->buttons & (1u << b)) {
            ctx->capture[player] = 0;
            return b + 1;
        }
    }
    for (int a = 0; a < 6; ++a) {
        int v = d->axes[a];
        // The limit lies well above the rest limit, so a light touch isn't taken. Axes are reached
        // only with no button down, and the lowest number wins. Axis 1 at 25000 returns 103; the
        // code is only returned, so the caller has to put it into a configuration.
        if (v > 20000 || v < -20000) {
            ctx->capture[player] = 0;
            return 100 + 2 * a + (v > 0 ? 1 : 0);
        }
    }
    return 0;
}
