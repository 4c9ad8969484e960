"""The cartridge's start: the vectors, the header, the start-up table that
the reset routine writes through, the sound driver and the image's own
exception and vertical-blank handlers."""

import z80_sound_driver

from game_map import port, ram, rom
from image import SYNTHETIC_CODE


VBLANK_HANDLER = SYNTHETIC_CODE
LEVEL5_VECTOR = 0x000074
LEVEL5_HANDLER = 0x0000FC


def start_up(img):
    """The vectors, the header, the start-up table, the sound driver and the
    exception handlers."""
    # Vectors: every exception to a bare RTE, vertical blank to the handler.
    for vector in range(2, 64):
        img.put32(4 * vector, SYNTHETIC_CODE + 0x100)
    img.put32(0, ram.kGameStackTop)
    img.put32(4, rom.kResetRoutine)
    img.put32(0x78, VBLANK_HANDLER)
    # The level-5 interrupt (which the console never raises) returns from
    # an RTE in the reserved last vector, so that the vector's high word is
    # 0: the panel sheet's drawings pass $000074 as a tile descriptor and
    # must find no tiles there.
    img.put32(LEVEL5_VECTOR, LEVEL5_HANDLER)
    img.code(LEVEL5_HANDLER, 'RTE')
    img.data[0x100:0x110] = b'SEGA MEGA DRIVE '
    img.data[0x120:0x140] = b'SYNTHETIC TEST CARTRIDGE        '

    # Start-up table.
    t = rom.kStartupTable
    img.words(t, (0x8000, 0x3FFF, 0x0100))
    for i, a in enumerate((port.kZ80Ram, port.kZ80BusRequest, port.kZ80Reset, port.kVdpData,
                            port.kVdpControl)):
        img.put32(t + 6 + 4 * i, a)
    vdp = (0x04, 0x14, 0x30, 0x3C, 0x07, 0x6C, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00,
           0x81, 0x37, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00)
    img.data[t + 0x1A:t + 0x32] = bytes(vdp)
    img.put32(t + 0x32, 0x40000000)               # VRAM write at 0
    z80_idle = bytes((0xF3, 0x18, 0xFE))            # DI; JR $ (replaced by the driver)
    img.data[t + 0x36:t + 0x5C] = z80_idle + bytes(38 - len(z80_idle))
    img.put32(t + 0x5C, 0x81048F02)               # registers 1 and 15
    img.put32(t + 0x60, 0xC0000000)               # CRAM write at 0
    img.put32(t + 0x64, 0x40000010)               # VSRAM write at 0
    img.data[t + 0x68:t + 0x6C] = bytes((0x9F, 0xBF, 0xDF, 0xFF))

    # Sound driver.
    driver = z80_sound_driver.image()
    at = rom.kDriverImage
    img.data[at:at + len(driver)] = driver

    # The image's own code: the vertical-blank handler counts frames.
    img.code(VBLANK_HANDLER, """
            ADDQ.W  #1,kFrameCounter.w
            RTE
    """)
    img.code(SYNTHETIC_CODE + 0x100, 'RTE')
