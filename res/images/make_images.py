#!/usr/bin/env python3
"""Writes the toolbar strips and the application icon of the desktop editor.

Each button picture is a 16 x 15 grid of palette letters below; the strips put
them side by side in button order. Run from this folder: python3 make_images.py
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


png('toolbar.png', strip(MAIN))
png('toolbar_ip.png', strip(IN_PLACE))
png('vorn.png', icon())
