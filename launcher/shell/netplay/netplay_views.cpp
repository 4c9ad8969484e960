// The netplay pages between the browser and the room: the mode choice,
// sign-in and the Player Name modal, the automatch, match offer and report
// modals and the host lobby modal (the browser and the widgets the pages
// share are in netplay_browser.cpp). Every text that comes from a peer
// (names, lobby names, chat) reaches ImGui only as a text argument, never as
// a format string or a widget label.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/netplay/netplay.h"

using namespace views_detail;

namespace {

// Null counts as empty, because the optional text callbacks used below may hand back null as well
// as "".
bool empty(const char *s) { return !s || !*s; }

// A null text clears the line instead of being copied.
void status(LauncherModel *m, const char *text) {
    copy_str(m->netplay_status, sizeof m->netplay_status, text ? text : "");
}

// Seconds on ImGui's own clock. The two sign-in timers below store this value and use 0.0 to mean
// "not running".
double now() { return ImGui::GetTime(); }

}  // namespace

// ---- Mode, sign-in and name ------------------------------------------------------

bool np_mode_card(const LauncherTheme &theme, const char *id, const char *title,
                  const char *description, float width, bool accent, bool enabled) {
    // The button inside is named "##card" for each card, so the caller's id is what keeps two
    // cards on one page apart.
    ImGui::PushID(id);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // While disabled, the button reports neither clicks nor hover, so a disabled card does not
    // light up under the mouse.
    ImGui::BeginDisabled(!enabled);
    // The click area is laid down first and the card is then painted over the same rectangle. The
    // 150 here and the 150 in the end corner must stay equal, or the visible card and its click
    // area drift apart.
    const bool clicked = ImGui::InvisibleButton("##card", ImVec2(width, 150.0f));
    ImGui::EndDisabled();
    const bool hot = ImGui::IsItemHovered() || ImGui::IsItemFocused();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 end(pos.x + width, pos.y + 150.0f);
    dl->AddRectFilled(pos, end, ImGui::GetColorU32(vec4(hot ? theme.panel_hovered : theme.panel)),
                      10.0f);
    const VktColor &edge = hot ? (accent ? theme.accent : theme.focus_ring) : theme.border;
    dl->AddRect(pos, end, ImGui::GetColorU32(vec4(edge)), 10.0f, 0, hot ? 2.0f : 1.0f);
    // Moves the cursor back into the card for the text, leaving 16 pixels of padding at the left
    // and 14 at the top.
    ImGui::SetCursorScreenPos(ImVec2(pos.x + 16.0f, pos.y + 14.0f));
    ImGui::BeginGroup();
    text_colored(accent ? theme.accent2 : theme.text, title);
    // The wrap position is a window x, not a width. With a 420 wide card the cursor stands at 16
    // from its left edge, so text wraps at 16 + 420 - 32 = 404, which leaves 16 on the right too.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 32.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text_muted));
    ImGui::TextUnformatted(description);
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // Puts the cursor at the bottom edge whatever height the text took. The empty Dummy then
    // registers that spot as an item, so the window's extent and the next line of layout start
    // below the card.
    ImGui::SetCursorScreenPos(ImVec2(pos.x, end.y));
    ImGui::Dummy(ImVec2(width, 0.0f));
    ImGui::PopID();
    return clicked && enabled;
}

namespace {
// When the mode page first saw a saved sign-in being checked, or 0.0 when no check is running.
double s_quiet_signin_since = 0.0;
// When the sign-in page first saw state 1, or the time of the last retry. It is 0.0 when nothing
// is awaited.
double s_signin_waiting_since = 0.0;
}  // namespace

