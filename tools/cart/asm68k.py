"""The 68000 assembler of the synthetic cartridge: a listing in Motorola
syntax, as text, assembled at the code's own address.

    words = assemble(0x1F0000, '''
            LEA     $D586.w,A0
            MOVEQ   #71,D1
    loop:   MOVE.W  D0,(A0)
            ADDQ.W  #4,A0
            DBRA    D1,loop
            RTS
    ''', {'count': 7})

It takes the listing language of the tests' assembler (tests/support/asm68k.h)
and encodes every form as that one does; both are held to the one table of
forms and faults in asm68k_forms.txt beside this file (the C++ tests read it
too), so that a listing assembles to the same words in either.

The listing:
- A line holds an optional label ("name:"), an optional instruction and an
  optional comment from ';'. Mnemonics and registers are in either case; SP
  is A7.
- Sizes .B/.W/.L; an unsized instruction that takes a size is .W (MOVEQ,
  LEA, EXG and the like have their one size). Branches are .S (or .B) or
  .W; unsized they are .W.
- Numbers: $hex, %binary, decimal, 'c'; an expression is terms joined by +
  and -, a term a number, a label, a symbol the caller passes in or * (the
  address of the instruction).
- Operands: Dn, An, (An), (An)+, -(An), d(An) or (d,An), d(An,Xn) or
  (d,An,Xn) with Xn.W or Xn.L (.W when unsized), x.W and x.L absolute (an
  unsized absolute is .L; x.W takes $8000-$FFFF and $FF8000-$FFFFFF as the
  same sign-extended address), #imm, CCR, SR, USP, register lists as
  D0-D3/A0-A2. PC-relative operands x(PC), (x,PC), x(PC,Xn) name the address
  they refer to, as do branch, BSR and DBcc targets.
- Each mnemonic encodes as written: nothing is shortened. Only the
  address-register forms follow their operand: MOVE, ADD, SUB and CMP to An
  are MOVEA, ADDA, SUBA and CMPA. DBRA is DBF.
- DC.B, DC.W, DC.L put data inline (DC.B in whole words).

A fault raises Asm68kError naming the line number (the first line of the
text is 1), the line and what is wrong.
"""

import re


class Asm68kError(Exception):
    pass


class _Fault(Exception):
    pass


# The effective address modes, one bit each.
DN, AN, IND, POST, PRE, DISP, INDEX, ABSW, ABSL, PCDISP, PCINDEX, IMM = (1 << n for n in range(12))
ALL = 0xFFF
DATA = ALL & ~AN
CONTROL = IND | DISP | INDEX | ABSW | ABSL | PCDISP | PCINDEX
ALTERABLE = DN | AN | IND | POST | PRE | DISP | INDEX | ABSW | ABSL
DATA_ALTERABLE = ALTERABLE & ~AN
MEMORY_ALTERABLE = DATA_ALTERABLE & ~DN

NO_SIZE, BYTE, WORD, LONG, SHORT = -1, 0, 1, 2, 3

CONDITIONS = {'T': 0, 'F': 1, 'HI': 2, 'LS': 3, 'CC': 4, 'HS': 4, 'CS': 5, 'LO': 5, 'NE': 6,
              'EQ': 7, 'VC': 8, 'VS': 9, 'PL': 10, 'MI': 11, 'GE': 12, 'LT': 13, 'GT': 14,
              'LE': 15}
FIXED = {'RTS': 0x4E75, 'RTE': 0x4E73, 'RTR': 0x4E77, 'NOP': 0x4E71, 'RESET': 0x4E70,
         'TRAPV': 0x4E76, 'ILLEGAL': 0x4AFC}
SINGLE = {'CLR': 0x4200, 'NEG': 0x4400, 'NEGX': 0x4000, 'NOT': 0x4600, 'TST': 0x4A00}
ARITHMETIC = {'OR': 0x8000, 'ADD': 0xD000, 'SUB': 0x9000, 'CMP': 0xB000, 'AND': 0xC000}
IMMEDIATE = {'ORI': (0x0000, True), 'ANDI': (0x0200, True), 'SUBI': (0x0400, False),
             'ADDI': (0x0600, False), 'EORI': (0x0A00, True), 'CMPI': (0x0C00, False)}
