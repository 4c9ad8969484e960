/*
 * Presents a fixed set of runtime settings as mod packages that the launcher can list, switch and
 * adjust. app_config_video_mods must run first: it decides which packages are on offer, remembers
 * the settings path and fills the callback table. Listing goes by index among the offered
 * packages, while option lookups and edits go by package and feature id. There is no separate
 * store of mod state: reads come from g_app_config or the input hooks, and edits change those at
 * once. Saving is left to the commit callback, and the text of a failure waits in a shared buffer
 * for the launcher to fetch.
 */
#include "app/app_mods.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/app_config.h"
#include "app/app_preloaded.h"

// Zero until app_config_video_mods runs; before that the replay package alone is listed, because
// offered answers for it without a flag.
int32_t s_mod_video_available = 0;
int32_t s_mod_interp_available = 0;
int32_t s_mod_audio_available = 0;
int32_t s_mod_shortcuts_available = 0;
int32_t s_mod_online_available = 0;

namespace {

// Copied from the caller by app_config_video_mods; video_mod_commit uses it for both the reload
// and the save.
char s_mod_settings[600] = "";
// Text of the last shortcut clash or failed save. video_mod_error hands out this very buffer, so
// the text behind a pointer the caller holds changes with later edits and commits.
char s_mod_error[128] = "";
// Static because its address goes to preloaded_mod_wrap and has to stay valid after
// app_config_video_mods returns.
RecompLauncherCModProvider s_builtin{};

constexpr const char *kAuthor = "The TVXQ77 recompilation project";
constexpr const char *kLicense = "Same terms as the TVXQ77 project";

// The values are both the launcher's list order and the index into kBuiltins, so a new entry needs
// its row at the same position there, plus a case in offered, enabled and video_mod_enable.
// kBuiltinCount stays last, as it is the array size and the loop bound.
enum Builtin { kWidescreen, kReplay, kInterp, kAudio, kShortcuts, kOnline, kBuiltinCount };

struct BuiltinText {
    const char *package_id;
    const char *package_name;
    const char *package_description;
    bool credited;  // carries the project's author and licence
    const char *feature_id;
    const char *feature_name;
    const char *group;
    // Number of rows kOptions holds for this feature, 4 for the controller shortcuts. The launcher
    // is told this count while option_of walks the rows themselves, so the two change together.
    int options;
    // Null for the online package, whose text video_mod_feature formats from
    // kOnlineLogDescription.
    const char *description;
};

const BuiltinText kBuiltins[kBuiltinCount] = {
    {"custom-widescreen", "Widescreen",
     "Custom scene renderer with expanded scenery, objects and screen-anchored HUD.", true,
     "widescreen", "Widescreen", "Presentation", 1,
     "Use the custom scene renderer. Adaptive follows the entire window without a 32:9 cap. "
     "Disabled restores native rendering."},
    {"playtest-diagnostics", "Playtest Diagnostics",
     "Automatically record replayable bug reports in logs. Attach the replay and its sidecars "
     "when reporting a problem.",
     true, "replay", "Replayable feedback", "Diagnostics", 0,
     "Default on. Records controller inputs, settings, mods and state checks for offline "
     "reproduction. Zip the game's feedback replay and all sidecars from logs after a problem."},
    {"high-refresh", "High refresh rate",
     "Interpolate camera and actors between original game ticks. Adds one tick of visual "
     "latency; game and audio speed stay unchanged.",
     false, "interpolation", "High refresh rate", "Presentation", 1,
     "Smooth camera and actors at 120 Hz, 144 Hz or the display refresh. Original simulation "
     "and audio rate; one tick of visual latency. Unsupported scenes repeat their completed "
     "image."},
    {"audio-output", "Audio", "Native sound output options.", false, "unfiltered",
     "Unfiltered audio", "Audio", 0,
     "Bypass native hardware low-pass filters. A separate enhanced FM path retains its own "
     "sound."},
    {"controller-shortcuts", "Controller Shortcuts",
     "Choose, unbind or disable Player 1's controller state shortcuts. Keyboard state controls "
     "remain available.",
     false, "state-actions", "Controller State Shortcuts", "Input", 4,
     "Use Player 1's assigned gamepad. Original retains LB save, hold RB load and Back + right "
     "stick rewind; three-button gameplay keeps its original shoulder rules. Choose a button or "
     "Unbound for each action. Custom shortcut buttons are reserved for that action. Keyboard "
     "F7/F8 remain available when disabled."},
    {"online-diagnostics", "Online Diagnostics",
     "Record a log of online play to send with a bug report.", true, "online-log",
     "Online diagnostics", "Diagnostics", 0, nullptr},
};

// Used as a printf format with exactly one %s; a literal percent sign added to this text would
// have to be doubled.
constexpr const char *kOnlineLogDescription =
    "Off by default. If online play does not work (for example a black screen after Play): "
    "turn this on, try again, close the game, then send %s from the game folder. It records "
    "what the game reports while hosting, joining and playing online, including network "
    "addresses and lobby names, but no passwords. It does not change gameplay or who you can "
    "play with.";

struct Choice {
    // The word that comes back through video_mod_set and is parsed there; the label is display
    // text and can be reworded freely.
    const char *value;
    const char *label;
};
// These words have to be ones app_config_aspect_index accepts, otherwise video_mod_set refuses the
// choice.
const Choice kAspectChoices[] = {
    {"fit", "Adaptive (fit window)"}, {"16:9", "16:9"}, {"21:9", "21:9"}, {"32:9", "32:9"}};
// The words pair up with rate_word and with the parsing in video_mod_set, so a new rate needs an
// entry in all three places.
const Choice kRateChoices[] = {{"off", "Off (original rate)"},
                               {"120", "120 Hz"},
                               {"144", "144 Hz"},
                               {"display", "Display refresh rate"}};
// After the two special words come fifteen buttons. Counted from 0 at south, the left shoulder is
// 9 and the right shoulder 10, which agrees with kOriginalSave and kOriginalLoad, and the last one
// is 14, the upper limit in held_button.
const Choice kButtonChoices[] = {{"original", "Original shortcut"},
                                 {"none", "Unbound"},
                                 {"south", "South button (A / Cross)"},
                                 {"east", "East button (B / Circle)"},
                                 {"west", "West button (X / Square)"},
                                 {"north", "North button (Y / Triangle)"},
                                 {"back", "Back / View / Select"},
                                 {"guide", "Guide / Home"},
                                 {"start", "Start / Menu"},
                                 {"left-stick", "Left stick press"},
                                 {"right-stick", "Right stick press"},
                                 {"left-shoulder", "Left shoulder (LB / L1)"},
                                 {"right-shoulder", "Right shoulder (RB / R1)"},
                                 {"up", "D-pad Up"},
                                 {"down", "D-pad Down"},
                                 {"left", "D-pad Left"},
                                 {"right", "D-pad Right"}};
const Choice kActivationChoices[] = {{"direct", "Save / hold to load"},
                                     {"selector", "Open state menu"}};

constexpr const char *kShortcutOptionDescription =
    "Original keeps the existing shortcut. Unbound removes it.";
constexpr int kOriginalSave = 9;   // left shoulder
constexpr int kOriginalLoad = 10;  // right shoulder

struct OptionText {
    Builtin feature;
    const char *id;
    const char *label;
    const char *description;
    const char *default_value;
    const Choice *choices;
    // Must equal the length of the choices array: video_mod_choice checks the index against this
    // number alone before it reads the array.
    int choice_count;
};
// Rows of one feature are numbered in this order, since option_of counts them as it walks. The ids
// are unique across features as well, which lets current_value and video_mod_set branch on the id
// without looking at the feature.
const OptionText kOptions[] = {
    {kWidescreen, "aspect", "Aspect ratio",
     "Fixed 16:9, 21:9, 32:9, or Adaptive to fit the window. Pixels are not stretched.", "fit",
     kAspectChoices, 4},
    {kInterp, "rate", "Presentation rate", "", "off", kRateChoices, 4},
    {kShortcuts, "save-button", "Save state shortcut", kShortcutOptionDescription, "original",
     kButtonChoices, 17},
    {kShortcuts, "load-button", "Load state shortcut", kShortcutOptionDescription, "original",
     kButtonChoices, 17},
    {kShortcuts, "rewind-button", "Rewind shortcut", kShortcutOptionDescription, "original",
     kButtonChoices, 17},
    {kShortcuts, "activation", "Save / load action",
     "Open the full state selector, or save directly and hold to load.", "direct",
     kActivationChoices, 2},
};

// Cuts the text to fit together with its terminating NUL. Null becomes an empty string, which is
// how a missing settings path is stored.
void put(char *dst, size_t size, const char *text) {
    std::snprintf(dst, size, "%s", text ? text : "");
}

// video_mod_count adds up the same flags, plus one for replay. The two have to agree, or the
// launcher would ask for indexes that at_index refuses, or would not reach the last package.
bool offered(Builtin b) {
    switch (b) {
        case kWidescreen: return s_mod_video_available != 0;
        case kReplay: return true;
        case kInterp: return s_mod_interp_available != 0;
        case kAudio: return s_mod_audio_available != 0;
        case kShortcuts: return s_mod_shortcuts_available != 0;
        case kOnline: return s_mod_online_available != 0;
        default: return false;
    }
}

// The package at a list index, against the flags as they are now.
bool at_index(int index, Builtin *out) {
    if (index < 0) return false;
    int n = 0;
    for (int b = 0; b < kBuiltinCount; b++) {
        if (!offered((Builtin)b)) continue;
        // n counts the offered packages passed so far. With only audio and shortcuts flagged on,
        // the list is replay, audio, shortcuts: index 1 skips widescreen, passes replay at n = 0,
        // skips interpolation and stops at audio.
        if (n++ == index) {
            *out = (Builtin)b;
            return true;
        }
    }
    return false;
}

// The package named by ids; the widescreen and replay packages answer
// whatever the flags say, the others only while offered.
bool by_ids(const char *package_id, const char *feature_id, Builtin *out) {
    if (!package_id || !feature_id) return false;
    for (int b = 0; b < kBuiltinCount; b++) {
        const BuiltinText &t = kBuiltins[b];
        // Both ids must belong to the same row; strcmp is nonzero on a difference, so either
        // mismatch moves on to the next one.
        if (std::strcmp(package_id, t.package_id) || std::strcmp(feature_id, t.feature_id))
            continue;
        if (b != kWidescreen && b != kReplay && !offered((Builtin)b)) return false;
        *out = (Builtin)b;
        return true;
    }
    return false;
}

// Takes a fresh copy from the input hooks. An edit changes one field of such a copy and hands the
// whole struct back through set_states, so the other fields keep their values.
AppStateShortcuts shortcuts() {
    AppStateShortcuts s{};
    app_config_input_hooks()->get_states(&s);
    return s;
}

// Interpolation has no switch of its own: a nonzero rate counts as on, including -1 for the
// display rate.
bool enabled(Builtin b) {
    const AppConfig &c = g_app_config;
    switch (b) {
        case kWidescreen: return c.widescreen_mod_enabled != 0;
        case kReplay: return c.diagnostics_enabled != 0;
        case kInterp: return c.presentation_rate != 0;
        case kAudio: return c.bypass_filter != 0;
        case kShortcuts: return shortcuts().enabled != 0;
        case kOnline: return c.online_diagnostics_enabled != 0;
        default: return false;
    }
}

// A negative index never equals n, and an index past the feature's last row runs out of the loop;
// both give null. For the shortcuts, index 1 is load-button.
const OptionText *option_of(Builtin b, int index) {
    int n = 0;
    for (const OptionText &o : kOptions) {
        if (o.feature != b) continue;
        if (n++ == index) return &o;
    }
    return nullptr;
}

// Matches the id only within the given feature, so asking the widescreen package for rate gives
// null.
const OptionText *option_named(Builtin b, const char *id) {
    if (!id) return nullptr;
    for (const OptionText &o : kOptions)
        if (o.feature == b && !std::strcmp(o.id, id)) return &o;
    return nullptr;
}

// The reverse of the rate parsing in video_mod_set, where -1 stands for the display's own refresh
// rate.
const char *rate_word(int32_t rate) {
    if (rate == 120) return "120";
    if (rate == 144) return "144";
    if (rate == -1) return "display";
    return "off";
}

std::string_view current_value(const OptionText &o) {
    const AppStateShortcuts s = shortcuts();
    if (!std::strcmp(o.id, "aspect")) return app_config_aspect_name(g_app_config.aspect);
    if (!std::strcmp(o.id, "rate")) return rate_word(g_app_config.presentation_rate);
    if (!std::strcmp(o.id, "save-button")) return app_config_state_button_name(s.save);
    if (!std::strcmp(o.id, "load-button")) return app_config_state_button_name(s.load);
    if (!std::strcmp(o.id, "rewind-button")) return app_config_state_button_name(s.rewind);
    // Serves activation, the one id of kOptions not tested above. A new option needs its own test
    // before this line, or it would be reported as selector or direct.
    return s.activation == 1 ? "selector" : "direct";
}

// The single button an action holds: its own, the original one for
// "original" (rewind's original is a chord and holds none), none for "none".
int held_button(int action, int32_t value) {
    // -2 is the stored form of "original": it gives 9 for save, 10 for load and -1 for rewind.
    // Comparing the held buttons instead of the stored values is what lets an original shortcut
    // clash with an explicit choice of the same button.
    if (value == -2) return action == 0 ? kOriginalSave : action == 1 ? kOriginalLoad : -1;
    return value >= 0 && value <= 14 ? value : -1;
}

// Actions are 0 save, 1 load and 2 rewind, the order of the fields array below. An unrecognised
// word returns 0 with the error text empty, a clash returns 0 with it set. Either way the stored
// shortcuts stay as they were, since the new value goes into a local copy that is handed back only
// at the end.
int set_shortcut(int action, const char *value) {
    s_mod_error[0] = 0;
    int32_t v = 0;
    if (!app_config_parse_state_button(value, &v)) return 0;
    AppStateShortcuts s = shortcuts();
    int32_t *fields[3] = {&s.save, &s.load, &s.rewind};
    // Unbound, and original for rewind, occupy no single button and so cannot clash; they are
    // accepted without a comparison.
    const bool always = v == -1 || (v == -2 && action == 2);
    if (!always) {
        const int button = held_button(action, v);
        // With save left on original, held as 9, choosing button 9 for load meets the same number
        // at action 0 and is refused. Going back to original is checked too: save cannot return to
        // it while load or rewind is on 9.
        for (int other = 0; other < 3; other++) {
            if (other == action) continue;
            if (button >= 0 && held_button(other, *fields[other]) == button) {
                put(s_mod_error, sizeof s_mod_error,
                    "That button already has a state shortcut. Unbind it there first.");
                return 0;
            }
        }
    }
    *fields[action] = v;
    app_config_input_hooks()->set_states(&s);
    return 1;
}

}  // namespace

