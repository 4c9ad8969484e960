#!/usr/bin/env python3
"""The cartridge maker's 68000 assembler (tools/cart/asm68k.py) against the
form table it shares with the tests' assembler (tests/support/asm68k.cpp):
every line of tools/cart/asm68k_forms.txt to its words, every faulty
listing to an error with its message, every mnemonic it encodes with a line
there; then labels, the origin, symbols, expressions and an image's code
put where it is assembled.

usage: asm68k_test.py PATH/TO/tools
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def family(asm68k, mnemonic):
    """A form's mnemonic as MNEMONICS names it (BEQ is a Bcc)."""
    for stem, name in (('DB', 'DBcc'), ('B', 'Bcc'), ('S', 'Scc')):
        if (mnemonic.startswith(stem) and mnemonic[len(stem):] in asm68k.CONDITIONS and
                mnemonic not in asm68k.MNEMONICS):
            return name
    return mnemonic


def table_cases(asm68k, path):
    forms = faults = 0
    covered = set()
    for line in open(path):
        if line.startswith('form:'):
            text, words, _ = [part.strip() for part in line[5:].split('|')]
            forms += 1
            covered.add(family(asm68k, text.split()[0].upper().split('.')[0]))
            try:
                got = asm68k.assemble(0x010000, text)
            except asm68k.Asm68kError as e:
                check(False, '%s: %s' % (text, e))
                continue
            want = [int(w, 16) for w in words.split()]
            check(got == want, '%s: %s, not %s' % (text, ' '.join('%04X' % w for w in got),
                                                     words))
        elif line.startswith('fault:'):
            listing, message = [part.strip() for part in line[6:].split('|', 1)]
            listing = listing.replace('\\n', '\n')
            faults += 1
            try:
                words = asm68k.assemble(0x010000, listing)
                check(False, '%r assembled to %d words' % (listing, len(words)))
            except asm68k.Asm68kError as e:
                check(message in str(e), '%r: %s, not %s' % (listing, e, message))
    check(forms > 150 and faults > 20, 'the table read: %d forms, %d faults' % (forms, faults))
    missing = sorted(set(asm68k.MNEMONICS) - covered)
    check(not missing, 'mnemonics without a form in the table: %s' % ' '.join(missing))


def listing_cases(asm68k):
    code = asm68k.Listing(0x020000, '''
    start:  LEA     table(PC),A0    ; the four bytes below
            MOVEQ   #2,D0
    loop:   MOVE.B  (A0)+,D1
            DBRA    D0,loop

            BRA.S   done
            NOP
    done:
            RTS
    table:  DC.B    1,2,3,4
    ''')
    check(code.words == [0x41FA, 0x0010, 0x7002, 0x1218, 0x51C8, 0xFFFC, 0x6002, 0x4E71,
                         0x4E75, 0x0102, 0x0304], 'labels: words')
    check((code.address('start'), code.address('loop'), code.address('done'),
           code.address('table'), code.end()) == (0x020000, 0x020006, 0x020010, 0x020012,
                                                  0x020016), 'labels: addresses')
    try:
        code.address('missing')
        check(False, 'an unknown label has no address')
    except asm68k.Asm68kError:
        pass
    words = asm68k.assemble(0x030000, '''
            MOVE.W  #count,D0
            LEA     buffer.w,A0
            BTST    #bit,$DC5C.w
            BRA.S   *+4
            MOVE.W  D0,buffer+2.w
            MOVEQ   #count-8,D1
    ''', {'count': 7, 'buffer': 0xD584, 'bit': 5})
    check(words == [0x303C, 0x0007, 0x41F8, 0xD584, 0x0838, 0x0005, 0xDC5C, 0x6002, 0x31C0,
                    0xD586, 0x72FF], 'symbols and expressions')


def image_cases(image):
    img = image.Image()
    code = img.code(0x1F0000, '''
            ADDQ.W  #1,COUNTER.w
            RTE
    ''', COUNTER=0xB016)
    check(bytes(img.data[0x1F0000:0x1F0006]) == bytes((0x52, 0x78, 0xB0, 0x16, 0x4E, 0x73)) and
          code.end() == 0x1F0006, 'an image\'s code put where it is assembled')


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    cart = os.path.join(argv[1], 'cart')
    sys.path.insert(0, cart)
    import asm68k
    import image
    table_cases(asm68k, os.path.join(cart, 'asm68k_forms.txt'))
    listing_cases(asm68k)
    image_cases(image)
    for f in failures:
        sys.stderr.write('asm68k_test: %s\n' % f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