EXTENDED = {'SBCD': 0x8100, 'ADDX': 0xD100, 'SUBX': 0x9100, 'ABCD': 0xC100}
MULTIPLY = {'CHK': 0x4180, 'MULU': 0xC0C0, 'MULS': 0xC1C0, 'DIVU': 0x80C0, 'DIVS': 0x81C0}
SHIFTS = {'ASR': (0, 0), 'ASL': (0, 1), 'LSR': (1, 0), 'LSL': (1, 1), 'ROXR': (2, 0),
          'ROXL': (2, 1), 'ROR': (3, 0), 'ROL': (3, 1)}
BITS = ('BTST', 'BCHG', 'BCLR', 'BSET')
MOVE_SIZE = (0x1000, 0x3000, 0x2000)
# Every mnemonic encoded, the condition families as Bcc, DBcc and Scc: the
# form table has a line for each.
MNEMONICS = (tuple(FIXED) + tuple(SINGLE) + tuple(ARITHMETIC) + tuple(IMMEDIATE) +
             tuple(EXTENDED) + tuple(MULTIPLY) + tuple(SHIFTS) + BITS +
             ('MOVE', 'MOVEA', 'MOVEQ', 'MOVEM', 'MOVEP', 'LEA', 'PEA', 'JMP', 'JSR', 'TAS',
              'NBCD', 'EXT', 'SWAP', 'EXG', 'SUBA', 'ADDA', 'CMPA', 'EOR', 'ADDQ', 'SUBQ', 'CMPM',
              'LINK', 'UNLK', 'TRAP', 'STOP', 'BRA', 'BSR', 'DBRA', 'DC', 'Bcc', 'DBcc', 'Scc'))


def _fail(what):
    raise _Fault(what)


def _hex(v):
    return '%s$%X' % ('-' if v < 0 else '', abs(v))


def register_number(s):
    """D0-D7 as 0-7, A0-A7 and SP as 8-15, else -1."""
    u = s.strip().upper()
    if u == 'SP':
        return 15
    if len(u) == 2 and u[0] in 'DA' and '0' <= u[1] <= '7':
        return (8 if u[0] == 'A' else 0) + int(u[1])
    return -1


def split_operands(s):
    """Splits at the commas outside parentheses."""
    out, depth, start = [], 0, 0
    for i, c in enumerate(s):
        if c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
        elif c == ',' and depth == 0:
            out.append(s[start:i].strip())
            start = i + 1
    last = s[start:].strip()
    if last or out:
        out.append(last)
    return out


class Operand:
    def __init__(self, kind, reg=0, expr='', xreg=0, xlong=False, mask=0):
        self.kind, self.reg, self.expr = kind, reg, expr
        self.xreg, self.xlong, self.mask = xreg, xlong, mask


def parse_list(s):
    """D0-D3/A0-A2 as a mask (bit 0 D0 ... bit 15 A7); None when not a list."""
    mask = 0
    for item in s.split('/'):
        if '-' not in item:
            r = register_number(item)
            if r < 0:
                return None
            mask |= 1 << r
            continue
        a, b = item.split('-', 1)
        a, b = register_number(a), register_number(b)
        if a < 0 or b < 0 or b < a or (a < 8) != (b < 8):
            return None
        for r in range(a, b + 1):
            mask |= 1 << r
    return mask


def parse_index(s, op):
    r = s.strip()
    u = r.upper()
    op.xlong = False
    if len(u) > 2 and u[-2] == '.':
        if u[-1] == 'L':
            op.xlong = True
        elif u[-1] != 'W':
            _fail("bad index register size in '%s'" % s)
        r = r[:-2]
    x = register_number(r)
    if x < 0:
        _fail("bad index register '%s'" % s)
    op.xreg = x