// Serves as both the package count and the feature count, since a package carries exactly one
// feature. The leading 1 is the replay package, which has no flag.
int video_mod_count(void *) {
    return 1 + (s_mod_video_available != 0) + (s_mod_interp_available != 0) +
           (s_mod_audio_available != 0) + (s_mod_shortcuts_available != 0) +
           (s_mod_online_available != 0);
}

const char *video_mod_error(void *) { return s_mod_error; }

int video_mod_package(void *, int index, RecompLauncherCModPackage *out) {
    Builtin b;
    // at_index sets b only when it succeeds, so this return has to come before b is used as an
    // index.
    if (!out || !at_index(index, &b)) return 0;
    *out = RecompLauncherCModPackage{};
    const BuiltinText &t = kBuiltins[b];
    put(out->id, sizeof out->id, t.package_id);
    put(out->version, sizeof out->version, "1");
    put(out->name, sizeof out->name, t.package_name);
    put(out->description, sizeof out->description, t.package_description);
    // The record was cleared above, so packages without credit show an empty author and licence.
    if (t.credited) {
        put(out->author, sizeof out->author, kAuthor);
        put(out->license, sizeof out->license, kLicense);
    }
    out->enabled = enabled(b);
    return 1;
}

// Takes the same index as video_mod_package, so the feature at position 2 belongs to the package
// at position 2.
int video_mod_feature(void *, int index, RecompLauncherCModFeature *out) {
    Builtin b;
    if (!out || !at_index(index, &b)) return 0;
    *out = RecompLauncherCModFeature{};
    const BuiltinText &t = kBuiltins[b];
    const bool on = enabled(b);
    put(out->id, sizeof out->id, t.feature_id);
    put(out->package_id, sizeof out->package_id, t.package_id);
    put(out->package_name, sizeof out->package_name, t.package_name);
    put(out->name, sizeof out->name, t.feature_name);
    put(out->group, sizeof out->group, t.group);
    if (t.credited) {
        put(out->package_version, sizeof out->package_version, "1");
        put(out->author, sizeof out->author, kAuthor);
    }
    // The online row has a null description in kBuiltins; its text is a format that needs the log
    // wording filled in.
    if (b == kOnline)
        std::snprintf(out->description, sizeof out->description, kOnlineLogDescription,
                      "the online diagnostics file in logs");
    else put(out->description, sizeof out->description, t.description);
    // Interpolation, audio and the shortcuts have no branch below and keep this empty status.
    const char *status = "";
    if (b == kWidescreen) status = on ? "Enabled" : "Disabled (native renderer)";
    else if (b == kReplay) status = on ? "Recording on next launch" : "Disabled";
    else if (b == kOnline) status = "Off";
    put(out->status, sizeof out->status, status);
    out->enabled = on;
    out->option_count = t.options;
    return 1;
}

