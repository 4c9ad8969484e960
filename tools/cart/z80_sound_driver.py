"""The game's Z80 sound driver as this project describes it: the 689 bytes
the 68000 copies from ROM $025576 into Z80 RAM $0000-$02B0.

The driver streams 8-bit samples from the cartridge through the bank window
into the YM2612 DAC, each byte translated through a 256-byte table in Z80
RAM, and between two samples runs a request handler (key off, patch load,
frequency, volume, key on) when the 68000 has stored $00D1 into the target
word at $0096. The addresses the 68000 side writes (request block
$0002-$0022, sample records $0023-$0028, operand bytes $0083, $008E,
$0091-$0092, $009D and the target word $0096-$0097) are fixed; the code is
laid out so that every entry point sits at the address the 68000 side and
the streaming loop rely on.

image() returns the bytes; the page generator decodes them at every address
and the synthetic-cartridge tool puts them at ROM $025576.
"""

IMAGE_SIZE = 689


class Assembler:
    """A two-pass byte assembler: items are bytes, label words, relative
    offsets to labels, and origins that pad with $00 up to an address."""

    def __init__(self):
        self.items = []
        self.labels = {}

    def org(self, address):
        self.items.append(('org', address))

    def label(self, name):
        self.items.append(('label', name))

    def b(self, *values):
        for v in values:
            self.items.append(('byte', v))

    def w(self, value):  # a word, low byte first; value may be a label
        self.items.append(('word', value))

    def rel(self, name):  # signed offset from the next byte to a label
        self.items.append(('rel', name))

    def assemble(self):
        for final in (False, True):
            out = bytearray()
            for kind, v in self.items:
                if kind == 'org':
                    if len(out) > v:
                        raise ValueError('code overruns $%04X (at $%04X)' % (v, len(out)))
                    out += bytes(v - len(out))
                elif kind == 'label':
                    if not final:
                        self.labels[v] = len(out)
                    elif self.labels[v] != len(out):
                        raise ValueError('label %s moved' % v)
                elif kind == 'byte':
                    out.append(v & 0xFF)
                elif kind == 'word':
                    value = self.labels.get(v, 0) if isinstance(v, str) else v
                    out += bytes((value & 0xFF, value >> 8 & 0xFF))
                elif kind == 'rel':
                    target = self.labels.get(v, len(out) + 1)
                    offset = target - (len(out) + 1)
                    if final and not -128 <= offset <= 127:
                        raise ValueError('branch to %s out of range' % v)
                    out.append(offset & 0xFF)
        return bytes(out)


# Opcodes the description uses.
def busy_wait(a, name):
    """BIT 7,(IX+0) / JR NZ back: the YM2612 busy bit (27 cycles when clear)."""
    a.label(name)
    a.b(0xDD, 0xCB, 0x00, 0x7E)
    a.b(0x20)
    a.rel(name)


def walk_mask(a, tag, mask, body):
    """Walks the set bits of the mask byte from bit 0 upward with E = channel
    code, until no set bit remains above the current one; the body runs with
    the remaining mask saved on the stack."""
    a.b(0x1E, 0xFF)              # LD E,$FF
    a.b(0x3A); a.w(mask)         # LD A,(mask)
    a.label(tag + '_next')
    a.b(0xB7)                    # OR A
    a.b(0x28); a.rel(tag + '_done')  # JR Z,done
    a.b(0x1C)                    # INC E
    a.b(0xCB, 0x3F)              # SRL A
    a.b(0x30); a.rel(tag + '_next')  # JR NC,next
    a.b(0xF5)                    # PUSH AF
    body()
    a.b(0xF1)                    # POP AF
    a.b(0x18); a.rel(tag + '_next')  # JR next
    a.label(tag + '_done')