def parse_operand(text):
    s = text.strip()
    u = s.upper()
    if not s:
        _fail('missing operand')
    r = register_number(s)
    if r >= 0:
        return Operand('Dn' if r < 8 else 'An', r & 7)
    if u in ('CCR', 'SR', 'USP'):
        return Operand(u)
    if s[0] == '#':
        expr = s[1:].strip()
        if not expr:
            _fail('missing immediate value')
        return Operand('imm', expr=expr)
    if ('/' in s or '-' in s) and '(' not in s:
        mask = parse_list(s)
        if mask is not None:
            return Operand('list', mask=mask)
    if len(u) >= 5 and u.startswith('-(') and u.endswith(')'):
        a = register_number(s[2:-1])
        if a >= 8:
            return Operand('pre', a & 7)
    if len(u) >= 5 and u[0] == '(' and u.endswith(')+'):
        a = register_number(s[1:-2])
        if a < 8:
            _fail("bad operand '%s'" % s)
        return Operand('post', a & 7)
    open_at = s.find('(')
    if open_at >= 0:
        if s[-1] != ')':
            _fail("bad operand '%s'" % s)
        disp = s[:open_at].strip()
        parts = split_operands(s[open_at + 1:-1])
        if not disp and parts and register_number(parts[0]) < 0 and parts[0].upper() != 'PC':
            disp = parts.pop(0)
        if not parts or len(parts) > 2:
            _fail("bad operand '%s'" % s)
        pc = parts[0].upper() == 'PC'
        base = register_number(parts[0])
        if not pc and base < 8:
            _fail("bad base register in '%s'" % s)
        op = Operand('ind', base & 7, disp or '0')
        if len(parts) == 2:
            parse_index(parts[1], op)
            op.kind = 'pcindex' if pc else 'index'
        elif pc:
            op.kind = 'pcdisp'
        else:
            op.kind = 'disp' if disp else 'ind'
        return op
    if len(u) > 2 and u[-2] == '.' and u[-1] in 'WL':
        return Operand('absw' if u[-1] == 'W' else 'absl', expr=s[:-2].strip())
    return Operand('abs', expr=s)


_TERM = re.compile(r"\$[0-9A-Fa-f]*|%[01]*|[0-9]+[A-Za-z0-9_]*|'.'|\*|[A-Za-z_][A-Za-z0-9_]*")


class Line:
    """One line being encoded at pc. In the first pass labels may be unknown
    (they read as the line's address) and nothing is range-checked: only
    the length counts, and it never depends on a value."""

    def __init__(self, pc, labels, symbols, final):
        self.pc, self.labels, self.symbols, self.final = pc, labels, symbols, final
        self.words = [0]

    def eval(self, expr):
        s = expr.strip()
        if not s:
            _fail('missing value')
        total, i, first = 0, 0, True
        while i < len(s):
            sign = 1
            while i < len(s) and s[i].isspace():
                i += 1
            if i < len(s) and (not first or s[i] in '+-'):
                if s[i] == '-':
                    sign = -1
                elif s[i] != '+':
                    _fail("bad expression '%s'" % s)
                i += 1
                while i < len(s) and s[i].isspace():
                    i += 1
            first = False
            if i >= len(s):
                _fail("bad expression '%s'" % s)
            m = _TERM.match(s, i)
            if not m:
                _fail("bad expression '%s'" % s)
            t = m.group(0)
            if t[0] in '$%':
                digits = t[1:]
                if not digits or (t[0] == '%' and s[m.end():m.end() + 1].isdigit()):
                    _fail("bad number in '%s'" % s)
                v = int(digits, 16 if t[0] == '$' else 2)
            elif t[0].isdigit():
                if not t.isdigit():
                    _fail("bad number in '%s'" % s)
                v = int(t)
            elif t[0] == "'":
                v = ord(t[1])
            elif t == '*':
                v = self.pc
            elif t in self.labels:
                v = self.labels[t]
            elif t in self.symbols:
                v = self.symbols[t]
            elif self.final:
                _fail("undefined label '%s'" % t)
            else:
                v = self.pc
            if v > 0xFFFFFFFF:
                _fail("number too large in '%s'" % s)
            total += sign * v
            i = m.end()
            while i < len(s) and s[i].isspace():
                i += 1
        return total

    def push(self, w):
        self.words.append(w & 0xFFFF)

    def check(self, ok, what):
        if self.final and not ok:
            _fail(what)

    def immediate(self, expr, size):
        v = self.eval(expr)
        if size == LONG:
            self.check(-0x80000000 <= v <= 0xFFFFFFFF, 'immediate %s out of range' % _hex(v))
            self.push((v & 0xFFFFFFFF) >> 16)
            self.push(v)
        elif size == WORD:
            self.check(-0x8000 <= v <= 0xFFFF, 'immediate %s out of range for .W' % _hex(v))
            self.push(v)
        else:
            self.check(-0x80 <= v <= 0xFF, 'immediate %s out of range for .B' % _hex(v))
            self.push(v & 0xFF)

    def value_in(self, expr, low, high, what):
        v = self.eval(expr)
        self.check(low <= v <= high, '%s %d out of range %d..%d' % (what, v, low, high))
        return v

    def brief(self, d, op):
        self.check(-0x80 <= d <= 0x7F, 'index displacement %d out of range' % d)
        self.push((op.xreg & 15) << 12 | (0x800 if op.xlong else 0) | (d & 0xFF))

    def ea(self, op, size, allowed):
        """The 6-bit mode/register field of an operand, its extension words
        pushed; size is the operand's (immediates, the byte rule for An)."""
        k = op.kind
        fields = {'Dn': (DN, op.reg), 'An': (AN, 8 | op.reg), 'ind': (IND, 16 | op.reg),
                  'post': (POST, 24 | op.reg), 'pre': (PRE, 32 | op.reg),
                  'disp': (DISP, 40 | op.reg), 'index': (INDEX, 48 | op.reg), 'absw': (ABSW, 56),
                  'abs': (ABSL, 57), 'absl': (ABSL, 57), 'pcdisp': (PCDISP, 58),
                  'pcindex': (PCINDEX, 59), 'imm': (IMM, 60)}
        if k not in fields:
            _fail('operand not taken here')
        bit, field = fields[k]
        if not allowed & bit:
            _fail('addressing mode not taken here')
        if k == 'An' and size == BYTE:
            _fail('address register as a byte operand')
        ext = self.pc + 2 * len(self.words)
        if k == 'disp':
            d = self.eval(op.expr)
            self.check(-0x8000 <= d <= 0x7FFF, 'displacement %d out of range' % d)
            self.push(d)
        elif k == 'index':
            self.brief(self.eval(op.expr), op)
        elif k == 'pcdisp':
            d = self.eval(op.expr) - ext
            self.check(-0x8000 <= d <= 0x7FFF, 'PC displacement %d out of range' % d)
            self.push(d)
        elif k == 'pcindex':
            self.brief(self.eval(op.expr) - ext, op)
        elif k == 'absw':
            a = self.eval(op.expr)
            self.check(a <= 0xFFFF or 0xFF8000 <= a <= 0xFFFFFF or -0x8000 <= a < 0,
                       'address %s out of range for .W' % _hex(a))
            self.push(a)
        elif k in ('abs', 'absl'):
            a = self.eval(op.expr)
            self.check(-0x80000000 <= a <= 0xFFFFFFFF, 'address %s out of range' % _hex(a))
            self.push((a & 0xFFFFFFFF) >> 16)
            self.push(a)
        elif k == 'imm':
            self.immediate(op.expr, size)
        return field

    def set(self, w):
        self.words[0] = w & 0xFFFF