// Draws the LAN and online cards and a line about the account below them. The sign-in state is
// read once after poll and used for the whole frame, so the card, its click and the line below
// agree with each other.
void draw_netplay_mode_page(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCNetplayCallbacks *np = np_table_on(m) ? m->netplay : nullptr;
    draw_netplay_view(m);
    if (np && np->poll) np->poll(np->user);
    text_colored(theme.accent2, "NETPLAY");
    text_wrapped_colored(theme.text_muted,
                         "How do you want to play? You can change this any time by coming back "
                         "here.");
    const float avail = ImGui::GetContentRegionAvail().x;
    // Two cards share the row with a 24 pixel gap. At 800 available each gets (800 - 30) / 2 =
    // 385, and 385 + 24 + 385 = 794 still fits; above 900 the width stays at 420.
    const float w = avail > 900.0f ? 420.0f : (avail - 30.0f) * 0.5f;
    // Sign-in counts as available only if it can also be started, so a table without start_signin
    // gives 0 here.
    const int a =
        np && np->signin_available && np->start_signin ? np->signin_available(np->user) : 0;
    // The pages here read state 1 as sign-in under way, 2 as signed in and 3 as not signed in,
    // perhaps with an error text. 0 also stands for a table without this callback.
    const int s = np && np->signin_state ? np->signin_state(np->user) : 0;
    const int avail_signin = np && np->signin_state ? a : 0;
    const char *desc = "Online play requires Discord sign-in. Sign-in is currently unavailable.";
    const char *ready =
        "Find players on the lobby server. Sign in with Discord so your name is yours across "
        "sessions.";
    bool enabled = true;
    bool checking = false;
    bool checking_late = false;
    if (!np || !np->connect) {
        enabled = false;
        desc = "Online play is not available in this build.";
    } else if (s == 1 && avail_signin) {
        checking = true;
        // Starts the clock on the first frame of the check only; later frames keep the first time.
        if (s_quiet_signin_since == 0.0) s_quiet_signin_since = now();
        // For the first five seconds the online card is held back, since the saved sign-in may
        // still come through. After that it opens even though the check goes on, so a slow check
        // cannot lock the card. A click then still finds state 1 and leads to the sign-in page.
        if (now() - s_quiet_signin_since < 5.0) {
            enabled = false;
            desc = "Checking your saved sign-in\xE2\x80\xA6";
        } else {
            checking_late = true;
            desc = ready;
        }
    } else if (avail_signin) {
        desc = ready;
    }
    // Once the check ends the clock is cleared, so a later check gets its own full five seconds.
    if (!checking) s_quiet_signin_since = 0.0;
    // The first card leaves the cursor below itself, so its starting point is kept to place the
    // second card beside it on the same row.
    const float x = ImGui::GetCursorPosX();
    const float y = ImGui::GetCursorPosY();
    if (np_mode_card(theme, "lan", "LAN / Direct IP",
                     "Play with someone on your network, or connect straight to an address they "
                     "give you. No account, no lobby server.",
                     w, false)) {
        // Mode 1 is LAN / Direct IP and mode 2 is online play. Both ways into the browser clear
        // lists_requested, and the LAN way also wipes a status left from an earlier online
        // attempt.
        m->lists_requested = false;
        m->netplay_mode = 1;
        m->netplay_status[0] = 0;
        launcher_model_set_view(m, kViewNetplayBrowser);
    }
    ImGui::SetCursorPos(ImVec2(x + w + 24.0f, y));
    if (np_mode_card(theme, "online", "Online Netplay", desc, w, true, enabled)) {
        // Only a signed-in player goes straight to the browser. Others go to the sign-in page,
        // which sets the same mode, flag and status itself once the state turns 2.
        if (s == 2) {
            m->lists_requested = false;
            m->netplay_mode = 2;
            status(m, "Connecting to lobby server\xE2\x80\xA6");
            launcher_model_set_view(m, kViewNetplayBrowser);
        } else {
            launcher_model_set_view(m, kViewNetplaySignIn);
        }
    }
    // np needs no test in this chain: s is non-zero only when np and its signin_state exist.
    if (s == 2 && avail_signin) {
        text_colored(theme.text_muted, "Signed in as");
        ImGui::SameLine();
        const char *name = np->account_name ? np->account_name(np->user) : nullptr;
        np_peer_text(&theme.good, name ? name : "");
    } else if (checking) {
        text_colored(theme.text_muted,
                     checking_late
                         ? "Still checking your saved sign-in. Online play requires sign-in."
                         : "Checking your saved sign-in\xE2\x80\xA6");
    } else if (s == 3 && avail_signin) {
        const char *why = np->signin_error ? np->signin_error(np->user) : nullptr;
        std::string text = "Not signed in";
        if (!empty(why)) {
            text += " \xE2\x80\x94 ";
            text += why;
        }
        text_wrapped_colored(theme.warn, text.c_str());
    }
}

// Shows the sign-in prompt, or the wait for the browser, and leaves for the lobby browser on its
// own once the account is signed in. No button press is needed for that, as the state is checked
// again on each frame.
void draw_netplay_signin_page(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCNetplayCallbacks *np = np_table_on(m) ? m->netplay : nullptr;
    if (np) {
        if (np->poll) np->poll(np->user);
        // This comes before any drawing. The return ends the frame's work here, so the prompt is
        // not shown to a player who is already signed in.
        if (np->signin_state && np->signin_state(np->user) == 2) {
            m->netplay_mode = 2;
            m->lists_requested = false;
            status(m, "Connecting to lobby server\xE2\x80\xA6");
            launcher_model_set_view(m, kViewNetplayBrowser);
            return;
        }
    }
    text_colored(theme.accent2, "SIGN IN");
    text_wrapped_colored(theme.text,
                         "Signing in with Discord gives you a name that is yours across sessions "
                         "and devices, on this server and any other that uses it.");
    text_wrapped_colored(theme.text_muted,
                         "Online play on this server needs an account. LAN and Direct IP do not "
                         "\xE2\x80\x94 go back and pick those to play without signing in.");
    const int s = np && np->signin_state ? np->signin_state(np->user) : 0;
    if (s == 1) {
        // Begins timing on the first waiting frame, so the retry hint below appears only after ten
        // seconds of state 1.
        if (s_signin_waiting_since == 0.0) s_signin_waiting_since = now();
        text_colored(theme.accent2, "Waiting for Discord\xE2\x80\xA6");
        text_wrapped_colored(theme.text_muted,
                             "Finish signing in on the page that opened in your browser. This "
                             "screen will move on by itself.");
        if (now() - s_signin_waiting_since > 10.0) {
            text_wrapped_colored(theme.text_muted,
                                 "Still waiting. If the browser never opened, or you closed the "
                                 "page, start again:");
            if (ImGui::Button("Retry Discord Sign In")) {
                // Restarting the clock hides the hint and its button for another ten seconds,
                // which keeps a player from starting sign-in over and over.
                s_signin_waiting_since = now();
                if (np->start_signin) np->start_signin(np->user);
            }
        }
    } else {
        // Any state other than 1 ends the wait, so the next attempt is timed from its own start.
        s_signin_waiting_since = 0.0;
        // The button is drawn even with no callback table; a click then does nothing.
        if (ImGui::Button("Sign in with Discord") && np && np->start_signin)
            np->start_signin(np->user);
        if (s == 3 && np->signin_error) {
            const char *why = np->signin_error(np->user);
            if (!empty(why)) text_wrapped_colored(theme.warn, why);
        }
    }
    if (ImGui::Button("Back")) launcher_model_set_view(m, kViewNetplayMode);
}

