#include "runtime_fixture.h"

#include <cstring>

#include "runtime/bus/z80_state.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/state/runtime_state.h"

namespace rt_test {

namespace {
std::vector<RecordedEvent> s_events;
void push_event(uint32_t time, uint8_t port, uint8_t value) {
    s_events.push_back({time, port, value});
}
}  // namespace

std::vector<RecordedEvent> &audio_events() { return s_events; }

void record_audio_events() {
    s_events.clear();
    g_machine_links.audio_event_push = push_event;
}

void reset_runtime() {
    if (s_current && s_current != s_main_fiber) ADD_FAILURE() << "reset from inside the game fiber";
    machine_links_reset_defaults();
    s_events.clear();
    // The cartridge image is the tests' own input; the runtime's reset leaves it.
    std::memset(g_rom, 0, kRomBufferSize);
    runtime_reset_all();
}

}  // namespace rt_test
