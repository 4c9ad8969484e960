#!/usr/bin/env python3
"""Writes the sixteen Z80 code pages genesis_z80_page00 ... genesis_z80_page15.

Pages 00 ($0000-$03FF) and 08 ($2000-$23FF, the RAM mirror) are made from
the sound driver (tools/cart/z80_sound_driver.py): every address is decoded as if
execution began there, and its variant list is
  1. the no-operation variant (byte $00 at the address), always first;
  2. where the image byte is not $00 and the decoded instruction has a
     translation: the folded variant (every byte of the instruction in the
     guard, operands, targets and effective addresses as constants), then,
     for an instruction with operand bytes, the generic variant (only the
     opcode bytes in the guard, operands read when it runs).
Anything else goes to the interpreter through sms_dispatch_miss. Each of the
two pages also has a run function, genesis_z80_run00 and genesis_z80_run08,
that executes the same variants one instruction after another for the span
runner while they match and the span lasts; where the image has a stretch of
instructions one after another, the run tests the stretch's bytes and the
span's budget once and runs it without a check between its instructions
(again after a write that could land on its bytes). Page 08 is
page 00 again with every value derived from the program counter (fall-through
address, relative targets, pushed return addresses) raised by $2000.

The fourteen other pages are instances of one template: a native NOP where
the byte at PC is $00, the interpreter for anything else.

usage: gen_z80_pages.py OUTDIR          writes z80_page00.cpp ... z80_page15.cpp
       gen_z80_pages.py --image OUT.cpp writes the driver bytes as a C++ array
       gen_z80_pages.py --census        prints the variant counts of page 00
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'cart'))
import z80_sound_driver  # noqa: E402
from gen_output import write_if_changed  # noqa: E402

PAGE_SIZE = 0x400
R8 = ['b', 'c', 'd', 'e', 'h', 'l', None, 'a']  # None: (HL)
R8_NAME = ['B', 'C', 'D', 'E', 'H', 'L', '(HL)', 'A']
RR = ['bc', 'de', 'hl', 'sp']
COND = [('NZ', '!(g_z80.f & 0x40)'), ('Z', '(g_z80.f & 0x40)'),
        ('NC', '!(g_z80.f & 0x01)'), ('C', '(g_z80.f & 0x01)'),
        ('PO', '!(g_z80.f & 0x04)'), ('PE', '(g_z80.f & 0x04)'),
        ('P', '!(g_z80.f & 0x80)'), ('M', '(g_z80.f & 0x80)')]


def h16(v):
    return '0x%04X' % (v & 0xFFFF)


def h8(v):
    return '0x%02X' % (v & 0xFF)


def pair_get(rr):
    if rr == 'sp':
        return 'g_z80.sp'
    return 'z80p::%s()' % rr


def pair_set(rr, value):
    if rr == 'sp':
        return 'g_z80.sp = uint16_t(%s);' % value
    return 'z80p::set_%s(uint16_t(%s));' % (rr, value)


class Insn:
    """One decoded instruction.

    length: bytes; opcodes: offsets of the opcode bytes (the generic guard);
    operands: {'n'|'nn'|'d'|'e': offset}; cycles: base count (not-taken for
    conditional forms); r: R step; text: assembler form; body(ops, at): C++
    statements after the common step, ops mapping operand kind to an
    expression, at the address of the instruction (with the page's offset)."""

    def __init__(self, text, length, cycles, body, opcodes=(0,), operands=None, r=1,
                 memptr=None):
        self.text = text
        self.length = length
        self.cycles = cycles
        self.body = body
        self.opcodes = opcodes
        self.operands = operands or {}
        self.r = r
        self.memptr = memptr  # generic variant only: expression of MEMPTR


def alu(op, src):
    """ALU op 0-7 of A with the expression src."""
    if op == 0:
        return ['g_z80.a = z80p::add8(g_z80.a, %s, 0);' % src]
    if op == 1:
        return ['g_z80.a = z80p::add8(g_z80.a, %s, g_z80.f & 0x01);' % src]
    if op == 2:
        return ['g_z80.a = z80p::add8(g_z80.a, uint8_t(%s ^ 0xFF), 1);' % src,
                'g_z80.f = uint8_t((g_z80.f ^ 0x11) | 0x02);']
    if op == 3:
        return ['g_z80.a = z80p::add8(g_z80.a, uint8_t(%s ^ 0xFF), uint8_t(1 - (g_z80.f & 0x01)));'
                % src, 'g_z80.f = uint8_t((g_z80.f ^ 0x11) | 0x02);']
    if op == 4:
        return ['g_z80.a = z80p::and8(g_z80.a, %s);' % src]
    if op == 5:
        return ['g_z80.a = uint8_t(g_z80.a ^ %s);' % src, 'g_z80.f = z80p::szp(g_z80.a);']
    if op == 6:
        return ['g_z80.a = uint8_t(g_z80.a | %s);' % src, 'g_z80.f = z80p::szp(g_z80.a);']
    return ['z80p::cp8(g_z80.a, %s);' % src]


ALU_NAME = ['ADD A,', 'ADC A,', 'SUB ', 'SBC A,', 'AND ', 'XOR ', 'OR ', 'CP ']
ROT_NAME = ['RLC', 'RRC', 'RL', 'RR', 'SLA', 'SRA', 'SLL', 'SRL']


def rotate(op, v):
    """Statements computing 'res' and 'out' (carry) of CB rotate op on v."""
    return {
        0: ['const uint8_t out = uint8_t(%s >> 7);' % v,
            'const uint8_t res = uint8_t(%s << 1 | out);' % v],
        1: ['const uint8_t out = uint8_t(%s & 1);' % v,
            'const uint8_t res = uint8_t(%s >> 1 | out << 7);' % v],
        2: ['const uint8_t out = uint8_t(%s >> 7);' % v,
            'const uint8_t res = uint8_t(%s << 1 | (g_z80.f & 0x01));' % v],
        3: ['const uint8_t out = uint8_t(%s & 1);' % v,
            'const uint8_t res = uint8_t(%s >> 1 | (g_z80.f & 0x01) << 7);' % v],
        4: ['const uint8_t out = uint8_t(%s >> 7);' % v,
            'const uint8_t res = uint8_t(%s << 1);' % v],
        5: ['const uint8_t out = uint8_t(%s & 1);' % v,
            'const uint8_t res = uint8_t((%s >> 1) | (%s & 0x80));' % (v, v)],
        6: ['const uint8_t out = uint8_t(%s >> 7);' % v,
            'const uint8_t res = uint8_t(%s << 1 | 1);' % v],
        7: ['const uint8_t out = uint8_t(%s & 1);' % v,
            'const uint8_t res = uint8_t(%s >> 1);' % v],
    }[op]


def push_return(ret, target):
    return ['g_z80.sp = uint16_t(g_z80.sp - 2);',
            'sms_write8(g_z80.sp, %s);' % h8(ret),
            'sms_write8(uint16_t(g_z80.sp + 1), %s);' % h8(ret >> 8),
            'g_z80.pc = %s;' % target]


def decode_unprefixed(mem, at):
    op = mem(at)
    x, y, z = op >> 6, op >> 3 & 7, op & 7
    p, q = y >> 1, y & 1
    if op == 0x00:
        return Insn('NOP', 1, 4, lambda o, a: [])
    if op in (0x08, 0x76, 0xD9, 0xFB, 0xD3, 0xDB):
        return None  # EX AF,AF'; HALT; EXX; EI; OUT; IN: left to the interpreter
    if x == 1:
        d, s = R8[y], R8[z]
        if d is None:
            return Insn('LD (HL),%s' % R8_NAME[z], 1, 7,
                        lambda o, a, s=s: ['sms_write8(z80p::hl(), g_z80.%s);' % s])
        if s is None:
            return Insn('LD %s,(HL)' % R8_NAME[y], 1, 7,
                        lambda o, a, d=d: ['g_z80.%s = sms_read8(z80p::hl());' % d])
        return Insn('LD %s,%s' % (R8_NAME[y], R8_NAME[z]), 1, 4,
                    lambda o, a, d=d, s=s: [] if d == s else ['g_z80.%s = g_z80.%s;' % (d, s)])
    if x == 2:
        s = R8[z]
        src = 'sms_read8(z80p::hl())' if s is None else 'g_z80.%s' % s
        if s is None:
            return Insn(ALU_NAME[y] + '(HL)', 1, 7,
                        lambda o, a, y=y: ['const uint8_t v = sms_read8(z80p::hl());'] + alu(y, 'v'))
        return Insn(ALU_NAME[y] + R8_NAME[z], 1, 4, lambda o, a, y=y, src=src: alu(y, src))
    if x == 0:
        if z == 0:
            if y == 2:
                return Insn('DJNZ', 2, 8, lambda o, a: [
                    'g_z80.b = uint8_t(g_z80.b - 1);',
                    'if (g_z80.b) {', '    g_z80.cycles += 5;',
                    '    g_z80.pc = %s;' % o['e_target'], '}'], operands={'e': 1})
            if y == 3:
                return Insn('JR', 2, 12, lambda o, a: ['g_z80.pc = %s;' % o['e_target']],
                            operands={'e': 1})
            if y >= 4:
                name, cond = COND[y - 4]
                return Insn('JR %s' % name, 2, 7, lambda o, a, cond=cond: [
                    'if (%s) {' % cond, '    g_z80.cycles += 5;',
                    '    g_z80.pc = %s;' % o['e_target'], '}'], operands={'e': 1})
            return None
        if z == 1:
            rr = RR[p]
            if q == 0:
                return Insn('LD %s,nn' % rr.upper(), 3, 10,
                            lambda o, a, rr=rr: [pair_set(rr, o['nn'])], operands={'nn': 1})
            return Insn('ADD HL,%s' % rr.upper(), 1, 11, lambda o, a, rr=rr: [
                'z80p::set_hl(z80p::add16(z80p::hl(), %s));' % pair_get(rr)])
        if z == 2:
            if op == 0x02:
                return Insn('LD (BC),A', 1, 7, lambda o, a: ['sms_write8(z80p::bc(), g_z80.a);'])
            if op == 0x12:
                return Insn('LD (DE),A', 1, 7, lambda o, a: ['sms_write8(z80p::de(), g_z80.a);'])
            if op == 0x0A:
                return Insn('LD A,(BC)', 1, 7, lambda o, a: ['g_z80.a = sms_read8(z80p::bc());'])
            if op == 0x1A:
                return Insn('LD A,(DE)', 1, 7, lambda o, a: ['g_z80.a = sms_read8(z80p::de());'])
            if op == 0x22:
                return Insn('LD (nn),HL', 3, 16, lambda o, a: (
                    ['sms_write16(%s, z80p::hl());' % o['nn']] if o['generic'] else
                    ['sms_write8(%s, g_z80.l);' % o['nn'],
                     'sms_write8(%s, g_z80.h);' % h16(int(o['nn'], 16) + 1)]),
                    operands={'nn': 1}, memptr='uint16_t(nn + 1)')
            if op == 0x2A:
                return Insn('LD HL,(nn)', 3, 16, lambda o, a: [
                    'z80p::set_hl(sms_read16(%s));' % o['nn']],
                    operands={'nn': 1}, memptr='uint16_t(nn + 1)')
            if op == 0x32:
                return Insn('LD (nn),A', 3, 13, lambda o, a: [
                    'sms_write8(%s, g_z80.a);' % o['nn']], operands={'nn': 1},
                    memptr='uint16_t(g_z80.a << 8 | ((nn + 1) & 0xFF))')
            return Insn('LD A,(nn)', 3, 13, lambda o, a: [
                'g_z80.a = sms_read8(%s);' % o['nn']], operands={'nn': 1},
                memptr='uint16_t(nn + 1)')
        if z == 3:
            rr = RR[p]
            sign = '+' if q == 0 else '-'
            return Insn('%s %s' % ('INC' if q == 0 else 'DEC', rr.upper()), 1, 6,
                        lambda o, a, rr=rr, sign=sign: [
                            pair_set(rr, '%s %s 1' % (pair_get(rr), sign))])
        if z in (4, 5):
            fn = 'z80p::inc8' if z == 4 else 'z80p::dec8'
            r = R8[y]
            if r is None:
                return Insn('%s (HL)' % fn.split('::')[-1].upper(), 1, 11, lambda o, a, fn=fn: [
                    'const uint16_t at = z80p::hl();',
                    'sms_write8(at, %s(sms_read8(at)));' % fn])
            return Insn('%s %s' % (fn.split('::')[-1].upper(), R8_NAME[y]), 1, 4,
                        lambda o, a, fn=fn, r=r: ['g_z80.%s = %s(g_z80.%s);' % (r, fn, r)])
        if z == 6:
            r = R8[y]
            if r is None:
                return Insn('LD (HL),n', 2, 10, lambda o, a: [
                    'sms_write8(z80p::hl(), %s);' % o['n']], operands={'n': 1})
            return Insn('LD %s,n' % R8_NAME[y], 2, 7, lambda o, a, r=r: [
                'g_z80.%s = %s;' % (r, o['n'])], operands={'n': 1})
        # z == 7: accumulator rotates and flag operations
        keep = 'uint8_t(g_z80.f & 0xC4)'
        if y == 0:
            return Insn('RLCA', 1, 4, lambda o, a: [
                'const uint8_t out = uint8_t(g_z80.a >> 7);',
                'g_z80.a = uint8_t(g_z80.a << 1 | out);',
                'g_z80.f = uint8_t(%s | (g_z80.a & 0x28) | out);' % keep])
        if y == 1:
            return Insn('RRCA', 1, 4, lambda o, a: [
                'const uint8_t out = uint8_t(g_z80.a & 1);',
                'g_z80.a = uint8_t(g_z80.a >> 1 | out << 7);',
                'g_z80.f = uint8_t(%s | (g_z80.a & 0x28) | out);' % keep])
        if y == 2:
            return Insn('RLA', 1, 4, lambda o, a: [
                'const uint8_t out = uint8_t(g_z80.a >> 7);',
                'g_z80.a = uint8_t(g_z80.a << 1 | (g_z80.f & 0x01));',
                'g_z80.f = uint8_t(%s | (g_z80.a & 0x28) | out);' % keep])
        if y == 3:
            return Insn('RRA', 1, 4, lambda o, a: [
                'const uint8_t out = uint8_t(g_z80.a & 1);',
                'g_z80.a = uint8_t(g_z80.a >> 1 | (g_z80.f & 0x01) << 7);',
                'g_z80.f = uint8_t(%s | (g_z80.a & 0x28) | out);' % keep])
        if y == 4:
            return Insn('DAA', 1, 4, lambda o, a: ['z80p::daa();'])
        if y == 5:
            return Insn('CPL', 1, 4, lambda o, a: [
                'g_z80.a = uint8_t(~g_z80.a);',
                'g_z80.f = uint8_t((g_z80.f & 0xC5) | 0x12 | (g_z80.a & 0x28));'])
        if y == 6:
            return Insn('SCF', 1, 4, lambda o, a: ['z80p::scf();'])
        return Insn('CCF', 1, 4, lambda o, a: ['z80p::ccf();'])
    # x == 3
    if z == 0:
        name, cond = COND[y]
        return Insn('RET %s' % name, 1, 5, lambda o, a, cond=cond: [
            'if (%s) {' % cond, '    g_z80.cycles += 6;',
            '    g_z80.pc = sms_read16(g_z80.sp);',
            '    g_z80.sp = uint16_t(g_z80.sp + 2);', '}'])
    if z == 1:
        if q == 0:
            rr = ['bc', 'de', 'hl', 'af'][p]
            return Insn('POP %s' % rr.upper(), 1, 10, lambda o, a, rr=rr: [
                'z80p::set_%s(sms_read16(g_z80.sp));' % rr, 'g_z80.sp = uint16_t(g_z80.sp + 2);'])
        if p == 0:
            return Insn('RET', 1, 10, lambda o, a: [
                'g_z80.pc = sms_read16(g_z80.sp);', 'g_z80.sp = uint16_t(g_z80.sp + 2);'])
        if p == 2:
            return Insn('JP (HL)', 1, 4, lambda o, a: ['g_z80.pc = z80p::hl();'])
        if p == 3:
            return Insn('LD SP,HL', 1, 6, lambda o, a: ['g_z80.sp = z80p::hl();'])
        return None
    if z == 2:
        name, cond = COND[y]
        return Insn('JP %s,nn' % name, 3, 10, lambda o, a, cond=cond: [
            'if (%s) g_z80.pc = %s;' % (cond, o['nn'])], operands={'nn': 1})
    if z == 3:
        if y == 0:
            return Insn('JP nn', 3, 10, lambda o, a: ['g_z80.pc = %s;' % o['nn']],
                        operands={'nn': 1})
        if y == 4:
            return Insn('EX (SP),HL', 1, 19, lambda o, a: [
                'const uint16_t v = sms_read16(g_z80.sp);',
                'sms_write16(g_z80.sp, z80p::hl());', 'z80p::set_hl(v);'])
        if y == 5:
            return Insn('EX DE,HL', 1, 4, lambda o, a: [
                'const uint16_t v = z80p::de();', 'z80p::set_de(z80p::hl());',
                'z80p::set_hl(v);'])
        if y == 6:
            return Insn('DI', 1, 4, lambda o, a: ['g_z80.iff1 = 0;', 'g_z80.iff2 = 0;'])
        return None
    if z == 4:
        name, cond = COND[y]
        return Insn('CALL %s,nn' % name, 3, 10, lambda o, a, cond=cond: [
            'if (%s) {' % cond, '    g_z80.cycles += 7;'] +
            ['    ' + s for s in push_return(a + 3, o['nn'])] + ['}'], operands={'nn': 1})
    if z == 5:
        if q == 0:
            rr = ['bc', 'de', 'hl', 'af'][p]
            return Insn('PUSH %s' % rr.upper(), 1, 11, lambda o, a, rr=rr: [
                'sms_write16(uint16_t(g_z80.sp - 2), z80p::%s());' % rr,
                'g_z80.sp = uint16_t(g_z80.sp - 2);'])
        if p == 0:
            return Insn('CALL nn', 3, 17, lambda o, a: push_return(a + 3, o['nn']),
                        operands={'nn': 1})
        return None
    if z == 6:
        return Insn(ALU_NAME[y] + 'n', 2, 7, lambda o, a, y=y: alu(y, o['n']), operands={'n': 1})
    return Insn('RST %02Xh' % (y * 8), 1, 11, lambda o, a, y=y: push_return(a + 1, h16(y * 8)))


def decode_cb(mem, at, length_before=1, r=2):
    op = mem(at + 1)
    x, y, z = op >> 6, op >> 3 & 7, op & 7
    reg = R8[z]
    if reg is None:
        return None  # the (HL) forms are left to the interpreter
    v = 'g_z80.%s' % reg
    if x == 0:
        return Insn('%s %s' % (ROT_NAME[y], R8_NAME[z]), 2, 8, lambda o, a, y=y, v=v:
                    rotate(y, v) + ['%s = z80p::cb_szp(res, out);' % v], opcodes=(0, 1), r=2)
    if x == 1:
        return Insn('BIT %d,%s' % (y, R8_NAME[z]), 2, 8, lambda o, a, y=y, v=v: [
            'const uint8_t bit = uint8_t(%s & 0x%02X);' % (v, 1 << y),
            'g_z80.f = uint8_t((g_z80.f & 0x01) | 0x10 | (%s & 0x28) | (bit ? 0 : 0x44)%s);'
            % (v, ' | (bit & 0x80)' if y == 7 else '')], opcodes=(0, 1), r=2)
    mask = 1 << y
    if x == 2:
        return Insn('RES %d,%s' % (y, R8_NAME[z]), 2, 8, lambda o, a, v=v, mask=mask: [
            '%s = uint8_t(%s & 0x%02X);' % (v, v, ~mask & 0xFF)], opcodes=(0, 1), r=2)
    return Insn('SET %d,%s' % (y, R8_NAME[z]), 2, 8, lambda o, a, v=v, mask=mask: [
        '%s = uint8_t(%s | 0x%02X);' % (v, v, mask)], opcodes=(0, 1), r=2)


def decode_ed(mem, at):
    op = mem(at + 1)
    x, y, z = op >> 6, op >> 3 & 7, op & 7
    p, q = y >> 1, y & 1
    if x != 1:
        return None
    if z == 2:
        rr = RR[p]
        if q == 1:
            return Insn('ADC HL,%s' % rr.upper(), 2, 15, lambda o, a, rr=rr: [
                'z80p::set_hl(z80p::adc16(z80p::hl(), %s));' % pair_get(rr)], opcodes=(0, 1), r=2)
        return None  # SBC HL,rr: interpreter
    if z == 6 and y in (0, 2, 3):
        mode = {0: 0, 2: 1, 3: 2}[y]
        return Insn('IM %d' % mode, 2, 8, lambda o, a, mode=mode: [
            'g_z80.im = %d;' % mode], opcodes=(0, 1), r=2)
    if z == 4 and y == 0:
        return Insn('NEG', 2, 8, lambda o, a: [
            'g_z80.a = z80p::add8(0, uint8_t(g_z80.a ^ 0xFF), 1);',
            'g_z80.f = uint8_t((g_z80.f ^ 0x11) | 0x02);'], opcodes=(0, 1), r=2)
    return None


def decode_index(mem, at, ix):
    """DD (ix = 'ix') or FD ('iy') prefixed forms."""
    op = mem(at + 1)
    X = ix.upper()
    if op in (0xDD, 0xFD):
        return Insn('prefix %02X' % mem(at), 1, 4, lambda o, a: [], opcodes=(0, 1))
    if op == 0x21:
        return Insn('LD %s,nn' % X, 4, 14, lambda o, a: ['g_z80.%s = %s;' % (ix, o['nn'])],
                    opcodes=(0, 1), operands={'nn': 2}, r=2)
    if op in (0x23, 0x2B):
        sign = '+' if op == 0x23 else '-'
        return Insn('%s %s' % ('INC' if op == 0x23 else 'DEC', X), 2, 10, lambda o, a: [
            'g_z80.%s = uint16_t(g_z80.%s %s 1);' % (ix, ix, sign)], opcodes=(0, 1), r=2)
    ea = 'uint16_t(g_z80.%s + d)' % ix
    memptr = ea
    if op == 0x36:
        return Insn('LD (%s+d),n' % X, 4, 19, lambda o, a: [
            'const int8_t d = %s;' % o['d'], 'sms_write8(%s, %s);' % (ea, o['n'])],
            opcodes=(0, 1), operands={'d': 2, 'n': 3}, r=2, memptr=memptr)
    if 0x70 <= op <= 0x77 and op != 0x76:
        s = R8[op & 7]
        return Insn('LD (%s+d),%s' % (X, R8_NAME[op & 7]), 3, 19, lambda o, a, s=s: [
            'const int8_t d = %s;' % o['d'], 'sms_write8(%s, g_z80.%s);' % (ea, s)],
            opcodes=(0, 1), operands={'d': 2}, r=2, memptr=memptr)
    if op & 0xC7 == 0x46 and op != 0x76:
        d_reg = R8[op >> 3 & 7]
        return Insn('LD %s,(%s+d)' % (R8_NAME[op >> 3 & 7], X), 3, 19, lambda o, a, r=d_reg: [
            'const int8_t d = %s;' % o['d'], 'g_z80.%s = sms_read8(%s);' % (r, ea)],
            opcodes=(0, 1), operands={'d': 2}, r=2, memptr=memptr)
    if op & 0xC7 == 0x86:
        y = op >> 3 & 7
        return Insn(ALU_NAME[y] + '(%s+d)' % X, 3, 19, lambda o, a, y=y: [
            'const int8_t d = %s;' % o['d'], 'const uint8_t v = sms_read8(%s);' % ea] +
            alu(y, 'v'), opcodes=(0, 1), operands={'d': 2}, r=2, memptr=memptr)
    if op == 0xCB:
        last = mem(at + 3)
        if last & 7 != 6:
            return None
        x, y = last >> 6, last >> 3 & 7
        if x == 1:
            return Insn('BIT %d,(%s+d)' % (y, X), 4, 20, lambda o, a, y=y: [
                'const int8_t d = %s;' % o['d'], 'const uint16_t at = %s;' % ea,
                'const uint8_t bit = uint8_t(sms_read8(at) & 0x%02X);' % (1 << y),
                'g_z80.f = uint8_t((g_z80.f & 0x01) | 0x10 | ((at >> 8) & 0x28) | '
                '(bit ? 0 : 0x44)%s);' % (' | (bit & 0x80)' if y == 7 else '')],
                opcodes=(0, 1, 3), operands={'d': 2}, r=2, memptr=memptr)
        return None
    if op == 0xE5:
        return Insn('PUSH %s' % X, 2, 15, lambda o, a: [
            'sms_write16(uint16_t(g_z80.sp - 2), g_z80.%s);' % ix,
            'g_z80.sp = uint16_t(g_z80.sp - 2);'], opcodes=(0, 1), r=2)
    if op == 0xE1:
        return Insn('POP %s' % X, 2, 14, lambda o, a: [
            'g_z80.%s = sms_read16(g_z80.sp);' % ix, 'g_z80.sp = uint16_t(g_z80.sp + 2);'],
            opcodes=(0, 1), r=2)
    if op == 0xE9:
        return Insn('JP (%s)' % X, 2, 8, lambda o, a: ['g_z80.pc = g_z80.%s;' % ix],
                    opcodes=(0, 1), r=2)
    return None


def decode(mem, at):
    op = mem(at)
    if op == 0xCB:
        return decode_cb(mem, at)
    if op == 0xED:
        return decode_ed(mem, at)
    if op == 0xDD:
        return decode_index(mem, at, 'ix')
    if op == 0xFD:
        return decode_index(mem, at, 'iy')
    return decode_unprefixed(mem, at)


def operand_exprs(insn, mem, at, generic):
    """Operand expressions: constants from the image, or live reads."""
    o = {'generic': generic}
    for kind, off in insn.operands.items():
        if generic:
            if kind == 'nn':
                o['nn'] = 'nn'
            elif kind == 'd':
                o['d'] = 'int8_t(sms_read8(%s))' % h16(at + off)
            else:
                o[kind] = 'sms_read8(%s)' % h16(at + off)
        else:
            if kind == 'nn':
                o['nn'] = h16(mem(at + off) | mem(at + off + 1) << 8)
            elif kind == 'd':
                o['d'] = str(mem(at + off) - 256 if mem(at + off) >= 128 else mem(at + off))
            else:
                o[kind] = h8(mem(at + off))
    if 'e' in insn.operands:
        if generic:
            o['e_target'] = 'uint16_t(%s + int8_t(sms_read8(%s)))' % (
                h16(at + 2), h16(at + 1))
        else:
            e = mem(at + 1)
            o['e_target'] = h16(at + 2 + (e - 256 if e >= 128 else e))
    return o


def variant_lines(insn, mem, at, generic):
    o = operand_exprs(insn, mem, at, generic)
    lines = []
    if generic and 'nn' in insn.operands:
        lines.append('const uint16_t nn = sms_read16(%s);' % h16(at + insn.operands['nn']))
    lines.append('z80p::step(%d, %s, %d);' % (insn.cycles, h16(at + insn.length), insn.r))
    lines += insn.body(o, at)
    if generic and insn.memptr:
        if 'd' in insn.operands:
            # The body declares d; MEMPTR is the effective address.
            lines.append('g_z80.memptr = %s;' % insn.memptr)
        else:
            lines.append('g_z80.memptr = %s;' % insn.memptr)
    return lines


def guard(at, offsets, mem):
    return ' && '.join('z80p::ram(%s) == %s' % (h16(at + k), h8(mem(at + k))) for k in offsets)


def run_name(number):
    return 'genesis_z80_run%02d' % number


def driver_page(number, image, stats=None):
    base = number * PAGE_SIZE

    def mem(a):  # the image as the page sees it, offset by the page base
        k = (a - base) & 0xFFFF
        return image[k] if k < len(image) else 0

    name = 'genesis_z80_page%02d' % number
    out = [
        '// Generated by tools/gen/gen_z80_pages.py from the sound driver description',
        '// (tools/cart/z80_sound_driver.py). Do not edit: rebuilt with the build.',
        '#include "z80_pages/page_support.h"',
        '',
        'namespace {',
        '',
        '// The instruction at pc, which lies in this page, natively: true when a',
        '// variant ran it, false (nothing changed) when it needs the interpreter.',
        '[[gnu::always_inline]] inline bool native_step(uint16_t pc) {',
        '    switch (pc) {',
    ]
    counts = {'nop': 0, 'single': 0, 'pair': 0, 'untranslated': 0}
    for k in range(PAGE_SIZE):
        at = base + k
        if mem(at) == 0x00:
            counts['nop'] += 1
            continue
        insn = decode(mem, at)
        if insn is None:
            counts['untranslated'] += 1
            out.append('    // $%04X: %02X has no translation; the interpreter runs it' % (
                at, mem(at)))
            continue
        out.append('    case %s: {  // %s' % (h16(at), insn.text))
        out.append('        if (z80p::ram(%s) == 0x00) return z80p::nop_step(%s);' % (
            h16(at), h16(at + 1)))
        full = tuple(range(max(insn.length, max(insn.opcodes) + 1)))
        out.append('        if (%s) {' % guard(at, full, mem))
        out += ['            ' + s for s in variant_lines(insn, mem, at, False)]
        out.append('            return true;')
        out.append('        }')
        if insn.operands:
            counts['pair'] += 1
            out.append('        if (%s) {' % guard(at, insn.opcodes, mem))
            out += ['            ' + s for s in variant_lines(insn, mem, at, True)]
            out.append('            return true;')
            out.append('        }')
        else:
            counts['single'] += 1
        out.append('        break;')
        out.append('    }')
    out += [
        '    default:',
        '        if (z80p::ram(pc) == 0x00) return z80p::nop_step(uint16_t(pc + 1));',
        '        break;',
        '    }',
        '    return false;',
        '}',
        '',
        '}  // namespace',
        '',
        '// Z80 $%04X-$%04X: the sound driver%s.' % (
            base, base + PAGE_SIZE - 1, '' if base == 0 else ' seen at the RAM mirror'),
        'extern "C" void %s(void) {' % name,
        '    const uint16_t pc = g_z80.pc;',
        '    if (uint16_t(pc - %s) > 0x3FF || !native_step(pc)) sms_dispatch_miss(pc);' % h16(base),
        '}',
        '',
    ]
    out += driver_run(number, mem)
    if stats is not None:
        stats.update(counts)
    # Reads go through the page's own in-place reader (z80p::read8), which
    # returns what sms_read8 does.
    text = '\n'.join(out)
    return text.replace('sms_read8(', 'z80p::read8(').replace('sms_read16(', 'z80p::read16(')


def successors(insn, mem, at):
    """Addresses the folded variant at at can leave PC at, as far as the
    image tells: the next instruction and a constant jump, call or restart
    target."""
    out = [at + insn.length]
    if insn.text.startswith(('JP', 'CALL')) and 'nn' in insn.operands:
        off = insn.operands['nn']
        out.append(mem(at + off) | mem(at + off + 1) << 8)
    if 'e' in insn.operands:
        e = mem(at + 1)
        out.append((at + 2 + (e - 256 if e >= 128 else e)) & 0xFFFF)
    if insn.text.startswith('RST'):
        out.append(mem(at) & 0x38)
    return out


def live_operand_exprs(insn, at):
    """Operand expressions read when the instruction runs, straight from the
    RAM (what sms_read8 returns below $4000)."""
    o = {'generic': True}
    for kind, off in insn.operands.items():
        if kind == 'nn':
            o['nn'] = 'nn'
        elif kind == 'd':
            o['d'] = 'int8_t(z80p::ram(%s))' % h16(at + off)
        else:
            o[kind] = 'z80p::ram(%s)' % h16(at + off)
    if 'e' in insn.operands:
        o['e_target'] = 'uint16_t(%s + int8_t(z80p::ram(%s)))' % (h16(at + 2), h16(at + 1))
    return o


def block_form(insn, mem, at):
    """An instruction as a block runs it: (guard bytes {address: value},
    statements). It does what the variant the one-step code would pick does:
    an instruction with a MEMPTR rule keeps every byte in the guard (the
    folded variant, which leaves MEMPTR alone); any other reads its operands
    when it runs, which is what either of its variants does."""
    if insn.memptr:
        full = range(max(insn.length, max(insn.opcodes) + 1))
        return {at + k: mem(at + k) for k in full}, variant_lines(insn, mem, at, False)
    lines = []
    if 'nn' in insn.operands:
        a = at + insn.operands['nn']
        lines.append('const uint16_t nn = uint16_t(z80p::ram(%s) | z80p::ram(%s) << 8);' % (
            h16(a), h16(a + 1)))
    lines.append('z80p::step(%d, %s, %d);' % (insn.cycles, h16(at + insn.length), insn.r))
    lines += insn.body(live_operand_exprs(insn, at), at)
    return {at + k: mem(at + k) for k in insn.opcodes}, lines


def straight(insn, mem, at):
    """True when the instruction always leaves PC at the next one and takes
    its fixed cycle count: a block runs on through it."""
    text = '\n'.join(insn.body(operand_exprs(insn, mem, at, False), at))
    return 'g_z80.pc' not in text and 'g_z80.cycles' not in text


def may_write_code(lines):
    """False when every write of the statements goes to a fixed address of
    the chip and bank ports ($4000-$7FFF), which no code lives in."""
    text = '\n'.join(lines)
    for kind in ('sms_write8(', 'sms_write16('):
        for part in text.split(kind)[1:]:
            address = part.split(',')[0].strip()
            if not address.startswith('0x'):
                return True
            last = int(address, 16) + (1 if kind == 'sms_write16(' else 0)
            if not (0x4000 <= int(address, 16) and last < 0x8000):
                return True
    return False


def guard_test(guard):
    """One comparison per eight bytes of the guard (see z80p::ram_is)."""
    parts = []
    addresses = sorted(guard)
    while addresses:
        first = addresses[0]
        if (first & 0x1FFF) + 8 > 0x2000:
            raise ValueError('guard at $%04X too near the end of the RAM' % first)
        mask = want = 0
        for a in [a for a in addresses if a < first + 8]:
            mask |= 0xFF << 8 * (a - first)
            want |= guard[a] << 8 * (a - first)
            addresses.remove(a)
        parts.append('z80p::ram_is(%s, 0x%016Xull, 0x%016Xull)' % (h16(first), mask, want))
    return ' && '.join(parts)


def blocks_of(number, mem, labels):
    """The page's blocks: runs of instructions one after another in the
    image, each but the last going straight on, the last any instruction.
    A block begins after an instruction that does not go straight on and at
    every target the image names; it ends before the next one begins. Only
    runs of two or more instructions are kept."""
    base = number * PAGE_SIZE
    sweep = []
    at = base
    while at < base + PAGE_SIZE:
        if at in labels:
            sweep.append(at)
            at += labels[at].length
        else:
            at += 1
    targets = set()
    for at in sweep:
        targets.update(successors(labels[at], mem, at)[1:])
    blocks = {}
    k = 0
    while k < len(sweep):
        run = [sweep[k]]
        k += 1
        while (k < len(sweep) and straight(labels[run[-1]], mem, run[-1]) and
               sweep[k] == run[-1] + labels[run[-1]].length and sweep[k] not in targets):
            run.append(sweep[k])
            k += 1
        if len(run) >= 2:
            blocks[run[0]] = run
    return blocks


def reaches_bus(lines):
    """True when the statements may reach the bus decode: every access but
    the in-place guard and operand reads of the RAM (z80p::ram)."""
    text = '\n'.join(lines)
    return any(k in text for k in ('sms_', 'z80p::read', 'z80p::write'))


def block_lines(run, mem, labels, leave):
    """A block: one test of the budget and of every guard byte at its start,
    then the instructions without a check between them, the guard of the
    rest tested again after a write that could land on it."""
    forms = [block_form(labels[at], mem, at) for at in run]
    # Nothing in a block reads R unless one of its instructions names it:
    # then each instruction steps R itself. Otherwise R is stepped once by
    # what the instructions run so far add up to, wherever the block is left.
    gather_r = not any('g_z80.r' in s for _, lines in forms for s in lines
                       if not s.startswith('z80p::step('))
    if gather_r:
        forms = [(g, [re.sub(r'^z80p::step\((\d+), (0x[0-9A-F]+), \d+\);$',
                             r'z80p::step_pc(\1, \2);', s) for s in lines])
                 for g, lines in forms]
    r_steps = 0
    budget = sum(labels[at].cycles for at in run[:-1])
    guard = {}
    for g, _ in forms:
        guard.update(g)
    out = ['    if (h + %d < end && %s) {' % (budget, guard_test(guard)),
           '        const uint64_t c0 = g_z80.cycles;']
    elapsed = 0
    for j, at in enumerate(run):
        insn = labels[at]
        g, lines = forms[j]
        # The offset in the line is read only by the bus (a chip write or a
        # read that goes through it stamps itself there) and, after the run,
        # by whoever comes next: it is published before an instruction that
        # reaches the bus and before the block's last one.
        if j + 1 == len(run) or reaches_bus(lines):
            out.append('        *offset = (h + %d) * kMclkPerZ80Cycle;  // %s' % (elapsed, insn.text))
        else:
            out.append('        // %s' % insn.text)
        out.append('        {')
        out += ['            ' + s for s in lines]
        out.append('        }')
        elapsed += insn.cycles
        r_steps += insn.r
        if j + 1 < len(run) and may_write_code(lines):
            rest = {}
            for later, _ in forms[j + 1:]:
                rest.update(later)
            out.append('        if (!(%s)) {' % guard_test(rest))
            if gather_r:
                out.append('            z80p::step_r(%d);' % r_steps)
            out.append('            n += %d;' % (j + 1))
            out.append('            h += uint32_t(g_z80.cycles - c0);')
            out.append('            goto at_%04X;' % run[j + 1])
            out.append('        }')
    last = labels[run[-1]]
    if gather_r:
        out.append('        z80p::step_r(%d);' % r_steps)
    out.append('        n += %d;' % len(run))
    out.append('        h += uint32_t(g_z80.cycles - c0);')
    out.append('        if (h >= end) goto done;')
    out += leave(successors(last, mem, run[-1]), '        ', False)
    out.append('    }')
    return out


def driver_run(number, mem):
    """The run function of a driver page: the page's variants, each label
    reached by a dispatch on PC or straight from an instruction that can
    leave PC there; at the start of a block the block first."""
    base = number * PAGE_SIZE
    labels = {}
    for k in range(PAGE_SIZE):
        at = base + k
        if mem(at) != 0x00:
            insn = decode(mem, at)
            if insn is not None:
                labels[at] = insn
    blocks = blocks_of(number, mem, labels)

    def leave(at_list, indent, check=True):
        lines = [indent + 'if (!z80p::run_on(h, end, cycles_before, n)) goto done;'] if check else []
        seen = []
        for t in at_list:
            if t in labels and t not in seen:
                seen.append(t)
                lines.append(indent + 'if (g_z80.pc == %s) goto at_%04X;' % (h16(t), t))
        lines.append(indent + 'goto dispatch;')
        return lines

    out = [
        '// The same variants one instruction after another (see Z80PageRunFn).',
        'extern "C" uint32_t %s(uint32_t h, uint32_t end, uint32_t *steps) {' % run_name(number),
        '    uint32_t *const offset = gbus_z80_offset_slot();',
        '    uint32_t n = 0;',
        '    uint64_t cycles_before = 0;',
        '    if (z80p::interrupt_due()) end = h + 1;  // one instruction (see z80p::interrupt_due)',
        'dispatch:',
        '    if (uint16_t(g_z80.pc - %s) > 0x3FF) goto done;' % h16(base),
        '    switch (g_z80.pc) {',
    ]
    for at in labels:
        out.append('    case %s: goto at_%04X;' % (h16(at), at))
    out += [
        '    default: break;',
        '    }',
        '    z80p::run_begin(offset, h, cycles_before);',
        '    if (z80p::ram(g_z80.pc) != 0x00) goto done;',
        '    z80p::nop(uint16_t(g_z80.pc + 1));',
    ]
    out += leave([], '    ')
    for at, insn in labels.items():
        out.append('at_%04X: {  // %s' % (at, insn.text))
        if at in blocks:
            out += block_lines(blocks[at], mem, labels, leave)
        out.append('    z80p::run_begin(offset, h, cycles_before);')
        out.append('    if (z80p::ram(%s) == 0x00) {' % h16(at))
        out.append('        z80p::nop(%s);' % h16(at + 1))
        out += leave([at + 1], '        ')
        out.append('    }')
        full = tuple(range(max(insn.length, max(insn.opcodes) + 1)))
        out.append('    if (%s) {' % guard(at, full, mem))
        out += ['        ' + s for s in variant_lines(insn, mem, at, False)]
        out += leave(successors(insn, mem, at), '        ')
        out.append('    }')
        if insn.operands:
            out.append('    if (%s) {' % guard(at, insn.opcodes, mem))
            out += ['        ' + s for s in variant_lines(insn, mem, at, True)]
            out += leave([at + insn.length], '        ')
            out.append('    }')
        out.append('    goto done;')
        out.append('}')
    out += [
        'done:',
        '    *steps = n;',
        '    return h;',
        '}',
        '',
    ]
    return out


def nop_page(number):
    base = number * PAGE_SIZE
    return '\n'.join([
        '// Generated by tools/gen/gen_z80_pages.py from the NOP page template. Do not edit.',
        '#include "z80_pages/page_support.h"',
        '',
        '// Z80 $%04X-$%04X: no driver code; a $00 byte runs as a native NOP.' % (
            base, base + PAGE_SIZE - 1),
        'extern "C" void genesis_z80_page%02d(void) { z80p::nop_page<%s>(); }' % (
            number, h16(base)),
        '',
    ])


def translated_forms(image):
    """(address, length, opcode mask, word-high mask, text) of every address
    of page 00 that has an instruction variant."""
    def mem(a):
        return image[a] if a < len(image) else 0

    forms = []
    for at in range(PAGE_SIZE):
        if mem(at) == 0:
            continue
        insn = decode(mem, at)
        if insn is None:
            continue
        opcodes = 0
        for k in insn.opcodes:
            opcodes |= 1 << k
        high = 1 << (insn.operands['nn'] + 1) if 'nn' in insn.operands else 0
        forms.append((at, max(insn.length, max(insn.opcodes) + 1), opcodes, high, insn.text))
    return forms


def image_source():
    image = z80_sound_driver.image()
    rows = []
    for at in range(0, len(image), 16):
        rows.append('    ' + ', '.join('0x%02X' % v for v in image[at:at + 16]) + ',')
    forms = translated_forms(image)
    form_rows = ['    {0x%04X, %d, 0x%02X, 0x%02X},  // %s' % f for f in forms]
    return '\n'.join([
        '// Generated by tools/gen/gen_z80_pages.py from tools/cart/z80_sound_driver.py. Do not edit.',
        '#include "z80_pages/z80_driver_image.h"',
        '',
        'extern const size_t kZ80DriverImageSize = %d;' % len(image),
        'extern const uint32_t kZ80DriverRomAddress = 0x%06X;' % z80_sound_driver.ROM_ADDRESS,
        'extern const uint8_t kZ80DriverImage[%d] = {' % len(image),
    ] + rows + [
        '};',
        '',
        'extern const size_t kZ80DriverFormCount = %d;' % len(forms),
        'extern const Z80DriverForm kZ80DriverForms[%d] = {' % len(forms),
    ] + form_rows + ['};', ''])


def main(argv):
    if len(argv) == 3 and argv[1] == '--image':
        write_if_changed(argv[2], image_source())
        return 0
    if len(argv) == 2 and argv[1] == '--census':
        stats = {}
        driver_page(0, z80_sound_driver.image(), stats)
        print(' '.join('%s=%d' % kv for kv in sorted(stats.items())))
        return 0
    if len(argv) != 2 or argv[1].startswith('-'):
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    image = z80_sound_driver.image()
    for number in range(16):
        text = driver_page(number, image) if number in (0, 8) else nop_page(number)
        write_if_changed(os.path.join(outdir, 'z80_page%02d.cpp' % number), text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