// Edits the name other players see. One text field serves two stores: with a signed-in account
// Save sends the name to the account, otherwise it goes into the local settings. A refused name
// keeps the modal open with a message.
void draw_netplay_player_modal(LauncherModel *m, const LauncherTheme &theme) {
    if (!m || !m->name_modal_open) return;
    const RecompLauncherCNetplayCallbacks *np = np_table_on(m) ? m->netplay : nullptr;
    if (!begin_flagged_modal("Player Name", &m->name_modal_open, 0.0f)) return;
    // -1 means accounts play no part here, either because there is no table or because sign-in is
    // not available. Save below takes the account path only for state 2.
    int state = -1;
    if (np && np->signin_state && np->signin_available && np->signin_available(np->user)) {
        state = np->signin_state(np->user);
        if (state == 2) {
            text_colored(theme.text_muted, "Signed in as");
            const char *name = np->account_name ? np->account_name(np->user) : nullptr;
            // An account with no name still gets a line, reading "Signed in".
            np_peer_text(&theme.good, empty(name) ? "Signed in" : name);
            const char *handle = np->account_handle ? np->account_handle(np->user) : nullptr;
            if (!empty(handle)) {
                const std::string at = std::string("@") + handle;
                np_peer_text(&theme.text_muted, at.c_str());
            }
            if (ImGui::Button("Sign out")) {
                if (np->sign_out) np->sign_out(np->user);
                m->name_message[0] = 0;
            }
            ImGui::Separator();
            text_colored(theme.text_muted, "Display name (other players see this)");
        } else if (state == 1) {
            text_colored(theme.accent2, "Waiting for Discord\xE2\x80\xA6");
            text_wrapped_colored(theme.text_muted,
                                 "Finish signing in on the page that opened in your browser, then "
                                 "come back here.");
            ImGui::Separator();
            text_colored(theme.text_muted, "Player name");
        } else {
            text_wrapped_colored(theme.text_muted,
                                 "Sign in with Discord so your name is yours across sessions. "
                                 "Online play requires sign-in; LAN does not.");
            if (ImGui::Button("Sign in with Discord")) {
                // start_signin returns 0 when the attempt has begun. A missing callback is counted
                // as -1, so the player gets a message instead of a dead button.
                const int r = np->start_signin ? np->start_signin(np->user) : -1;
                if (r != 0) {
                    const char *why = np->signin_error ? np->signin_error(np->user) : nullptr;
                    copy_str(m->name_message, sizeof m->name_message,
                             empty(why) ? "Could not start the sign-in." : why);
                } else {
                    m->name_message[0] = 0;
                }
            }
            if (state == 3 && np->signin_error) {
                const char *why = np->signin_error(np->user);
                if (!empty(why)) text_colored(theme.warn, why);
            }
            ImGui::Separator();
            text_colored(theme.text_muted, "Player name");
        }
    } else {
        text_colored(theme.text_muted, "Player name");
    }
    // Enter makes this return true, so it works as a second Save button.
    const bool enter = ImGui::InputText("##player_name", m->name_edit, sizeof m->name_edit,
                                        ImGuiInputTextFlags_EnterReturnsTrue);
    // A refusal stays on screen until the player changes the text, then goes away in the frame of
    // the first edit.
    if (ImGui::IsItemEdited()) m->name_message[0] = 0;
    else if (m->name_message[0]) text_wrapped_colored(theme.warn, m->name_message);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        // Cancel puts the name in use back into the field, so the abandoned text is not there when
        // the modal opens again.
        const char *name = np_effective_name(m);
        copy_str(m->name_edit, sizeof m->name_edit, name);
        m->name_message[0] = 0;
        // With no name to fall back on, the player is taken out to the dashboard and the demand
        // for a name is dropped, so the modal does not hold them in netplay.
        if (!name[0]) {
            m->name_edit[0] = 0;
            m->name_required = false;
            launcher_model_set_view(m, kViewDashboard);
        }
        close_flagged_modal(&m->name_modal_open);
        // Each early return after a successful begin must still call EndPopup, or ImGui's window
        // stack is left unbalanced.
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    const bool save = button_enabled("Save", ImVec2(120.0f, 0.0f), m->name_edit[0] != 0);
    // The field is tested again because Enter can arrive while it is empty and the Save button is
    // disabled.
    if ((save || enter) && m->name_edit[0]) {
        const char *rejected = "That name can't be used. Please pick another one.";
        bool done = false;
        if (np) {
            // A non-zero answer means refused. This test runs before either store is touched, so a
            // refused name changes nothing but the message.
            if (np->name_rejected && np->name_rejected(np->user, m->name_edit)) {
                copy_str(m->name_message, sizeof m->name_message, rejected);
                ImGui::EndPopup();
                return;
            }
            // For a signed-in player the account may refuse the name as well, and the display name
            // is set only after it has accepted. The local NetplayName and the lobby name are left
            // alone on this path.
            if (state == 2) {
                if (np->set_account_name && np->set_account_name(np->user, m->name_edit)) {
                    copy_str(m->name_message, sizeof m->name_message, rejected);
                    ImGui::EndPopup();
                    return;
                }
                if (np->set_display_name) np->set_display_name(np->user, m->name_edit);
                done = true;
            }
        }
        if (!done) {
            // Must be built before NetplayName is overwritten, since it is the old name that tells
            // a default lobby title from a custom one. With the old name "Ann", the title "Ann's
            // Lobby" follows the new name, while "Friday Games" is kept. An empty title also
            // counts as default.
            char old_default[96];
            std::snprintf(old_default, sizeof old_default, "%s's Lobby", m->settings.NetplayName);
            const bool custom =
                m->host_lobby_name[0] && std::strcmp(m->host_lobby_name, old_default) != 0;
            copy_str(m->settings.NetplayName, sizeof m->settings.NetplayName, m->name_edit);
            if (!custom)
                std::snprintf(m->host_lobby_name, sizeof m->host_lobby_name, "%s's Lobby",
                              np_effective_name(m));
            // Passes the stored copy, not the edit field, so the callback gets the same text that
            // the settings now hold, even if the copy was cut to fit.
            if (np && np->set_display_name) np->set_display_name(np->user, m->settings.NetplayName);
        }
        m->name_message[0] = 0;
        close_flagged_modal(&m->name_modal_open);
    }
    ImGui::EndPopup();
}

