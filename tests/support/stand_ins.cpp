#include "tests/support/stand_ins.h"
#include "game/ram_map.h"

#include <algorithm>

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"

namespace tvxq_test {

namespace {

// The callee drops the word pushed before the call.
uint16_t drop_pushed_word() {
    // At entry the return address is at A7 and the word at A7 + 4. The word is read first because
    // moving the return address up two bytes overwrites it: with A7 at $FFFE00, the address moves
    // to $FFFE02 and A7 follows.
    const uint16_t word = m68k_read16(g_cpu.A[7] + 4);
    m68k_write32(g_cpu.A[7] + 2, m68k_read32(g_cpu.A[7]));
    recomp_sp_add(2);
    return word;
}

// Returns from the library stand-in at address, charging its cycles.
void finish(uint32_t address) {
    const auto c = stand_ins().cycles.find(address);
    if (c != stand_ins().cycles.end()) recomp_step(c->second);
    recomp_rts();
}

}  // namespace

// The printer and cycles go too, so a test sets them after this.
void StandInLog::clear() {
    calls.clear();
    sounds.clear();
    printer = nullptr;
    cycles.clear();
}

// The sounds stay, so they may then outnumber the sound and music calls left.
void StandInLog::forget(std::initializer_list<uint32_t> addresses) {
    std::erase_if(calls, [&](const StandInCall &c) {
        return std::find(addresses.begin(), addresses.end(), c.address) != addresses.end();
    });
}

// The reference holds only until the next call is noted, which may move the vector's storage.
StandInCall &StandInLog::note(uint32_t address) {
    StandInCall c;
    c.address = address;
    c.cpu = g_cpu;
    c.ret = glue_peek32(g_cpu.A[7]);
    c.frame = glue_peek16(ram::kFrameCounter);
    c.column = glue_peek16(ram::kCursorColumn);
    c.row = glue_peek16(ram::kCursorRow);
    calls.push_back(c);
    return calls.back();
}

StandInCall &StandInLog::note_text(uint32_t address, uint32_t record) {
    StandInCall &c = note(address);
    c.record = record & 0xFFFFFF;
    const uint16_t length = glue_peek16(record);
    // The bytes are kept raw, command bytes and closing zeros included; a length of 2 or less
    // gives an empty text.
    for (uint32_t i = 2; i < length; ++i)
        c.text.push_back(static_cast<char>(glue_peek8(record + i)));
    if (printer) printer(address, record);
    return calls.back();
}

std::vector<StandInCall> StandInLog::at(uint32_t address) const {
    std::vector<StandInCall> out;
    for (const StandInCall &c : calls)
        if (c.address == address) out.push_back(c);
    return out;
}

int StandInLog::count(uint32_t address) const {
    int n = 0;
    for (const StandInCall &c : calls) n += c.address == address;
    return n;
}

std::vector<uint32_t> StandInLog::records(uint32_t address) const {
    std::vector<uint32_t> out;
    for (const StandInCall &c : calls)
        if (c.address == address) out.push_back(c.record);
    return out;
}

std::vector<std::string> StandInLog::texts(uint32_t address) const {
    std::vector<std::string> out;
    for (const StandInCall &c : calls)
        if (c.address == address) out.push_back(c.text);
    return out;
}

std::vector<uint32_t> StandInLog::addresses() const {
    std::vector<uint32_t> out;
    for (const StandInCall &c : calls) out.push_back(c.address);
    return out;
}

// An address listed twice in the argument appears twice for each of its calls.
std::vector<uint32_t> StandInLog::order(std::initializer_list<uint32_t> of) const {
    std::vector<uint32_t> out;
    for (const StandInCall &c : calls)
        for (uint32_t a : of)
            if (c.address == a) out.push_back(a);
    return out;
}

std::vector<uint32_t> StandInLog::addresses_but(std::initializer_list<uint32_t> leaving_out) const {
    std::vector<uint32_t> out;
    for (const StandInCall &c : calls)
        if (std::find(leaving_out.begin(), leaving_out.end(), c.address) == leaving_out.end())
            out.push_back(c.address);
    return out;
}

// One log serves the whole program, so calls carry over between tests until clear().
StandInLog &stand_ins() {
    static StandInLog log;
    return log;
}

namespace library_stand_in {

void text_interpreter() {
    const uint32_t record = g_cpu.A[1];
    stand_ins().note_text(kTextInterpreter, record);
    // Set after the printer has run, so A1 ends behind the record whatever the printer did to it.
    g_cpu.A[1] = record + m68k_read16(record);
    finish(kTextInterpreter);
}

void inline_text() {
    const uint32_t record = m68k_read32(g_cpu.A[7]);
    stand_ins().note_text(kInlineText, record);
    // The return address points at the record itself; a record of 6 bytes at $3000 makes the call
    // return to $3006. The noted ret keeps $3000.
    m68k_write32(g_cpu.A[7], record + m68k_read16(record));
    finish(kInlineText);
}

void sound_request() {
    stand_ins().note(kSoundRequest);
    stand_ins().sounds.push_back(drop_pushed_word());
    finish(kSoundRequest);
}

void music_request() {
    stand_ins().note(kMusicRequest);
    // Music numbers join the same list as sound numbers, in the order requested.
    stand_ins().sounds.push_back(drop_pushed_word());
    finish(kMusicRequest);
}

void fade_wait() {
    stand_ins().note(kFadeWait);
    // The noted frame is the count before this step; 65535 wraps to 0.
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
    finish(kFadeWait);
}

void returns(uint32_t address) {
    stand_ins().note(address);
    finish(address);
}

}  // namespace library_stand_in

void add_library_stand_ins(GuestTable &table) {
    using namespace library_stand_in;
    table.add(kTextInterpreter, text_interpreter)
        .add(kInlineText, inline_text)
        .add(kSoundRequest, sound_request)
        .add(kMusicRequest, music_request)
        .add(kFadeWait, fade_wait);
}

}  // namespace tvxq_test