def _count(ops, n):
    if len(ops) != n:
        _fail('expects %d operand%s, has %d' % (n, '' if n == 1 else 's', len(ops)))


def _need(ok, what):
    if not ok:
        _fail(what)


def _sized(size, sizes):
    s = WORD if size == NO_SIZE else size
    if s not in sizes:
        _fail('size not taken by this instruction')
    return s


def _unsized(size, only=NO_SIZE):
    """An instruction of one size: that size written (only) or none."""
    if size != NO_SIZE and size != only:
        _fail('size not taken by this instruction')


def _branch(line, opcode, size, target):
    _need(target.kind in ('abs', 'absl', 'absw'), 'branch target must be a label or an address')
    to = line.eval(target.expr)
    d = to - (line.pc + 2)
    line.check(to & 1 == 0, 'branch to an odd address')
    if size in (SHORT, BYTE):
        line.check(-0x80 <= d <= 0x7F and d != 0,
                   'short branch displacement %d out of range' % d)
        line.set(opcode | d & 0xFF)
    else:
        _unsized(size, WORD)
        line.check(-0x8000 <= d <= 0x7FFF, 'branch displacement %d out of range' % d)
        line.set(opcode)
        line.push(d)


def _move(line, m, size, ops):
    _count(ops, 2)
    s, d = ops
    if m == 'MOVE' and d.kind in ('CCR', 'SR'):
        _unsized(size, WORD)
        line.set((0x44C0 if d.kind == 'CCR' else 0x46C0) | line.ea(s, WORD, DATA))
    elif m == 'MOVE' and s.kind == 'SR':
        _unsized(size, WORD)
        line.set(0x40C0 | line.ea(d, WORD, DATA_ALTERABLE))
    elif m == 'MOVE' and 'USP' in (s.kind, d.kind):
        _unsized(size, LONG)
        if s.kind == 'USP':
            _need(d.kind == 'An', 'MOVE USP takes an address register')
            line.set(0x4E68 | d.reg)
        else:
            _need(s.kind == 'An', 'MOVE USP takes an address register')
            line.set(0x4E60 | s.reg)
    elif d.kind == 'An' or m == 'MOVEA':
        _need(d.kind == 'An', 'MOVEA needs an address register destination')
        z = _sized(size, (WORD, LONG))
        line.set((0x2040 if z == LONG else 0x3040) | d.reg << 9 | line.ea(s, z, ALL))
    else:
        z = _sized(size, (BYTE, WORD, LONG))
        fs = line.ea(s, z, ALL)
        fd = line.ea(d, z, DATA_ALTERABLE)
        line.set(MOVE_SIZE[z] | (fd & 7) << 9 | (fd >> 3) << 6 | fs)


