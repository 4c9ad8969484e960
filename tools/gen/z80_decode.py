"""The Z80 decoder the page generator translates from: every instruction the
sound driver can hold, as an Insn with its length, its C++ statements over
g_z80 and its cycles, for the unprefixed, CB, ED and index (DD/FD) forms.
gen_z80_pages.py turns the decoded instructions into page variants and run
blocks."""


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