int video_mod_option(void *, const char *package_id, const char *feature_id, int index,
                     RecompLauncherCModOption *out) {
    Builtin b;
    if (!out || !by_ids(package_id, feature_id, &b)) return 0;
    const OptionText *o = option_of(b, index);
    if (!o) return 0;
    *out = RecompLauncherCModOption{};
    put(out->id, sizeof out->id, o->id);
    put(out->label, sizeof out->label, o->label);
    put(out->description, sizeof out->description, o->description);
    const std::string_view value = current_value(*o);
    // A string_view carries its own length and need not end in a NUL, so the length is passed to
    // the format.
    std::snprintf(out->value, sizeof out->value, "%.*s", (int)value.size(), value.data());
    put(out->default_value, sizeof out->default_value, o->default_value);
    out->type = kModOptionChoice;
    out->choice_count = o->choice_count;
    return 1;
}

// Finds the option by its id, not by position, so reordering kOptions does not disturb choice
// lookups.
int video_mod_choice(void *, const char *package_id, const char *feature_id, const char *option_id,
                     int index, RecompLauncherCModChoice *out) {
    Builtin b;
    if (!out || !by_ids(package_id, feature_id, &b)) return 0;
    const OptionText *o = option_named(b, option_id);
    if (!o || index < 0 || index >= o->choice_count) return 0;
    *out = RecompLauncherCModChoice{};
    put(out->value, sizeof out->value, o->choices[index].value);
    put(out->label, sizeof out->label, o->choices[index].label);
    return 1;
}

