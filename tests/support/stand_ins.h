// Stand-ins for the game library's routines and the one recorder they
// write to. A test program runs the game library as built and keeps some
// routines native (tvxq_game_keeping in tests/CMakeLists.txt); a neighbour
// it stands in for is a row of the routine table the test installs, which
// the native callers reach. Every stand-in notes its call in stand_ins()
// (the address, the registers at entry, the text cursor and, for a text
// routine, the record it was given), then does what the routine's callers
// rely on: the text routines move A1 or the return address behind the
// record, the sound requests drop the word pushed before the call, the fade
// wait lets a frame pass. What a printed record puts on the screen is the
// fixture's: it sets the log's printer. The notes read memory around the
// bus (no access counted); what a stand-in does for its callers goes
// through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "tests/support/guest_call.h"

namespace tvxq_test {

// One call a stand-in saw.
struct StandInCall {
    uint32_t address = 0;
    CpuContext cpu{};
    uint32_t ret = 0;              // the return address the call pushed
    uint16_t frame = 0;            // frame_counter at entry
    uint16_t column = 0, row = 0;  // the text cursor at entry
    uint32_t record = 0;  // a text routine's record or an inline-argument call's block, else 0
    std::string text;     // a text record's bytes after its length word
};

class StandInLog {
public:
    std::vector<StandInCall> calls;
    std::vector<uint16_t> sounds;  // the numbers the sound and music requests got
    // What a printed record does (the cursor, a text grid): called with the
    // routine's address and the record once the call is noted.
    std::function<void(uint32_t via, uint32_t record)> printer;
    // The cycles a library stand-in charges as it returns, by its address
    // (none where unset).
    std::map<uint32_t, uint32_t> cycles;

    // Forgets every call, the sounds, the printer and the cycles.
    void clear();
    // Forgets the calls of the addresses given.
    void forget(std::initializer_list<uint32_t> addresses);
    // Notes a call of address with the machine as it is now.
    StandInCall &note(uint32_t address);
    // Notes a text routine's call with its record, then prints it.
    StandInCall &note_text(uint32_t address, uint32_t record);

    std::vector<StandInCall> at(uint32_t address) const;
    int count(uint32_t address) const;
    // The records (or blocks) the calls of address were given, in order.
    std::vector<uint32_t> records(uint32_t address) const;
    // The texts of the records the calls of address were given, in order.
    std::vector<std::string> texts(uint32_t address) const;
    // Every address noted, in order.
    std::vector<uint32_t> addresses() const;
    // The addresses noted, in order, among those given.
    std::vector<uint32_t> order(std::initializer_list<uint32_t> of) const;
    // The addresses noted, in order, leaving out those given.
    std::vector<uint32_t> addresses_but(std::initializer_list<uint32_t> leaving_out) const;
};
StandInLog &stand_ins();

// The game library's text, sound and wait routines as the tests stand in
// for them.
namespace library_stand_in {
constexpr uint32_t kTextInterpreter = 0x01480E;  // the record at A1; A1 behind it
constexpr uint32_t kInlineText = 0x01CCD4;       // the record behind the call
constexpr uint32_t kSoundRequest = 0x01C128;     // the word pushed before the call
constexpr uint32_t kMusicRequest = 0x01C154;
constexpr uint32_t kFadeWait = 0x01BFB2;  // lets a frame pass

void text_interpreter();
void inline_text();
void sound_request();
void music_request();
void fade_wait();
// Notes its call and returns.
void returns(uint32_t address);
template <uint32_t A>
void noted() {
    returns(A);
}
// The noted<A> stand-ins of the addresses of As, in their order.
template <const auto &As>
std::array<RecompRoutine, std::size(As)> noted_at() {
    return []<size_t... I>(std::index_sequence<I...>) {
        return std::array<RecompRoutine, sizeof...(I)>{&noted<As[I]>...};
    }
    (std::make_index_sequence<std::size(As)>());
}
}  // namespace library_stand_in

// Puts the library stand-ins above in table at their addresses.
void add_library_stand_ins(GuestTable &table);
// Puts a stand-in that notes its call and returns at each address of As.
template <const auto &As>
void add_noted(GuestTable &table) {
    const auto routines = library_stand_in::noted_at<As>();
    for (size_t i = 0; i < routines.size(); ++i) table.add(As[i], routines[i]);
}

}  // namespace tvxq_test
