#!/usr/bin/env python3
"""Writes the toolbar strips, the application icon and the logo of the desktop editor.

Each button picture is a 16 x 15 grid of palette letters below; the strips put
them side by side in button order. The logo (bitmap FMTLOGOU, 144 x 96 in 16
colours) is drawn by logo() below. Run from this folder: python3 make_images.py
"""
import struct
import zlib

PALETTE = {
    '.': (192, 192, 192, 0),  # transparent
    'k': (0, 0, 0, 255),
    'w': (255, 255, 255, 255),
    'g': (128, 128, 128, 255),
    'y': (255, 255, 0, 255),
    'o': (128, 128, 0, 255),
    'b': (0, 0, 128, 255),
    'B': (0, 0, 255, 255),
    'r': (128, 0, 0, 255),
    'R': (255, 0, 0, 255),
    'c': (0, 128, 128, 255),
    'G': (0, 128, 0, 255),
}

IMAGES = {
    'new': [
        "................",
        "...kkkkkkk......",
        "...kwwwwwkk.....",
        "...kwwwwwkwk....",
        "...kwwwwwkkkk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
        "................",
    ],
    'open': [
        "................",
        "..........kkk...",
        ".........k...k.k",
        "..............kk",
        "..kkk........kkk",
        ".kyyykkkkkk.....",
        ".kyyyyyyyyk.....",
        ".kyyykkkkkkkkk..",
        ".kyykooooooooook",
        ".kyk.ooooooooook",
        ".kykooooooooook.",
        ".kk.oooooooook..",
        ".kkoooooooook...",
        ".kkkkkkkkkkk....",
        "................",
    ],
    'save': [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kcckwwwwwwkcck.",
        ".kcckwwwwwwkcck.",
        ".kcckwwwwwwkcck.",
        ".kcckwwwwwwkcck.",
        ".kcccckkkkcccck.",
        ".kcccccccccccck.",
        ".kcckkkkkkkkcck.",
        ".kcckwwkkkwkcck.",
        ".kcckwwkkkwkcck.",
        ".kcckwwkkkwkcck.",
        "..kkkkkkkkkkkkk.",
        "................",
        "................",
    ],
    'print': [
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwkkkkwk....",
        "....kwwwwwwk....",
        "...kkkkkkkkkk...",
        "..kwwwwwwwwwwk..",
        ".kkkkkkkkkkkkkk.",
        ".kwwwwwwwwwwGwk.",
        ".kwwwwwwwwwwwwk.",
        ".kggggggggggggk.",
        ".kkkkkkkkkkkkkk.",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
        "................",
    ],
    'preview': [
        "................",
        ".kkkkkkkkk......",
        ".kwwwwwwwk......",
        ".kwkkkkkwk......",
        ".kwwwkkkkk......",
        ".kwwkwwwwwk.....",
        ".kwkwwwwwwwk....",
        ".kwkwwwwwwwk....",
        ".kwkwwwwwwwk....",
        ".kwwkwwwwwk.....",
        ".kwwwkkkkkkk....",
        ".kkkkkkkkk.kk...",
        "............kk..",
        ".............kk.",
        "................",
    ],
    'find': [
        "................",
        "...kkk....kkk...",
        "..kgggk..kgggk..",
        "..kgggk..kgggk..",
        ".kkkkkkkkkkkkkk.",
        ".kwkgggkkgggkwk.",
        ".kwkgggkkgggkwk.",
        ".kkkgggkkgggkkk.",
        ".kgggggk.kgggggk",
        ".kgggggk.kgggggk",
        ".kgggggk.kgggggk",
        ".kkkkkkk.kkkkkkk",
        "................",
        "................",
        "................",
    ],
    'cut': [
        "................",
        "....k.....k.....",
        "....k.....k.....",
        "....k.....k.....",
        ".....k...k......",
        ".....k...k......",
        "......k.k.......",
        ".......k........",
        "......k.k.......",
        "....RRR.RRR.....",
        "...R..R.R..R....",
        "...R..R.R..R....",
        "...R..R.R..R....",
        "....RR...RR.....",
        "................",
    ],
    'copy': [
        "................",
        "kkkkkk..........",
        "kwwwwkk.........",
        "kwkkwkwk........",
        "kwwwwkkkkk......",
        "kwkkkkwwwkk.....",
        "kwwwwkwwwkwk....",
        "kwkkkkwkkkkkk...",
        "kwwwwkwwwwwwk...",
        "kkkkkkwkkkkwk...",
        ".....kwwwwwwk...",
        ".....kwkkkkwk...",
        ".....kwwwwwwk...",
        ".....kkkkkkkk...",
        "................",
    ],
    'paste': [
        "................",
        ".....kkkk.......",
        ".kkkkyyyykkkk...",
        ".koookkkkoook...",
        ".kooooooooook...",
        ".koooookkkkkkk..",
        ".kooooowwwwwkwk.",
        ".kooooowkkkwkkkk",
        ".kooooowwwwwwwwk",
        ".kooooowkkkkkkwk",
        ".kooooowwwwwwwwk",
        ".kooooowkkkkkkwk",
        "..kkkkkwwwwwwwwk",
        "......kkkkkkkkkk",
        "................",
    ],
    'undo': [
        "................",
        "................",
        "....b...........",
        "...bb...........",
        "..bbbbbbbbb.....",
        ".bbbbbbbbbbbb...",
        "..bbbbbbbbbbbb..",
        "...bb......bbb..",
        "....b.......bb..",
        "............bb..",
        "...........bbb..",
        "..........bbb...",
        "........bbbb....",
        "................",
        "................",
    ],
    'beautify': [
        "................",
        ".BBBBB..........",
        ".BBBBB.kkkkkkkk.",
        "................",
        ".BBBBB..........",
        ".BBBBB.kkkkk....",
        "................",
        ".......kkkkkkk..",
        "................",
        ".BBBBB..........",
        ".BBBBB.kkkkkkkk.",
        "................",
        ".......kkkkk....",
        "................",
        "................",
    ],
    'help': [
        "................",
        ".k..............",
        ".kk.......kkkk..",
        ".kwk.....kk..kk.",
        ".kwwk....kk..kk.",
        ".kwwwk......kk..",
        ".kwwwwk....kk...",
        ".kwwwwwk...kk...",
        ".kwwwkkkk.......",
        ".kwkwk.....kk...",
        ".kk.kwk....kk...",
        ".k...kwk........",
        ".....kwk........",
        "......k.........",
        "................",
    ],
    'about': [
        "................",
        "......bbbb......",
        "....bbwwwwbb....",
        "...bwwwbbwwwb...",
        "...bwwwbbwwwb...",
        "..bwwwwwwwwwwb..",
        "..bwwwbbbwwwwb..",
        "..bwwwwbbwwwwb..",
        "..bwwwwbbwwwwb..",
        "..bwwwwbbwwwwb..",
        "...bwwbbbbwwb...",
        "...bwwwwwwwwb...",
        "....bbwwwwbb....",
        "......bbbb......",
        "................",
    ],
}