def _movem(line, size, ops):
    _count(ops, 2)
    z = _sized(size, (WORD, LONG))

    def list_of(o):
        if o.kind == 'list':
            return o.mask
        if o.kind == 'Dn':
            return 1 << o.reg
        if o.kind == 'An':
            return 1 << (8 + o.reg)
        return None
    to_memory, from_memory = list_of(ops[0]), list_of(ops[1])
    long_bit = 0x40 if z == LONG else 0
    if to_memory is not None and ops[1].kind not in ('Dn', 'An'):
        mask = to_memory
        if ops[1].kind == 'pre':
            mask = int('{:016b}'.format(mask)[::-1], 2)
        line.push(mask)
        line.set(0x4880 | long_bit | line.ea(ops[1], z, (CONTROL & ~(PCDISP | PCINDEX)) | PRE))
        return
    _need(from_memory is not None, 'MOVEM takes a register list and a memory operand')
    line.push(from_memory)
    line.set(0x4C80 | long_bit | line.ea(ops[0], z, CONTROL | POST))


def _movep(line, size, ops):
    _count(ops, 2)
    z = _sized(size, (WORD, LONG))

    def disp(o):
        return 0 if o.kind == 'ind' else line.value_in(o.expr, -0x8000, 0x7FFF, 'displacement')
    if ops[0].kind == 'Dn' and ops[1].kind in ('disp', 'ind'):
        line.set((0x01C8 if z == LONG else 0x0188) | ops[0].reg << 9 | ops[1].reg)
        line.push(disp(ops[1]))
        return
    _need(ops[0].kind in ('disp', 'ind') and ops[1].kind == 'Dn', 'MOVEP takes Dn and d(An)')
    line.set((0x0148 if z == LONG else 0x0108) | ops[1].reg << 9 | ops[0].reg)
    line.push(disp(ops[0]))


def _arithmetic(line, m, size, ops):
    _count(ops, 2)
    stem = m[:3] if m[:3] in ARITHMETIC else m[:2]
    arith = stem in ('ADD', 'SUB', 'CMP')
    base = ARITHMETIC[stem]
    if len(m) == 4 or (arith and ops[1].kind == 'An'):
        _need(ops[1].kind == 'An', 'needs an address register destination')
        z = _sized(size, (WORD, LONG))
        f = line.ea(ops[0], z, ALL)
        line.set(base | ops[1].reg << 9 | (0x1C0 if z == LONG else 0xC0) | f)
        return
    z = _sized(size, (BYTE, WORD, LONG))
    if ops[1].kind == 'Dn':
        f = line.ea(ops[0], z, ALL if arith else DATA)
        line.set(base | ops[1].reg << 9 | z << 6 | f)
        return
    _need(m != 'CMP', 'CMP needs a register destination')
    _need(ops[0].kind == 'Dn', 'needs a data register on one side (or the immediate form)')
    f = line.ea(ops[1], z, MEMORY_ALTERABLE)
    line.set(base | ops[0].reg << 9 | 0x100 | z << 6 | f)