// ---- Automatch, match offer and report ---------------------------------------------

namespace {

// The key is what the report callback receives; the label is only shown to the player.
struct Reason {
    const char *key;
    const char *label;
};
// The report modal limits its index to 0..6 and loops to 7, so adding or removing an entry means
// changing both numbers there.
constexpr Reason kReasons[] = {
    {"harassment", "Harassment"},
    {"hate_speech", "Hate speech"},
    {"threats", "Threats"},
    {"sexual_content", "Sexual content"},
    {"spam", "Spam"},
    {"cheating_claim", "Cheating claim"},
    {"other", "Something else"},
};

// Follows automatch_state frame by frame: 2 is an offer this player has yet to answer, 3 is the
// wait for the other player. The popup opens on entering either state and closes when the state is
// neither, so the buttons only send an answer and never close it themselves.
void draw_match_offer(LauncherModel *m, const LauncherTheme &theme,
                      const RecompLauncherCNetplayCallbacks *np) {
    const int state = np->automatch_state ? np->automatch_state(np->user) : 0;
    const bool offer = state == 2 || state == 3;
    if (!offer) {
        m->match_offer_open = false;
        // CloseCurrentPopup acts only on the popup being drawn, so the modal is begun once more
        // just to be closed from inside.
        if (ImGui::IsPopupOpen("Match found")) {
            if (ImGui::BeginPopupModal("Match found")) {
                ImGui::CloseCurrentPopup();
                ImGui::EndPopup();
            }
        }
        return;
    }
    // The flag makes OpenPopup run once per offer, not on each frame. It is cleared above when the
    // offer ends, so the next offer opens the popup again.
    if (!m->match_offer_open) {
        m->match_offer_open = true;
        ImGui::OpenPopup("Match found");
    }
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    // The 0.5 pivot centres the popup on the main viewport, and doing so on each frame keeps it
    // centred while its size follows the text.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("Match found", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    MatchOffer o{};
    const bool info = np->match_info && np->match_info(np->user, &o);
    // The callback fills these fixed arrays, so the last byte of each is forced to zero before
    // they are read as strings. A name that fills the whole array loses its last character instead
    // of running on.
    o.name[sizeof o.name - 1] = 0;
    o.handle[sizeof o.handle - 1] = 0;
    o.queue_title[sizeof o.queue_title - 1] = 0;
    o.country[sizeof o.country - 1] = 0;
    if (info) {
        np_draw_country_flag(theme, o.country);
        np_peer_text(nullptr, o.name[0] ? o.name : "Opponent");
        if (o.handle[0]) np_peer_text(&theme.text_muted, (std::string("@") + o.handle).c_str());
        if (o.queue_title[0])
            np_peer_text(&theme.text_muted, (std::string("Queue: ") + o.queue_title).c_str());
        char lat[64];
        // A negative latency stands for "not known".
        if (o.latency_ms < 0) std::snprintf(lat, sizeof lat, "Estimated latency: unknown");
        else std::snprintf(lat, sizeof lat, "Estimated latency: ~%d ms", o.latency_ms);
        text_colored(theme.text_muted, lat);
    } else {
        ImGui::TextUnformatted("An opponent is ready.");
    }
    if (state == 2) {
        if (info) {
            char left[48];
            std::snprintf(left, sizeof left, "Auto-declines in %ds", o.seconds_left);
            // The countdown takes the warning colour in its last five seconds: 6 is still normal,
            // 5 is not.
            text_colored(o.seconds_left > 5 ? theme.text : theme.warn, left);
        }
        // The answer is 1 for accept and 0 for decline.
        if (ImGui::Button("Accept", ImVec2(120.0f, 0.0f)) && np->answer_match)
            np->answer_match(np->user, 1);
        ImGui::SameLine();
        if (ImGui::Button("Decline", ImVec2(120.0f, 0.0f)) && np->answer_match)
            np->answer_match(np->user, 0);
        text_colored(theme.text_muted,
                     "Declining or letting this lapse puts you on a short queue cooldown.");
    } else {
        // The peer's name becomes part of a longer line here, so the whole line goes through
        // np_peer_text.
        const std::string who = info && o.name[0] ? o.name : "the other player";
        np_peer_text(&theme.accent2, ("Waiting for " + who + " to accept...").c_str());
        text_colored(theme.text_muted,
                     "If they decline you go back to the front of the queue, not the back.");
    }
    ImGui::EndPopup();
}

}  // namespace