int video_mod_enable(void *, const char *package_id, const char *feature_id, int on) {
    Builtin b;
    if (!by_ids(package_id, feature_id, &b)) return 0;
    const int32_t v = on ? 1 : 0;
    AppConfig &c = g_app_config;
    switch (b) {
        case kWidescreen: c.widescreen_mod_enabled = v; break;
        case kReplay: c.diagnostics_enabled = v; break;
        case kInterp:
            // The rate doubles as the on/off state, so switching off forgets the chosen rate: 144
            // becomes 0, and switching on again gives 120. Switching on while 144 is already set
            // leaves 144 alone.
            if (!v) c.presentation_rate = 0;
            else if (c.presentation_rate == 0) c.presentation_rate = 120;
            break;
        case kAudio: c.bypass_filter = v; break;
        case kShortcuts: {
            // Changes the enabled flag alone, so the chosen buttons and the activation mode return
            // when the shortcuts are switched on again.
            AppStateShortcuts s = shortcuts();
            s.enabled = v;
            app_config_input_hooks()->set_states(&s);
            break;
        }
        case kOnline: c.online_diagnostics_enabled = v; break;
        default: return 0;
    }
    return 1;
}

// A value is checked before it is stored, so a word that is not recognised returns 0 and leaves
// the setting unchanged.
int video_mod_set(void *, const char *package_id, const char *feature_id, const char *option_id,
                  const char *value) {
    Builtin b;
    // option_named turns away a null id, which has to happen before the string_view below is built
    // from it. It also turns away ids of other features, so the branches need not check b again.
    if (!value || !by_ids(package_id, feature_id, &b) || !option_named(b, option_id)) return 0;
    const std::string_view id = option_id;
    if (id == "aspect") {
        const int a = app_config_aspect_index(value);
        if (a < 0) return 0;
        g_app_config.aspect = a;
        return 1;
    }
    // Choosing off here also switches the feature off, because enabled looks at the same field.
    if (id == "rate") {
        const std::string_view v = value;
        int32_t rate;
        if (v == "off") rate = 0;
        else if (v == "120") rate = 120;
        else if (v == "144") rate = 144;
        else if (v == "display") rate = -1;
        else return 0;
        g_app_config.presentation_rate = rate;
        return 1;
    }
    if (id == "activation") {
        AppStateShortcuts s = shortcuts();
        if (!std::strcmp(value, "direct")) s.activation = 0;
        else if (!std::strcmp(value, "selector")) s.activation = 1;
        else return 0;
        app_config_input_hooks()->set_states(&s);
        return 1;
    }
    if (id == "save-button") return set_shortcut(0, value);
    if (id == "load-button") return set_shortcut(1, value);
    // rewind-button is the only id that can get this far, since option_named has already limited
    // the id to the rows of kOptions.
    return set_shortcut(2, value);
}