def _immediate(line, m, size, ops):
    base, status = IMMEDIATE[m]
    _count(ops, 2)
    _need(ops[0].kind == 'imm', 'needs an immediate source')
    if status and ops[1].kind == 'CCR':
        _unsized(size, BYTE)
        line.set(base | 0x3C)
        line.immediate(ops[0].expr, BYTE)
        return
    if status and ops[1].kind == 'SR':
        _unsized(size, WORD)
        line.set(base | 0x7C)
        line.immediate(ops[0].expr, WORD)
        return
    z = _sized(size, (BYTE, WORD, LONG))
    line.immediate(ops[0].expr, z)
    line.set(base | z << 6 | line.ea(ops[1], z, DATA_ALTERABLE))


def _extended(line, m, size, ops):
    _count(ops, 2)
    if m in ('ABCD', 'SBCD'):
        _unsized(size, BYTE)
        z = BYTE
    else:
        z = _sized(size, (BYTE, WORD, LONG))
    y, x = ops
    if m == 'CMPM':
        _need(y.kind == 'post' and x.kind == 'post', 'CMPM takes (Ay)+,(Ax)+')
        line.set(0xB108 | x.reg << 9 | z << 6 | y.reg)
        return
    memory = y.kind == 'pre' and x.kind == 'pre'
    _need(memory or (y.kind == 'Dn' and x.kind == 'Dn'), 'takes Dy,Dx or -(Ay),-(Ax)')
    line.set(EXTENDED[m] | x.reg << 9 | z << 6 | (8 if memory else 0) | y.reg)


def _shift(line, m, size, ops):
    kind, left = SHIFTS[m]
    if len(ops) == 1:
        _unsized(size, WORD)
        line.set(0xE0C0 | kind << 9 | left << 8 | line.ea(ops[0], WORD, MEMORY_ALTERABLE))
        return
    _count(ops, 2)
    z = _sized(size, (BYTE, WORD, LONG))
    _need(ops[1].kind == 'Dn', 'shifts a data register (or a memory word by one)')
    if ops[0].kind == 'Dn':
        line.set(0xE020 | ops[0].reg << 9 | left << 8 | z << 6 | kind << 3 | ops[1].reg)
        return
    _need(ops[0].kind == 'imm', 'shift count must be #1-#8 or a data register')
    n = line.value_in(ops[0].expr, 1, 8, 'shift count')
    line.set(0xE000 | (n & 7) << 9 | left << 8 | z << 6 | kind << 3 | ops[1].reg)


def _bit(line, m, size, ops):
    t = BITS.index(m)
    _count(ops, 2)
    reg = ops[1].kind == 'Dn'
    if size != NO_SIZE and size != (LONG if reg else BYTE):
        _fail('a bit of a data register is .L' if reg else 'a bit in memory is .B')
    dest = DATA if t == 0 else DATA_ALTERABLE
    if ops[0].kind == 'Dn':
        line.set(0x0100 | ops[0].reg << 9 | t << 6 | line.ea(ops[1], BYTE, dest))
        return
    _need(ops[0].kind == 'imm', 'bit number must be #n or a data register')
    line.push(line.value_in(ops[0].expr, 0, 31 if reg else 7, 'bit number'))
    line.set(0x0800 | t << 6 | line.ea(ops[1], BYTE, dest & ~IMM))


def _dc(line, size, ops):
    if not ops:
        _fail('expects values')
    line.words = []
    if size == BYTE:
        if len(ops) % 2:
            _fail('DC.B takes an even number of bytes')
        for a, b in zip(ops[0::2], ops[1::2]):
            a = line.value_in(a.expr, -0x80, 0xFF, 'byte')
            b = line.value_in(b.expr, -0x80, 0xFF, 'byte')
            line.push((a & 0xFF) << 8 | b & 0xFF)
        return
    s = _sized(size, (WORD, LONG))
    for o in ops:
        _need(o.kind == 'abs', 'DC takes values')
        line.immediate(o.expr, s)