MAIN = ['new', 'open', 'save', 'print', 'preview', 'find', 'cut', 'copy', 'paste',
        'undo', 'beautify', 'help']
IN_PLACE = ['cut', 'copy', 'paste', 'about', 'help']


def png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b''.join(b'\0' + b''.join(bytes(PALETTE[c]) for c in row) for row in rows)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def strip(names):
    for name in names:
        art = IMAGES[name]
        assert len(art) == 15 and all(len(r) == 16 for r in art), name
    return [''.join(IMAGES[n][y] for n in names) for y in range(15)]


def scale(rows, factor):
    return [''.join(c * factor for c in row) for row in rows for _ in range(factor)]


def icon():
    art = [row + '.' for row in IMAGES['beautify']] + ['.' * 17]
    rows = [''.join('w' if c == '.' else c for c in row[:16]) for row in art[:16]]
    rows = ['k' * 16] + ['k' + r[1:15] + 'k' for r in rows[1:15]] + ['k' * 16]
    return scale(rows, 4)


# The 16 colours of the logo, by name; index = position.
COLOURS16 = [
    ('black', (0, 0, 0)), ('maroon', (128, 0, 0)), ('green', (0, 128, 0)),
    ('olive', (128, 128, 0)), ('navy', (0, 0, 128)), ('purple', (128, 0, 128)),
    ('teal', (0, 128, 128)), ('silver', (192, 192, 192)), ('grey', (128, 128, 128)),
    ('red', (255, 0, 0)), ('lime', (0, 255, 0)), ('yellow', (255, 255, 0)),
    ('blue', (0, 0, 255)), ('fuchsia', (255, 0, 255)), ('aqua', (0, 255, 255)),
    ('white', (255, 255, 255)),
]
C16 = {name: i for i, (name, _) in enumerate(COLOURS16)}


def png16(path, pixels):
    """A 4-bit palette PNG of rows of colour indices."""
    height, width = len(pixels), len(pixels[0])
    raw = b''
    for row in pixels:
        packed = bytes((row[x] << 4) | (row[x + 1] if x + 1 < width else 0)
                       for x in range(0, width, 2))
        raw += b'\0' + packed

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    palette = b''.join(bytes(rgb) for _, rgb in COLOURS16)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 4, 3, 0, 0, 0)))
        f.write(chunk(b'PLTE', palette))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def logo():
    """A raised panel: a large V on the left, formatted SQL on the right
    (keywords right-aligned on one column, the rest of each line after it)."""
    w, h = 144, 96
    px = [[C16['silver']] * w for _ in range(h)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(h, y1)):
            for x in range(max(0, x0), min(w, x1)):
                px[y][x] = colour

    # The bevel: white on the top and left, grey and black on the bottom and right.
    rect(0, 0, w, 1, C16['white'])
    rect(0, 0, 1, h, C16['white'])
    rect(0, h - 1, w, h, C16['black'])
    rect(w - 1, 0, w, h, C16['black'])
    rect(1, h - 2, w - 1, h - 1, C16['grey'])
    rect(w - 2, 1, w - 1, h - 1, C16['grey'])
    # The panel inside: white paper with a teal margin line.
    rect(6, 6, w - 6, h - 6, C16['white'])
    rect(62, 10, 63, h - 10, C16['teal'])

    # The V: two strokes meeting at the bottom, navy with a blue face.
    top, bottom, thick = 14, 82, 8
    for y in range(top, bottom):
        t = (y - top) / (bottom - top)
        left = round(10 + t * 18)
        right = round(54 - t * 18)
        for x0 in (left, right - thick):
            rect(x0, y, x0 + thick, y + 1, C16['navy'])
            rect(x0 + 2, y, x0 + thick - 2, y + 1, C16['blue'])

    # Formatted lines: keyword (right-aligned at the column), then the text.
    column = 92
    lines = [(18, 30), (10, 38), (14, 24), (18, 34), (10, 20), (22, 28)]
    for i, (keyword, text) in enumerate(lines):
        y = 16 + i * 11
        rect(column - keyword, y, column, y + 5, C16['blue'])
        rect(column + 4, y, min(column + 4 + text, w - 10), y + 5, C16['black'])
    return px


png('toolbar.png', strip(MAIN))
png('toolbar_ip.png', strip(IN_PLACE))
png('vorn.png', icon())
png16('fmtlogou.png', logo())
