#!/usr/bin/env python3
"""Assembles the launcher's fonts from the Debian font packages.

    gen_launcher_fonts.py OUT_DIR JP_RANGES_TOOL STAMP

OUT_DIR is the assets' fonts folder. Each font is taken from the package
scripts/setup.sh installs, under the file name the launcher loads, with the
package's licence beside it as NAME.LICENSE.txt:

  LatoLatin-Regular.ttf          Lato Regular (fonts-lato), subset to the
                                 base font's ranges U+0020-00FF, U+2010-2027
  NotoSansSymbols2-Regular.ttf   Noto Sans Symbols 2 (fonts-noto-core)
  NotoSansJP-Subset.ttf          Noto Sans CJK JP (fonts-noto-cjk), subset to
                                 the ranges JP_RANGES_TOOL prints
  NotoColorEmoji.ttf             Noto Color Emoji (fonts-noto-color-emoji),
                                 the colour emoji provider's bitmap font

A source font that is not installed is skipped with a note (the launcher then
draws without it); the subsets need fontTools (python3-fonttools). STAMP is
written last so that the build knows the step ran.
"""
import os
import shutil
import subprocess
import sys

FONTS = '/usr/share/fonts'
DOC = '/usr/share/doc'
BASE_RANGES = [(0x0020, 0x00FF), (0x2010, 0x2027)]


def read_ranges(tool):
    """The "first-last" hexadecimal pairs the tool prints, one a line."""
    listing = subprocess.run([tool], check=True, capture_output=True, text=True).stdout
    out = []
    for line in listing.splitlines():
        line = line.strip()
        if line:
            first, last = line.split('-')
            out.append((int(first, 16), int(last, 16)))
    return out


def subset(source, number, ranges, target):
    from fontTools import subset as ft_subset
    from fontTools.ttLib import TTFont
    options = ft_subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.notdef_outline = True
    options.font_number = number
    font = ft_subset.load_font(source, options)
    sub = ft_subset.Subsetter(options)
    sub.populate(unicodes=[c for a, b in ranges for c in range(a, b + 1)])
    sub.subset(font)
    ft_subset.save_font(font, target, options)
    TTFont(target).close()


def licence(package, target):
    src = os.path.join(DOC, package, 'copyright')
    if os.path.isfile(src):
        shutil.copyfile(src, target + '.LICENSE.txt')


def main(argv):
    if len(argv) != 4:
        print('usage: gen_launcher_fonts.py OUT_DIR JP_RANGES_TOOL STAMP', file=sys.stderr)
        return 2
    out, jp_ranges, stamp = argv[1:]
    os.makedirs(out, exist_ok=True)
    jobs = [
        ('LatoLatin-Regular.ttf', 'fonts-lato', FONTS + '/truetype/lato/Lato-Regular.ttf', 0,
         BASE_RANGES),
        ('NotoSansSymbols2-Regular.ttf', 'fonts-noto-core',
         FONTS + '/truetype/noto/NotoSansSymbols2-Regular.ttf', None, None),
        ('NotoSansJP-Subset.ttf', 'fonts-noto-cjk',
         FONTS + '/opentype/noto/NotoSansCJK-Regular.ttc', 0, read_ranges(jp_ranges)),
        ('NotoColorEmoji.ttf', 'fonts-noto-color-emoji',
         FONTS + '/truetype/noto/NotoColorEmoji.ttf', None, None),
    ]
    for name, package, source, number, ranges in jobs:
        target = os.path.join(out, name)
        if not os.path.isfile(source):
            print('launcher fonts: %s not installed (package %s); %s is left out' %
                  (source, package, name))
            continue
        if ranges is None:
            shutil.copyfile(source, target)
        else:
            try:
                subset(source, number, ranges, target)
            except ImportError:
                print('launcher fonts: fontTools (python3-fonttools) missing; %s is left out' %
                      name)
                continue
        licence(package, target)
    with open(stamp, 'w') as f:
        f.write('fonts\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