def encode(line, m, size, ops):
    """Encodes one instruction (or data directive) into line.words."""
    if m == 'DC':
        return _dc(line, size, ops)
    if m in FIXED:
        _unsized(size)
        _count(ops, 0)
        return line.set(FIXED[m])
    if m in ('MOVE', 'MOVEA'):
        return _move(line, m, size, ops)
    if m == 'MOVEQ':
        _unsized(size, LONG)
        _count(ops, 2)
        _need(ops[0].kind == 'imm' and ops[1].kind == 'Dn', 'MOVEQ takes #imm,Dn')
        v = line.value_in(ops[0].expr, -128, 127, 'MOVEQ value')
        return line.set(0x7000 | ops[1].reg << 9 | v & 0xFF)
    if m == 'MOVEM':
        return _movem(line, size, ops)
    if m == 'MOVEP':
        return _movep(line, size, ops)
    if m == 'LEA':
        _unsized(size, LONG)
        _count(ops, 2)
        _need(ops[1].kind == 'An', 'LEA needs an address register destination')
        return line.set(0x41C0 | ops[1].reg << 9 | line.ea(ops[0], LONG, CONTROL))
    if m in ('PEA', 'JMP', 'JSR'):
        _unsized(size, LONG if m == 'PEA' else NO_SIZE)
        _count(ops, 1)
        base = {'PEA': 0x4840, 'JMP': 0x4EC0, 'JSR': 0x4E80}[m]
        return line.set(base | line.ea(ops[0], LONG, CONTROL))
    if m in SINGLE:
        _count(ops, 1)
        z = _sized(size, (BYTE, WORD, LONG))
        return line.set(SINGLE[m] | z << 6 | line.ea(ops[0], z, DATA_ALTERABLE))
    if m in ('TAS', 'NBCD'):
        _unsized(size, BYTE)
        _count(ops, 1)
        return line.set((0x4AC0 if m == 'TAS' else 0x4800) | line.ea(ops[0], BYTE, DATA_ALTERABLE))
    if m == 'EXT':
        _count(ops, 1)
        z = _sized(size, (WORD, LONG))
        _need(ops[0].kind == 'Dn', 'EXT takes a data register')
        return line.set((0x48C0 if z == LONG else 0x4880) | ops[0].reg)
    if m == 'SWAP':
        _unsized(size, WORD)
        _count(ops, 1)
        _need(ops[0].kind == 'Dn', 'SWAP takes a data register')
        return line.set(0x4840 | ops[0].reg)
    if m == 'EXG':
        _unsized(size, LONG)
        _count(ops, 2)
        x, y = ops
        _need(x.kind in ('Dn', 'An') and y.kind in ('Dn', 'An'), 'EXG takes two registers')
        if x.kind == y.kind:
            return line.set((0xC140 if x.kind == 'Dn' else 0xC148) | x.reg << 9 | y.reg)
        if x.kind == 'An':
            x, y = y, x
        return line.set(0xC188 | x.reg << 9 | y.reg)
    if m in ARITHMETIC or m in ('SUBA', 'ADDA', 'CMPA'):
        return _arithmetic(line, m, size, ops)
    if m == 'EOR':
        _count(ops, 2)
        z = _sized(size, (BYTE, WORD, LONG))
        _need(ops[0].kind == 'Dn', 'EOR takes a data register source')
        return line.set(0xB100 | ops[0].reg << 9 | z << 6 | line.ea(ops[1], z, DATA_ALTERABLE))
    if m in IMMEDIATE:
        return _immediate(line, m, size, ops)
    if m in ('ADDQ', 'SUBQ'):
        _count(ops, 2)
        z = _sized(size, (BYTE, WORD, LONG))
        _need(ops[0].kind == 'imm', 'needs an immediate source')
        v = line.value_in(ops[0].expr, 1, 8, 'quick value')
        f = line.ea(ops[1], z, ALTERABLE)
        return line.set((0x5000 if m == 'ADDQ' else 0x5100) | (v & 7) << 9 | z << 6 | f)
    if m in EXTENDED or m == 'CMPM':
        return _extended(line, m, size, ops)
    if m in MULTIPLY:
        _unsized(size, WORD)
        _count(ops, 2)
        _need(ops[1].kind == 'Dn', 'needs a data register destination')
        return line.set(MULTIPLY[m] | ops[1].reg << 9 | line.ea(ops[0], WORD, DATA))
    if m in SHIFTS:
        return _shift(line, m, size, ops)
    if m in BITS:
        return _bit(line, m, size, ops)
    if m == 'LINK':
        _unsized(size, WORD)
        _count(ops, 2)
        _need(ops[0].kind == 'An' and ops[1].kind == 'imm', 'LINK takes An,#d')
        line.set(0x4E50 | ops[0].reg)
        return line.push(line.value_in(ops[1].expr, -0x8000, 0x7FFF, 'LINK displacement'))
    if m == 'UNLK':
        _unsized(size)
        _count(ops, 1)
        _need(ops[0].kind == 'An', 'UNLK takes an address register')
        return line.set(0x4E58 | ops[0].reg)
    if m == 'TRAP':
        _unsized(size)
        _count(ops, 1)
        _need(ops[0].kind == 'imm', 'TRAP takes #vector')
        return line.set(0x4E40 | line.value_in(ops[0].expr, 0, 15, 'trap vector'))
    if m == 'STOP':
        _unsized(size)
        _count(ops, 1)
        _need(ops[0].kind == 'imm', 'STOP takes #imm')
        line.set(0x4E72)
        return line.immediate(ops[0].expr, WORD)
    if m in ('BRA', 'BSR'):
        _count(ops, 1)
        return _branch(line, 0x6000 if m == 'BRA' else 0x6100, size, ops[0])
    if m == 'DBRA' or (m[:2] == 'DB' and m[2:] in CONDITIONS):
        _unsized(size, WORD)
        _count(ops, 2)
        _need(ops[0].kind == 'Dn', 'DBcc counts in a data register')
        _need(ops[1].kind == 'abs', 'DBcc target must be a label or an address')
        line.set(0x50C8 | (1 if m == 'DBRA' else CONDITIONS[m[2:]]) << 8 | ops[0].reg)
        target = line.eval(ops[1].expr)
        d = target - (line.pc + 2)
        line.check(target & 1 == 0, 'branch to an odd address')
        line.check(-0x8000 <= d <= 0x7FFF, 'branch displacement %d out of range' % d)
        return line.push(d)
    if m[:1] == 'B' and CONDITIONS.get(m[1:], -1) >= 2:
        _count(ops, 1)
        return _branch(line, 0x6000 | CONDITIONS[m[1:]] << 8, size, ops[0])
    if m[:1] == 'S' and m[1:] in CONDITIONS:
        _unsized(size, BYTE)
        _count(ops, 1)
        return line.set(0x50C0 | CONDITIONS[m[1:]] << 8 | line.ea(ops[0], BYTE, DATA_ALTERABLE))
    _fail("unknown mnemonic '%s'" % m)