// Draws the queue picker if it is open and then the match offer. The offer does not depend on the
// picker, so this has to be called on each frame while netplay is on, even with the picker closed.
void draw_netplay_automatch_modal(LauncherModel *m, const LauncherTheme &theme) {
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (begin_flagged_modal("Automatch", &m->automatch_modal_open, 0.0f)) {
        ImGui::PushTextWrapPos(460.0f);
        ImGui::TextUnformatted(
            "Pick a queue. The server owns these settings for the whole match -- both players "
            "agreed to them by queueing here, so neither side can change them once a pair is "
            "found.");
        ImGui::PopTextWrapPos();
        const int n = np->automatch_queue_count ? np->automatch_queue_count(np->user) : 0;
        bool chosen = false;
        // Stops at the first click, so one frame can join one queue at most.
        for (int i = 0; i < n && np->automatch_queue_get && !chosen; ++i) {
            AutomatchQueue q{};
            // An index the callback cannot fill is skipped, and the rest of the list is still
            // shown.
            if (!np->automatch_queue_get(np->user, i, &q)) continue;
            q.id[sizeof q.id - 1] = 0;
            q.title[sizeof q.title - 1] = 0;
            q.description[sizeof q.description - 1] = 0;
            q.release[sizeof q.release - 1] = 0;
            // Two queues may carry the same title, so the index keeps their buttons apart.
            ImGui::PushID(i);
            // A queue without a title is shown by its id. The id is also what joins the queue,
            // whatever the button reads.
            std::string label = q.title[0] ? q.title : q.id;
            label += "##queue";
            if (ImGui::Button(label.c_str())) {
                np_automatch_queue(m, q.id);
                chosen = true;
            }
            if (q.description[0]) text_colored(theme.text_muted, q.description);
            if (q.release[0])
                text_colored(theme.text_muted, (std::string("Release ") + q.release).c_str());
            ImGui::PopID();
        }
        if (n == 0) text_colored(theme.warn, "This server has no automatch queues.");
        // A chosen queue closes the picker in the same way as Cancel. The Cancel button is not
        // drawn in that one frame because chosen is tested first.
        if (chosen || ImGui::Button("Cancel", ImVec2(120.0f, 0.0f)))
            close_flagged_modal(&m->automatch_modal_open);
        ImGui::EndPopup();
    }
    // Kept outside the picker's block, because an offer usually arrives after the picker has been
    // closed.
    draw_match_offer(m, theme, np);
}

// Sends one chat message's id with a reason and an optional note. If sending fails, the modal
// stays open with the reason and note kept, so the player can press Send Report again.
void draw_netplay_report_modal(LauncherModel *m, const LauncherTheme &theme) {
    if (!m || !m->report_modal_open) return;
    if (!begin_flagged_modal("Report Message", &m->report_modal_open, 0.0f)) return;
    text_colored(theme.text_muted, "Reporting a message from");
    ImGui::SameLine();
    np_peer_text(nullptr, m->report_name);
    // The value is used as an index into kReasons just below, so anything out of range falls back
    // to the first reason.
    if (m->report_reason < 0 || m->report_reason > 6) m->report_reason = 0;
    text_colored(theme.text_muted, "Reason");
    if (ImGui::BeginCombo("##report_reason", kReasons[m->report_reason].label)) {
        for (int i = 0; i < 7; ++i)
            if (ImGui::Selectable(kReasons[i].label, i == m->report_reason)) m->report_reason = i;
        ImGui::EndCombo();
    }
    text_colored(theme.text_muted, "Anything to add (optional)");
    ImGui::InputTextWithHint("##report_note", "What happened, in a sentence", m->report_note,
                             sizeof m->report_note);
    ImGui::PushTextWrapPos(460.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text_muted));
    ImGui::TextUnformatted(
        "The server already has the message and records its own copy, along with a little of "
        "the conversation around it. Nothing is sent from here except the reason and your note.");
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    if (m->report_error[0]) text_colored(theme.warn, m->report_error);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        close_flagged_modal(&m->report_modal_open);
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // np is read only after np_table_on has passed, and a report without a message id cannot be
    // sent.
    const bool can = np_table_on(m) && np->report_player && m->report_message_id[0];
    if (button_enabled("Send Report", ImVec2(140.0f, 0.0f), can)) {
        // The callback takes a list of ids and a count; this modal always sends one.
        const char *ids[1] = {m->report_message_id};
        // Any non-zero result counts as not sent.
        if (np->report_player(np->user, ids, 1, kReasons[m->report_reason].key, m->report_note) !=
            0) {
            copy_str(m->report_error, sizeof m->report_error,
                     "Could not send the report. Are you still connected?");
        } else {
            close_flagged_modal(&m->report_modal_open);
            status(m, "Report sent to the moderation queue.");
        }
    }
    ImGui::EndPopup();
}

