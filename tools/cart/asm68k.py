"""The image's own 68000 code as words: items of words, labels and
branches to them."""


def assemble(at, items):
    """68000 words from items: a word, a tuple of words, ('label', name),
    ('bsr', name), ('bcc', opcode, name) for a short branch whose opcode's
    low byte takes the displacement, ('dbcc', opcode, name) (also a word
    branch: its opcode with a zero low byte) and ('abs', address or name)
    for a long address."""
    labels, size = {}, 0
    for item in items:
        if isinstance(item, tuple) and item and item[0] == 'label':
            labels[item[1]] = at + size
        elif isinstance(item, tuple) and item and item[0] in ('bsr', 'dbcc', 'abs'):
            size += 4
        elif isinstance(item, tuple) and item and item[0] == 'bcc':
            size += 2
        elif isinstance(item, tuple):
            size += 2 * len(item)
        else:
            size += 2
    out, pc = [], at
    for item in items:
        if isinstance(item, tuple) and item and item[0] == 'label':
            continue
        if isinstance(item, tuple) and item and item[0] == 'bsr':
            out += [0x6100, (labels[item[1]] - (pc + 2)) & 0xFFFF]
        elif isinstance(item, tuple) and item and item[0] == 'dbcc':
            out += [item[1], (labels[item[2]] - (pc + 2)) & 0xFFFF]
        elif isinstance(item, tuple) and item and item[0] == 'abs':
            address = labels[item[1]] if isinstance(item[1], str) else item[1]
            out += [address >> 16, address & 0xFFFF]
        elif isinstance(item, tuple) and item and item[0] == 'bcc':
            disp = labels[item[2]] - (pc + 2)
            assert -128 <= disp <= 127 and disp != 0, item
            out.append(item[1] | disp & 0xFF)
        elif isinstance(item, tuple):
            out += list(item)
        else:
            out.append(item)
        pc = at + 2 * len(out)
    return out