SIZES = {'B': BYTE, 'W': WORD, 'L': LONG, 'S': SHORT}


def parse_line(raw):
    """(label, mnemonic, size, operands) of one line."""
    s = raw.split(';', 1)[0].strip()
    label = ''
    m = re.match(r'([A-Za-z_][A-Za-z0-9_]*):', s)
    if m:
        label = m.group(1)
        s = s[m.end():].strip()
    if not s:
        return label, '', NO_SIZE, []
    word = re.split(r'\s', s, 1)[0]
    rest = s[len(word):]
    word = word.upper()
    size = NO_SIZE
    if '.' in word:
        word, z = word.split('.', 1)
        if z not in SIZES:
            _fail("unknown size '.%s'" % z)
        size = SIZES[z]
    return label, word, size, [parse_operand(o) for o in split_operands(rest)]


class Listing:
    """A listing assembled at origin: its words, the addresses of its labels."""

    def __init__(self, origin, text, symbols=None):
        symbols = symbols or {}
        self.origin = origin
        self.labels = {}
        parsed = []
        for number, raw in enumerate(text.split('\n'), 1):
            try:
                parsed.append((number, raw.strip(), parse_line(raw)))
            except _Fault as f:
                raise self._error(number, raw, f)
        for final in (False, True):
            pc, self.words = origin, []
            for number, raw, (label, mnemonic, size, ops) in parsed:
                if label and not final:
                    if label in symbols or label in self.labels:
                        raise self._error(number, raw, "label '%s' defined twice" % label)
                    self.labels[label] = pc
                if not mnemonic:
                    continue
                line = Line(pc, self.labels, symbols, final)
                try:
                    encode(line, mnemonic, size, ops)
                except _Fault as f:
                    raise self._error(number, raw, f)
                self.words += line.words
                pc += 2 * len(line.words)

    @staticmethod
    def _error(number, raw, what):
        return Asm68kError('asm68k line %d "%s": %s' % (number, raw.strip(), what))

    def end(self):
        return self.origin + 2 * len(self.words)

    def address(self, label):
        if label not in self.labels:
            raise Asm68kError("asm68k: no label '%s'" % label)
        return self.labels[label]


def assemble(origin, text, symbols=None):
    """The words of a listing assembled at origin."""
    return Listing(origin, text, symbols).words

