#!/usr/bin/env python3
"""The Z80 page generator and the synthetic-cartridge tool: the generator's
rules on small images the driver does not contain (a doubled index prefix,
$FF bytes, the mirror offsets), and the cartridge's size, CRC, driver and
start-up table, with a malformed CRC refused.

usage: z80_tools_test.py PATH/TO/tools
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def generator_cases(gen):
    # DD DD then LD IX,nn; an $FF; a CALL; a JR backwards past $0000.
    image = bytes([0xDD, 0xDD, 0x21, 0x34, 0x12, 0xFF, 0xCD, 0xAA, 0x00, 0x18, 0xF5])
    page0 = gen.driver_page(0, image)
    page8 = gen.driver_page(8, image)
    # The lone prefix: both prefix bytes in its guard, 4 cycles, PC + 1, R + 1.
    check('z80p::ram(0x0000) == 0xDD && z80p::ram(0x0001) == 0xDD) {\n'
          '            z80p::step(4, 0x0001, 1);' in page0, 'doubled prefix at $0000')
    check('case 0x0001: {  // LD IX,nn' in page0, 'second prefix begins LD IX,nn')
    check('case 0x0005: {  // RST 38h' in page0, '$FF compiles as RST 38h')
    # Mirror: the return address and the fall-through carry $2000, the
    # absolute target does not; the relative target wraps inside the mirror.
    check('sms_write8(g_z80.sp, 0x09);' in page8 and 'sms_write8(uint16_t(g_z80.sp + 1), 0x20);'
          in page8 and 'g_z80.pc = 0x00AA;' in page8, 'CALL in the mirror')
    check('g_z80.pc = 0x2000;' in page8, 'JR $-9 at $2009 lands on $2000')
    check('g_z80.pc = 0x0000;' in page0, 'JR $-9 at $0009 lands on $0000')
    # Every entry tests $00 first, in the one-step function and in the run.
    for page in (page0, page8):
        step, run = page.split('// The same variants')
        cases = step.split('    case ')[1:]
        check(all('return z80p::nop_step(' in c.split('\n')[1] for c in cases), 'NOP variant first')
        labels = run.split('\nat_')[1:]

        def nop_first(label):
            lines = label.split('\n')
            at = [k for k, line in enumerate(lines) if 'z80p::run_begin(' in line]
            return at and 'if (z80p::ram(' in lines[at[0] + 1] and '== 0x00) {' in lines[at[0] + 1]
        check(len(labels) == len(cases) and all(nop_first(c) for c in labels),
              'NOP variant first in the run')
    # The run goes straight on to a successor it has a label for: the JR at
    # $0009 to $0000; the CALL at $0006 to $00AA, where the image has no
    # instruction, through the dispatch.
    run0 = page0.split('// The same variants')[1]
    jr = run0.split('\nat_0009: ')[1].split('\nat_')[0]
    check('if (g_z80.pc == 0x0000) goto at_0000;' in jr, 'JR goes straight to its target')
    call = run0.split('\nat_0006: ')[1].split('\nat_')[0]
    check('goto at_00AA' not in call and 'goto dispatch;' in call,
          'CALL target without a label goes through dispatch')
    # Stretches of the driver: the streaming loop's first one tests its
    # budget up to its last instruction and its guard again after the write
    # through IX; the second writes only the chip's data port; the record
    # load writes RAM ($009D) and tests again. Operands without a MEMPTR
    # rule are read when they run (the 68000 rewrites the step at $008E).
    driver = gen.driver_page(0, gen.z80_sound_driver.image()).split('// The same variants')[1]

    def stretch(at):
        return driver.split('\nat_%04X: ' % at)[1].split('    z80p::run_begin(')[0]
    stream, step, record = stretch(0x007D), stretch(0x0089), stretch(0x006B)
    check('if (h + 44 < end && z80p::ram_is(0x007D, ' in stream, 'streaming budget')
    check(stream.count('if (!(z80p::ram_is(0x0081, ') == 1 and 'goto at_0081;' in stream,
          'guard tested again after the write through IX')
    check('if (!(' not in step and 'g_z80.a = z80p::add8(g_z80.a, z80p::ram(0x008E), 0);' in step,
          'a chip port write needs no new test; the step is read as it runs')
    check(record.count('if (!(') == 1, 'a RAM write tests the rest again')
    check('z80p::run_begin(' in driver.split('\nat_0095: ')[1].split('\nat_')[0] and
          'const uint64_t c0' not in driver.split('\nat_0095: ')[1].split('\nat_')[0],
          'a jump target with no stretch behind it runs alone')
    stats = {}
    gen.driver_page(0, gen.z80_sound_driver.image(), stats)
    check(stats['nop'] + stats['single'] + stats['pair'] + stats['untranslated'] == 1024,
          'page 00 accounts for 1024 addresses')
    check(gen.nop_page(9).count('z80p::nop_page<0x2400>()') == 1, 'NOP page 09 base')


def cartridge_cases(tools):
    import z80_sound_driver
    with tempfile.TemporaryDirectory() as tmp:
        for crc in ('00000000', 'DEADBEEF', '1234abcd'):
            out = os.path.join(tmp, 'cart.bin')
            subprocess.run([sys.executable, os.path.join(tools, 'cart', 'make_synthetic_cart.py'), out,
                            '--crc', crc], check=True)
            data = open(out, 'rb').read()
            check(len(data) == 0x200000, 'size with %s' % crc)
            check(zlib.crc32(data) == int(crc, 16), 'CRC forced to %s' % crc)
        driver = z80_sound_driver.image()
        check(data[0x025576:0x025576 + len(driver)] == driver, 'driver at $025576')
        check(struct.unpack('>II', data[0:8]) == (0xFFFFFDC0, 0x000200), 'vectors')
        addresses = struct.unpack('>5I', data[0x28E + 6:0x28E + 26])
        check(addresses == (0xA00000, 0xA11100, 0xA11200, 0xC00000, 0xC00004),
              'start-up table addresses')
        bad = subprocess.run([sys.executable, os.path.join(tools, 'cart', 'make_synthetic_cart.py'),
                              os.path.join(tmp, 'bad.bin'), '--crc', '12345'],
                             capture_output=True, text=True)
        check(bad.returncode != 0 and '8 hexadecimal digits' in bad.stderr and
              not os.path.exists(os.path.join(tmp, 'bad.bin')), 'malformed CRC refused')


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    tools = os.path.abspath(argv[1])
    sys.path.insert(0, os.path.join(tools, 'gen'))
    sys.path.insert(0, os.path.join(tools, 'cart'))
    import gen_z80_pages
    generator_cases(gen_z80_pages)
    cartridge_cases(tools)
    for f in failures:
        sys.stderr.write('z80_tools_test: FAILED %s\n' % f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