def build():
    a = Assembler()
    a.org(0x0000)
    a.b(0x18); a.rel('start')                # JR start
    a.b(0x00, 0x00, 0x00, 0x00, 0x00)        # request masks $0002-$0006
    a.b(*([0xFF] * 7))                       # volumes $0007-$000D
    a.b(*([0xFF] * 14))                      # frequencies $000E-$001B
    a.b(*([0xFF] * 7))                       # patch numbers $001C-$0022
    a.b(0x00, 0x00, 0x00, 0x00, 0x00, 0x00)  # start and continuation records

    # Start-up.
    a.label('start')
    a.b(0xF3)                                # DI
    a.b(0x31); a.w(0x02B1)                   # LD SP,$02B1
    a.b(0xED, 0x46)                          # IM 0
    a.b(0x21); a.w(0x007D)                   # LD HL,$007D
    a.b(0x22); a.w(0x0096)                   # LD ($0096),HL
    a.b(0xDD, 0x21); a.w(0x4000)             # LD IX,$4000
    for reg, value, tag in ((0x2B, 0x80, 'dac'), (0x22, 0x0C, 'lfo')):
        busy_wait(a, tag + '_a')
        a.b(0xDD, 0x36, 0x00, reg)           # LD (IX+0),reg
        busy_wait(a, tag + '_d')
        a.b(0xDD, 0x36, 0x01, value)         # LD (IX+1),value
    a.b(0xFD, 0x21); a.w(0x0023)             # LD IY,$0023
    a.b(0x18); a.rel('record')               # JR record

    # Record load: the continuation record at $0067, the start record at $006B.
    a.org(0x0067)
    a.b(0xFD, 0x21); a.w(0x0026)             # LD IY,$0026
    a.label('record')
    a.b(0xFD, 0x66, 0x01)                    # LD H,(IY+1)
    a.b(0xFD, 0x6E, 0x02)                    # LD L,(IY+2)
    a.b(0x7C)                                # LD A,H
    a.b(0x17)                                # RLA: bit 15 of the address
    a.b(0xFD, 0x7E, 0x00)                    # LD A,(IY+0)
    a.b(0x17)                                # RLA: bank = address bits 22-15
    a.b(0x32); a.w(0x009D)                   # LD ($009D),A
    a.b(0xC3); a.w(0x0098)                   # JP bank entry

    # Streaming loop, one sample per pass (117 cycles).
    a.org(0x007D)
    a.b(0xDD, 0x36, 0x00, 0x2A)              # LD (IX+0),$2A
    a.b(0x5E)                                # LD E,(HL)
    a.b(0x16, 0x1F)                          # LD D,table page
    a.b(0x1A)                                # LD A,(DE)
    a.b(0xB7)                                # OR A
    a.b(0xCA); a.w(0x0067)                   # JP Z,continuation record
    a.b(0x32); a.w(0x4001)                   # LD ($4001),A
    a.b(0x79)                                # LD A,C
    a.b(0xC6, 0x00)                          # ADD A,fractional step
    a.b(0x4F)                                # LD C,A
    a.b(0x11); a.w(0x0000)                   # LD DE,whole step
    a.b(0xED, 0x5A)                          # ADC HL,DE
    a.b(0xD2); a.w(0x007D)                   # JP NC,target word

    # Bank entry.
    a.b(0x7C)                                # LD A,H
    a.b(0xF6, 0x80)                          # OR $80
    a.b(0x67)                                # LD H,A
    a.b(0x3E, 0x00)                          # LD A,bank
    a.b(0xCD); a.w(0x00AA)                   # CALL bank select
    a.b(0x3C)                                # INC A
    a.b(0x32); a.w(0x009D)                   # LD ($009D),A
    a.b(0x37, 0x3F)                          # SCF, CCF
    a.b(0xC3); a.w(0x0095)                   # JP $0095

    # Bank select: nine bits of the window address, bit 23 = 0 from carry.
    a.org(0x00AA)
    a.b(0x37, 0x3F)                          # SCF, CCF
    for _ in range(9):
        a.b(0x32); a.w(0x6000)               # LD ($6000),A
        a.b(0x1F)                            # RRA
    a.b(0xC9)                                # RET

    # Request handler.
    a.org(0x00D1)
    a.b(0xE5, 0xC5)                          # PUSH HL, PUSH BC

    def key_off():
        a.b(0x3E, 0x28)                      # LD A,$28
        a.b(0x4B)                            # LD C,E
        a.b(0xCD); a.w('ym_write')
    walk_mask(a, 'off', 0x0002, key_off)

    def patch_load():
        a.b(0xCD); a.w(0x029C)               # CALL port and index
        a.b(0x57)                            # LD D,A
        a.b(0xC6, 0xB4)                      # ADD A,$B4
        a.b(0x0E, 0x00)                      # LD C,$00
        a.b(0xCD); a.w('ym_write')
        a.b(0xCD); a.w(0x0277)               # CALL patch address
        a.b(0x7A)                            # LD A,D
        a.b(0xC6, 0x30)                      # ADD A,$30
        a.b(0x57)                            # LD D,A
        a.b(0x06, 30)                        # LD B,30
        a.label('patch_byte')
        a.b(0x4E)                            # LD C,(HL)
        a.b(0x23)                            # INC HL
        a.b(0x7A)                            # LD A,D
        a.b(0xCD); a.w('ym_write')
        a.b(0x7A)                            # LD A,D
        a.b(0xC6, 0x04)                      # ADD A,4
        a.b(0x57)                            # LD D,A
        a.b(0x78)                            # LD A,B
        a.b(0xFE, 0x03)                      # CP 3: 28 operator registers done
        a.b(0x20); a.rel('patch_same')       # JR NZ
        a.b(0x7A)                            # LD A,D
        a.b(0xC6, 0x10)                      # ADD A,$10: $A0 + index -> $B0 + index
        a.b(0x57)                            # LD D,A
        a.label('patch_same')
        a.b(0x10); a.rel('patch_byte')       # DJNZ
        # Channel 3's mode from the patch's byte 31 (bit 6: each operator
        # at a frequency of its own), whenever code 2 takes a patch.
        a.b(0x7B)                            # LD A,E
        a.b(0xFE, 0x02)                      # CP 2
        a.b(0x20); a.rel('patch_mode_kept')  # JR NZ
        a.b(0x23)                            # INC HL: byte 31
        a.b(0x7E)                            # LD A,(HL)
        a.b(0xE6, 0x40)                      # AND $40
        a.b(0x4F)                            # LD C,A
        a.b(0x3E, 0x27)                      # LD A,$27
        a.b(0xCD); a.w('ym_write')
        a.label('patch_mode_kept')
        a.b(0xDD, 0x21); a.w(0x4000)         # LD IX,$4000
    walk_mask(a, 'patch', 0x0006, patch_load)

    def frequency():
        a.b(0xCD); a.w(0x029C)               # CALL port and index
        a.b(0x57)                            # LD D,A
        a.b(0x7B)                            # LD A,E
        a.b(0x87)                            # ADD A,A
        a.b(0xC6, 0x0E)                      # ADD A,$0E
        a.b(0x6F)                            # LD L,A
        a.b(0x26, 0x00)                      # LD H,$00
        a.b(0x4E)                            # LD C,(HL)
        a.b(0x23)                            # INC HL
        a.b(0x7A)                            # LD A,D
        a.b(0xC6, 0xA4)                      # ADD A,$A4
        a.b(0xCD); a.w('ym_write')
        a.b(0x4E)                            # LD C,(HL)
        a.b(0x7A)                            # LD A,D
        a.b(0xC6, 0xA0)                      # ADD A,$A0
        a.b(0xCD); a.w('ym_write')
        # Code 2 with a patch whose byte 31 has bit 6 (channel 3 in its
        # special mode): the three extra operator frequencies ($A9/$AD,
        # $AA/$AE, $A8/$AC) two octaves, three octaves and none above the
        # channel's own, which the fourth operator keeps.
        a.b(0x7B)                            # LD A,E
        a.b(0xFE, 0x02)                      # CP 2
        a.b(0x20); a.rel('freq_plain')       # JR NZ
        a.b(0xCD); a.w(0x0277)               # CALL patch address
        a.b(0x01); a.w(31)                   # LD BC,31
        a.b(0x09)                            # ADD HL,BC
        a.b(0x7E)                            # LD A,(HL)
        a.b(0xE6, 0x40)                      # AND $40
        a.b(0x28); a.rel('freq_plain')       # JR Z
        for high, low, blocks in ((0xAD, 0xA9, 0x10), (0xAE, 0xAA, 0x18), (0xAC, 0xA8, 0x00)):
            a.b(0x3A); a.w(0x0012)           # LD A,($0012): block and F-number high
            a.b(0xC6, blocks)                # ADD A,octaves x 8
            a.b(0x4F)                        # LD C,A
            a.b(0x3E, high)                  # LD A,operator's high register
            a.b(0xCD); a.w('ym_write')
            a.b(0x3A); a.w(0x0013)           # LD A,($0013): F-number low
            a.b(0x4F)                        # LD C,A
            a.b(0x3E, low)                   # LD A,operator's low register
            a.b(0xCD); a.w('ym_write')
        a.label('freq_plain')
        a.b(0xDD, 0x21); a.w(0x4000)         # LD IX,$4000
    walk_mask(a, 'freq', 0x0005, frequency)

    def volume():
        a.b(0xCD); a.w(0x0277)               # CALL patch address
        a.b(0x01); a.w(28)                   # LD BC,28
        a.b(0x09)                            # ADD HL,BC
        a.b(0x7E)                            # LD A,(HL)
        a.b(0xE6, 0x07)                      # AND 7: algorithm
        a.b(0x06, 0x01)                      # LD B,1
        a.b(0xFE, 0x04)                      # CP 4
        a.b(0x38); a.rel('vol_count')        # JR C
        a.b(0x06, 0x02)                      # LD B,2
        a.b(0x28); a.rel('vol_count')        # JR Z
        a.b(0x06, 0x03)                      # LD B,3
        a.b(0xFE, 0x07)                      # CP 7
        a.b(0x38); a.rel('vol_count')        # JR C
        a.b(0x06, 0x04)                      # LD B,4
        a.label('vol_count')
        a.b(0x21); a.w(0x0007)               # LD HL,$0007
        a.b(0x7D)                            # LD A,L
        a.b(0x83)                            # ADD A,E
        a.b(0x6F)                            # LD L,A
        a.b(0x4E)                            # LD C,(HL)
        a.b(0xCD); a.w(0x029C)               # CALL port and index
        a.b(0xC6, 0x4C)                      # ADD A,$4C
        a.b(0x57)                            # LD D,A
        a.label('vol_write')
        a.b(0x7A)                            # LD A,D
        a.b(0xCD); a.w('ym_write')
        a.b(0x7A)                            # LD A,D
        a.b(0xD6, 0x04)                      # SUB 4
        a.b(0x57)                            # LD D,A
        a.b(0x10); a.rel('vol_write')        # DJNZ
        a.b(0xDD, 0x21); a.w(0x4000)         # LD IX,$4000
    walk_mask(a, 'vol', 0x0004, volume)

    a.b(0x3A); a.w(0x0003)                   # LD A,($0003)
    a.b(0xCB, 0x77)                          # BIT 6,A
    a.b(0x28); a.rel('dac_kept')             # JR Z
    a.b(0x3E, 0x2B)                          # LD A,$2B
    a.b(0x0E, 0x00)                          # LD C,$00
    a.b(0xCD); a.w('ym_write')
    a.label('dac_kept')

    def key_on():
        a.b(0x7B)                            # LD A,E
        a.b(0xC6, 0xF0)                      # ADD A,$F0
        a.b(0x4F)                            # LD C,A
        a.b(0x3E, 0x28)                      # LD A,$28
        a.b(0xCD); a.w('ym_write')
    walk_mask(a, 'on', 0x0003, key_on)
    a.b(0xC3); a.w(0x0265)                   # JP exit

    # Register write: register A, value C, through the port pair at IX.
    a.label('ym_write')
    busy_wait(a, 'wr_a')
    a.b(0xDD, 0x77, 0x00)                    # LD (IX+0),A
    busy_wait(a, 'wr_d')
    a.b(0xDD, 0x71, 0x01)                    # LD (IX+1),C
    a.b(0xC9)                                # RET

    # Exit: the bank to reselect, target word back to streaming.
    a.org(0x0265)
    a.b(0x3A); a.w(0x009D)                   # LD A,($009D)
    a.b(0x3D)                                # DEC A
    a.b(0x32); a.w(0x009D)                   # LD ($009D),A
    a.b(0x21); a.w(0x007D)                   # LD HL,$007D
    a.b(0x22); a.w(0x0096)                   # LD ($0096),HL
    a.b(0xC1, 0xE1)                          # POP BC, POP HL
    a.b(0xC3); a.w(0x0098)                   # JP bank entry

    # Patch address of channel code E: $09C260 + 32 x patch number, bank $13.
    a.org(0x0277)
    a.b(0x26, 0x00)                          # LD H,$00
    a.b(0x7B)                                # LD A,E
    a.b(0xC6, 0x1C)                          # ADD A,$1C
    a.b(0x6F)                                # LD L,A
    a.b(0x6E)                                # LD L,(HL)
    for _ in range(5):
        a.b(0xCB, 0x25, 0xCB, 0x14)          # SLA L, RL H
    a.b(0x01); a.w(0xC260)                   # LD BC,$C260
    a.b(0x09)                                # ADD HL,BC
    a.b(0x3E, 0x13)                          # LD A,$13
    a.b(0xC3); a.w(0x00AA)                   # JP bank select

    # Port pair and index of channel code E.
    a.org(0x029C)
    a.b(0x7B)                                # LD A,E
    a.b(0xFE, 0x03)                          # CP 3
    a.b(0xD8)                                # RET C
    a.b(0xDD, 0x23, 0xDD, 0x23)              # INC IX, INC IX
    a.b(0xD6, 0x04)                          # SUB 4
    a.b(0xC9)                                # RET
    a.b(0xFF)
    a.org(IMAGE_SIZE)
    return a.assemble()


_IMAGE = None


def image():
    global _IMAGE
    if _IMAGE is None:
        _IMAGE = build()
        assert len(_IMAGE) == IMAGE_SIZE
    return _IMAGE


if __name__ == '__main__':
    data = image()
    for at in range(0, len(data), 16):
        print('%04X ' % at + ' '.join('%02X' % v for v in data[at:at + 16]))