// The reload has to stay ahead of the save: the other way round it would no longer shape what gets
// written. The second argument is ignored, because these choices are not kept per image.
int video_mod_commit(void *, const char *) {
    s_mod_error[0] = 0;
    app_config_load_keeping_mods(s_mod_settings);
    if (app_config_save(s_mod_settings)) return 1;
    put(s_mod_error, sizeof s_mod_error, "Unable to save widescreen settings.ini");
    return 0;
}

const RecompLauncherCModProvider *app_config_video_mods(const AppModRendererHooks *hooks,
                                                        const char *settings_path) {
    // Each renderer feature needs its complete set of three hooks; a single null among them, or no
    // hooks at all, keeps its package off the list.
    s_mod_video_available = hooks && hooks->hooks[0] && hooks->hooks[1] && hooks->hooks[2];
    s_mod_interp_available = hooks && hooks->hooks[9] && hooks->hooks[10] && hooks->hooks[11];
    s_mod_audio_available = 1;
    s_mod_shortcuts_available = 1;
    // With this at 0 the online package is neither listed nor reachable by its ids.
    s_mod_online_available = 0;
    put(s_mod_settings, sizeof s_mod_settings, settings_path);
    s_mod_error[0] = 0;
    RecompLauncherCModProvider &p = s_builtin;
    // Clears the table first, so a slot not assigned below is empty on a repeated call as well.
    p = RecompLauncherCModProvider{};
    p.package_count = video_mod_count;
    p.features = video_mod_count;
    p.package_get = video_mod_package;
    p.feature_get = video_mod_feature;
    p.option_get = video_mod_option;
    p.choice_get = video_mod_choice;
    p.enable = video_mod_enable;
    p.set_option = video_mod_set;
    p.commit = video_mod_commit;
    p.last_error = video_mod_error;
    p.archive_extension = ".vevivi";
    p.archive_type_text = "Korvane mod package";
    // The wrap comes last, so it receives a table whose callbacks and flags are already set.
    return preloaded_mod_wrap(&s_builtin);
}