// ---- Host lobby modal ---------------------------------------------------------------

namespace {
// The last reason a lobby could not be created, written by create_lobby and shown at the foot of
// the host modal. It is cleared on success, on Cancel and whenever the modal is not drawn, so an
// old error does not greet the next opening.
char s_host_create_status[160] = "";

// format is used as a real printf format and must hold exactly one %s, for the port. Pass only
// literals such as the two in create_lobby, never text typed by a player or sent by a peer.
void create_status(const char *format, const char *port) {
    std::snprintf(s_host_create_status, sizeof s_host_create_status, format, port);
}

// Checks the lobby name and disc, settles on a port, hands over the sync options and then hosts.
// It relies on the button's test in the host modal for a non-null callback table. Each failure
// returns with the modal still open; only success clears host_modal_open.
void create_lobby(LauncherModel *m) {
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // This refusal goes to host_message, which is shown under the name field, not to the status at
    // the foot. An empty name is not checked, since a stock name replaces it later.
    if (np->name_rejected && m->host_lobby_name[0] &&
        np->name_rejected(np->user, m->host_lobby_name)) {
        copy_str(m->host_message, sizeof m->host_message,
                 "That lobby name can't be used. Please rename the lobby.");
        return;
    }
    if (!launcher_model_netplay_disc_ready(m)) {
        char problem[256];
        launcher_model_netplay_disc_problem(m, problem);
        copy_str(s_host_create_status, sizeof s_host_create_status,
                 problem[0] ? problem : "Disc TOC not valid for netplay.");
        return;
    }
    if (!np->host_lobby) return;
    const bool lan = m->host_lan_only;
    // For an online lobby the server connection is started before the room is made. A LAN lobby
    // skips the server.
    if (!lan) np_connect_and_list(m);
    char address[96];
    std::snprintf(address, sizeof address, "%s:%s", m->host_ip[0] ? m->host_ip : "127.0.0.1",
                  m->host_port[0] ? m->host_port : "7777");
    const char *colon = std::strrchr(address, ':');
    const int port = colon && np_valid_port(colon + 1) ? std::atoi(colon + 1) : 7777;
    const char *in_use = "Port %s is already in use. Choose a different port for this LAN lobby.";
    const char *no_free = "No free UDP port near %s. Try again.";
    // A LAN lobby uses exactly the port the player chose or fails with a message. The port is
    // never moved without telling them.
    if (lan) {
        if (!np_udp_port_free(port)) {
            create_status(in_use, m->host_port);
            return;
        }
    } else {
        int free_port = 0;
        // An online lobby tries the chosen port and up to 31 above it: 7777 covers 7777 to 7808.
        // Near the top the range is cut, so 65530 tries only six ports, up to 65535.
        for (int p = port; p <= std::min(port + 31, 65535); ++p) {
            if (np_udp_port_free(p)) {
                free_port = p;
                break;
            }
        }
        if (!free_port) {
            create_status(no_free, m->host_port);
            return;
        }
        if (free_port != port) {
            std::string host(address, colon ? static_cast<size_t>(colon - address) : 0);
            if (host.size() > 63) host.resize(63);
            if (host.empty()) host = "0.0.0.0";
            char moved[128];
            std::snprintf(moved, sizeof moved, "%s:%d", host.c_str(), free_port);
            // 95 characters plus the terminator is all that address can hold, so a longer result
            // is refused instead of being cut in the middle of the port.
            if (std::strlen(moved) > 95) {
                create_status(no_free, m->host_port);
                return;
            }
            copy_str(address, sizeof address, moved);
        }
    }
    const char *name = m->host_lobby_name[0] ? m->host_lobby_name : "Netplay Lobby";
    // The limit depends on whether the room is LAN only. It has to be at least 2, because
    // std::clamp needs its upper bound not to be below its lower one.
    const int limit = launcher_model_netplay_room_max_players(m, lan ? 1 : 0);
    m->host_max_players = std::clamp(m->host_max_players, 2, limit);
    // These options go in before host_lobby so that they are already set when the room is made.
    // Each is skipped if the table lacks it.
    if (np->set_rollback_enabled) np->set_rollback_enabled(np->user, m->rollback ? 1 : 0);
    if (np->set_input_prediction) np->set_input_prediction(np->user, m->input_prediction);
    if (np->set_input_delay) np->set_input_delay(np->user, m->input_delay);
    const int r = np->host_lobby(np->user, name, address, m->host_password, &m->settings,
                                 lan ? 1 : 0, m->host_max_players);
    // -4 is reported as a port problem in the same words as the checks above, since a port can be
    // taken between the check and the hosting.
    if (r == -4) {
        create_status(lan ? in_use : no_free, m->host_port);
        return;
    }
    if (r != 0) {
        copy_str(s_host_create_status, sizeof s_host_create_status, "Could not create lobby.");
        return;
    }
    // The port is read back from the address because the search may have moved it. The field then
    // shows the port really used, and this has to come before the save below for that port to be
    // the one in the model.
    const char *last = std::strrchr(address, ':');
    copy_str(m->host_port, sizeof m->host_port, last ? last + 1 : "");
    copy_str(m->lan_lobby_address, sizeof m->lan_lobby_address, address);
    copy_str(m->preferred_ip, sizeof m->preferred_ip, m->host_ip);
    np_save_network_settings(m);
    m->room_max_players = m->host_max_players;
    s_host_create_status[0] = 0;
    // A lobby meant for online play is still marked as LAN if there is no server connection at
    // this point.
    m->lan_lobby = lan || !np->is_connected || !np->is_connected(np->user);
    // Only the flag is cleared here; the host modal sees it later in the same frame and closes the
    // popup.
    m->host_modal_open = false;
}

}  // namespace

