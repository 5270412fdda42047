#!/usr/bin/env python3
"""Writes the two font subsets of the default style, assets/ystyle/DejaVuSans.ttf and
DejaVuSans-Bold.ttf, from the DejaVu fonts of Debian's "fonts-dejavu-core".

A subset keeps printable ASCII, every character the single-byte code pages decode to (read from
io/text/YCodePageTables.cpp), the bullet, the ellipsis, the four arrows and U+FFFD. Hinting
instructions and layout tables are left out: glyphs are rendered with the auto-hinter and without
kerning. Needs pyftsubset (Debian "fonttools"); its output is the same run to run. The output is
committed, so the build needs neither this script nor any installed font.

    scripts/subset-fonts.py [source folder, default /usr/share/fonts/truetype/dejavu]"""
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
source = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/fonts/truetype/dejavu'

with open(os.path.join(root, 'io', 'text', 'YCodePageTables.cpp'), encoding='utf-8') as f:
    points = {int(p, 16) for p in re.findall(r'0x([0-9A-Fa-f]{4})', f.read())}
points |= set(range(0x20, 0x7F))
points |= {0x25CF, 0x2026, 0x2190, 0x2191, 0x2192, 0x2193, 0xFFFD}
unicodes = ','.join('U+%04X' % p for p in sorted(points))

for name in ('DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'):
    subprocess.run(['pyftsubset', os.path.join(source, name), '--unicodes=' + unicodes,
                    '--no-hinting', '--layout-features=', '--drop-tables+=GSUB,GPOS,GDEF,kern',
                    '--name-IDs=*', '--name-languages=*', '--notdef-outline',
                    '--output-file=' + os.path.join(root, 'assets', 'ystyle', name)], check=True)
print('%d code points' % len(points))