// Collects the settings for a new lobby and hands them to create_lobby. Most fields write straight
// into the model, so Cancel closes the modal without undoing what was typed.
void draw_netplay_host_modal(LauncherModel *m, const LauncherTheme &theme) {
    if (!m || !m->host_modal_open) {
        s_host_create_status[0] = 0;
        return;
    }
    const RecompLauncherCNetplayCallbacks *np = np_table_on(m) ? m->netplay : nullptr;
    if (!begin_flagged_modal("Host Lobby", &m->host_modal_open, 0.0f)) {
        s_host_create_status[0] = 0;
        return;
    }
    text_colored(theme.text_muted, "Lobby name");
    ImGui::InputText("##host_lobby_name", m->host_lobby_name, sizeof m->host_lobby_name);
    if (ImGui::IsItemEdited()) m->host_message[0] = 0;
    else if (m->host_message[0]) text_wrapped_colored(theme.warn, m->host_message);
    const bool type_shown = np && np->link_kind_available && np->link_kind_available(np->user);
    // Read before the combo is drawn, so a newly chosen type sets the player count from the next
    // frame on.
    const int kind = type_shown && np->lobby_kind ? np->lobby_kind(np->user) : 0;
    if (type_shown) {
        text_colored(theme.text_muted, "Lobby Type");
        static const char *const kKinds[] = {"Standard \xE2\x80\x94 1 console, 2 players",
                                             "RUD-Ivav \xE2\x80\x94 2 consoles, 4 players"};
        // Any kind other than 1 shows the first entry, which keeps the index inside the two-entry
        // table.
        if (ImGui::BeginCombo("##host_lobby_kind", kKinds[kind == 1 ? 1 : 0])) {
            for (int k = 0; k < 2; ++k)
                if (ImGui::Selectable(kKinds[k], k == kind) && np->set_lobby_kind)
                    np->set_lobby_kind(np->user, k);
            ImGui::EndCombo();
        }
        if (kind == 1) {
            ImGui::SameLine();
            text_colored(theme.text_muted, "P1/P2 on console A, P3/P4 on console B");
        }
        // Set on each frame while the type is shown, so the type decides the count and the Max
        // Players combo below is locked.
        m->host_max_players = kind == 1 ? 4 : 2;
    }
    // Despite its name this is the limit for the current choice: with LAN only switched off, both
    // calls pass 0 and the two limits are equal.
    const int lan_limit = launcher_model_netplay_room_max_players(m, m->host_lan_only ? 1 : 0);
    const int online_limit = launcher_model_netplay_room_max_players(m, 0);
    m->host_max_players = std::clamp(m->host_max_players, 2, lan_limit);
    text_colored(theme.text_muted, "Max Players");
    // A limit under 3 leaves 2 as the only choice, so the combo is greyed out then as well.
    const bool combo_off = type_shown || lan_limit < 3;
    ImGui::BeginDisabled(combo_off);
    char preview[16];
    std::snprintf(preview, sizeof preview, "%d", m->host_max_players);
    ImGui::SetNextItemWidth(90.0f);
    if (ImGui::BeginCombo("##host_max_players", preview)) {
        for (int j = 2; j <= lan_limit; ++j) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", j);
            if (ImGui::Selectable(text, j == m->host_max_players)) {
                m->host_max_players = j;
                if (np && np->rollback_for_players) {
                    // A new player count may bring its own rollback setting: 0 turns it off, a
                    // positive value turns it on, and a negative one leaves the player's choice as
                    // it is.
                    const int r = np->rollback_for_players(np->user, j);
                    if (r >= 0) m->rollback = r != 0;
                }
            }
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (m->host_lan_only && !type_shown && lan_limit < online_limit) {
        char note[128];
        std::snprintf(note, sizeof note,
                      "(LAN / Direct IP rooms are %d-player) Host online for up to %d players.",
                      lan_limit, online_limit);
        text_colored(theme.text_muted, note);
    } else if (combo_off) {
        text_colored(theme.text_muted, kind == 1    ? "(set by lobby type)"
                                       : type_shown ? "(one console seats 2)"
                                                    : "(this game is 2-player)");
    } else {
        // Ends the line that SameLine above kept open, since there is no note to put beside the
        // combo.
        ImGui::NewLine();
    }
    if (np && np->spectators_allowed && np->set_spectators_allowed && !m->host_lan_only) {
        // The callbacks hold the real value; this local copy is refreshed on each frame and
        // written back only on a click.
        bool on = np->spectators_allowed(np->user) != 0;
        if (ImGui::Checkbox("Allow Spectators", &on)) np->set_spectators_allowed(np->user, on);
        ImGui::SameLine();
        text_colored(theme.text_muted, "up to 4, on top of the players");
    }
    if (ImGui::BeginTable("##host_lan_conn", 2)) {
        ImGui::TableSetupColumn("ip", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("port", ImGuiTableColumnFlags_WidthFixed, 110.0f);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        text_colored(theme.text_muted, "Advertised IP Address");
        ImGui::TableNextColumn();
        text_colored(theme.text_muted, "Port");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::SetNextItemWidth(-1.0f);
        // With one address or none there is nothing to choose, so the field only displays what
        // host_ip holds.
        if (m->host_ip_count < 2) {
            ImGui::InputText("##host_ip", m->host_ip, sizeof m->host_ip,
                             ImGuiInputTextFlags_ReadOnly);
        } else {
            auto entry = [](const HostAddress &a) {
                return a.label[0] ? std::string(a.label) + " (" + a.address + ")"
                                  : std::string(a.address);
            };
            // If host_ip matches no entry, the combo shows the first one, but host_ip itself
            // changes only when the player picks.
            int cur = 0;
            for (int k = 0; k < m->host_ip_count; ++k)
                if (std::strcmp(m->host_ips[k].address, m->host_ip) == 0) cur = k;
            if (ImGui::BeginCombo("##host_ip", entry(m->host_ips[cur]).c_str())) {
                for (int k = 0; k < m->host_ip_count; ++k) {
                    ImGui::PushID(k);
                    if (ImGui::Selectable(entry(m->host_ips[k]).c_str(), k == cur)) {
                        copy_str(m->host_ip, sizeof m->host_ip, m->host_ips[k].address);
                        // A picked address is also remembered as the preferred one and saved at
                        // once, whether or not a lobby is then created.
                        copy_str(m->preferred_ip, sizeof m->preferred_ip, m->host_ips[k].address);
                        np_save_network_settings(m);
                    }
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
        }
        ImGui::TableNextColumn();
        ImGui::SetNextItemWidth(-1.0f);
        // The decimal filter also lets through signs and dots, so np_valid_port below still has to
        // judge the text.
        ImGui::InputText("##host_port", m->host_port, sizeof m->host_port,
                         ImGuiInputTextFlags_CharsDecimal);
        // Saves once, when the player leaves the field after a change, not on each key press.
        if (ImGui::IsItemDeactivatedAfterEdit()) np_save_network_settings(m);
        ImGui::EndTable();
    }
    text_colored(theme.text_muted, "Password (optional)");
    ImGui::InputText("##host_password", m->host_password, sizeof m->host_password,
                     ImGuiInputTextFlags_Password);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        s_host_create_status[0] = 0;
        close_flagged_modal(&m->host_modal_open);
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    const bool disc_ready = launcher_model_netplay_disc_ready(m);
    // "Unavailable" and "Detecting..." are texts that host_ip can hold in place of an address, so
    // neither may be hosted on.
    const bool can = np_valid_port(m->host_port) && m->host_ip[0] &&
                     std::strcmp(m->host_ip, "Unavailable") != 0 &&
                     std::strcmp(m->host_ip, "Detecting...") != 0 && np && disc_ready;
    if (button_enabled("Create Lobby", ImVec2(140.0f, 0.0f), can)) create_lobby(m);
    // This asks about the button just drawn, so no other widget may come between. A disabled item
    // reports no hover without the flag, and the tooltip is needed exactly when the disc keeps the
    // button disabled.
    if (!disc_ready && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        char problem[256];
        launcher_model_netplay_disc_problem(m, problem);
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(24.0f * ImGui::GetFontSize());
        ImGui::TextUnformatted(problem[0] ? problem : "Mount the supported .cue dump for netplay.");
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    if (s_host_create_status[0]) text_wrapped_colored(theme.warn, s_host_create_status);
    // create_lobby clears the flag on success, and the popup can only be closed from inside, so
    // this must stay before EndPopup.
    if (!m->host_modal_open) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}
