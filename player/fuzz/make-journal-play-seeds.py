#!/usr/bin/env python3
"""Writes the seeds of fuzz-journal-play into corpus/fuzz-journal-play beside this script:
journals of the tests' printer ("Player Printer") laid out as the journal format says (record 1,
the pages, the page index, record 4 with its tails, the trailer), one for each kind of plan."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "fuzz-journal-play")

DEVICE = "Player Printer"
A4, LETTER = 9, 1
REPLAY_FIELDS, REPLAY_FLAGS, REPLAY_FREQUENCY = 0x00600000, 0x20585651, 0x4C505344
DM_FIELDS = 0x1 | 0x2 | 0x100 | 0x1000  # orientation, paper size, copies, duplex

MULTIPLE, BORDER, COPY_COUNT, MANUAL, MESSAGE_TEXT, SIGNATURES = 0x40, 0x80, 0x400, 0x2, 0x10, 0x1000


def text(value):
    return value.encode("utf-16-le")


def devmode(paper=A4, orientation=1, copies=1, duplex=1):
    name = text(DEVICE).ljust(64, b"\0")
    body = name + struct.pack("<HHHHI", 0x401, 0, 220, 0, DM_FIELDS | REPLAY_FIELDS)
    body += struct.pack("<hhhhhhhhhh", orientation, paper, 0, 0, 0, copies, 0, 0, 0, duplex)
    body += b"\0" * (220 - len(body))
    body = bytearray(body)
    # dmDisplayFlags and dmDisplayFrequency, after the form name and its neighbours.
    struct.pack_into("<I", body, 180, REPLAY_FLAGS)
    struct.pack_into("<I", body, 184, REPLAY_FREQUENCY)
    return bytes(body)


def finishing(booklet=0, mode=1, columns=1, rows=1, flags=0, border=b"\0" * 16, held=0,
              signature=0, order=1):
    rotation = struct.pack("<HHHBBBHHHHH", 2, 0, 0, 0, 0, 0, 2, 0, 0, 90, 270)
    f = struct.pack("<HH", 0, booklet) + border + b"\0" * 8 + rotation
    f += struct.pack("<HHHHHHHB", 1, 0, mode, columns, rows, order, 1, held)
    f += struct.pack("<HHHHHHHHH", 40, 10, signature, 17, 100, 100, 0, 0, flags)
    assert len(f) == 80
    return f


def journal(pages, fin, tails=b"", duplex=1, page_records=b"", escapes=b"", surfaces=()):
    """page_records: the bytes of each page, or a function of the page's journal offset that
    gives them (for records that store their own offset); surfaces: the surface-size table."""
    dm = devmode(duplex=duplex)
    port, doc = text("PLAYERFILE:"), text("Seed")
    header = struct.pack("<HBBHHHHHHHI", 10, 2, 3, 0, 0, len(text(DEVICE)), len(port), 0, len(doc),
                         len(dm), len(escapes))
    data = b"\x01" + header + text(DEVICE) + port + doc + dm + escapes
    first = []
    for _ in range(pages):
        records = page_records(len(data)) if callable(page_records) else page_records
        first.append((len(data), len(records)))
        data += records + b"\x05"
    table = 0
    if surfaces:
        table = len(data)
        data += struct.pack("<I%dI" % len(surfaces), len(surfaces), *surfaces)
    index = len(data)
    for number, (at, size) in enumerate(first, 1):
        data += b"\x03" + struct.pack("<HIBB16sIhh", number, size + 1, 3, 0, b"\0" * 16, at, A4, 1)
    record4 = len(data)
    data += b"\x04" + fin + tails + struct.pack("<H", 0)
    data += struct.pack("<IIIIII", 0x5344464A, pages, record4, index, table, len(data) + 24)
    return data


def escape(number, data, typed=True):
    return (b"\x28" if typed else b"") + struct.pack("<HI", number, len(data)) + data


def path_data(figures):
    """PathData of figures (flags, stored segment count, 28.4 points), each one chunk."""
    chunks = b""
    for flags, stored, points in figures:
        chunks += struct.pack("<BBI", 0x07, flags, stored)
        previous = (0, 0)
        for at in range(0, len(points), 32):
            group = points[at:at + 32]
            chunks += bytes([0x07 | ((len(group) - 1) << 3)])
            for x, y in group:
                chunks += struct.pack("<ii", x - previous[0], y - previous[1])
                previous = (x, y)
    return struct.pack("<I", len(chunks)) + chunks


def drawing_page(at):
    """A clip of two rectangles, a path in it, a clip path, text with an opaque box and escapes;
    `at` is where the page starts."""
    figures = [(0x0B, 2, [(160, 160), (1600, 160), (1600, 1600), (160, 1600)]),
               (0x13, 0, [(1700, 1700), (1800, 1600), (1900, 1600), (2000, 1700)]),
               (0x03, 0xFFFFFFFF, [(3200, 3200)])]
    clip = b"\x29" + struct.pack("<BII", 3, at, 2) + struct.pack("<4i", 0, 0, 300, 300)
    clip += struct.pack("<4i", 400, 400, 500, 500)
    path_at = at + len(clip)
    path = b"\x1e" + struct.pack("<BHIIIH", 3, 0x0D0D, 0, 0, at, 1) + path_data(figures)
    clip_path_at = path_at + len(path)
    clip_path = b"\x29" + struct.pack("<BI", 5, clip_path_at) + path_data(figures[:1])
    text_record = b"\x14" + struct.pack("<IiiIIHIIBH", 0, 50, 80, 0, clip_path_at, 0x0D0D, 0,
                                        0xFFFFFF, 0x09, 0) + struct.pack("<4i", 40, 60, 140, 90)
    return (clip + path + clip_path + text_record + escape(4096, b"") + escape(4660, b"\x01\x02") +
            escape(4098, b""))


def delta_rows(lines):
    """One tile's lines coded by the delta-row codec: each XORed with the line before, as literal
    runs."""
    coded, previous = b"", None
    for line in lines:
        xored = bytes(a ^ b for a, b in zip(line, previous)) if previous else line
        for at in range(0, len(xored), 128):
            part = xored[at:at + 128]
            coded += bytes([len(part) - 1]) + part
        previous = line
    return coded


def surface(index, palette, width, height, bits, data):
    return struct.pack("<IIIiHH", index, palette, width, height, bits, 0) + data


def bitblt(rop4, flags, target, source=(0, 0, 0, 0), surfaces=b""):
    return b"\x1c" + struct.pack("<HBII4i4iii", rop4, flags, 0, 0, *target, *source, 0, 0) + surfaces


# One page of bit-blocks: a monochrome bitmap in a palette's colours, a masked blit, a plain
# raster operation and thin fills, in a cell drawn smaller than its page.
SOURCE = delta_rows([bytes([0x0F, 0xF0])] * 8)
MASK = delta_rows([b"\xff\xff"] * 4 + [b"\0\0"] * 4)
# Six 24-bit lines of 8 pixels, each one literal op of its 24 values.
PLANES = b"".join(bytes([0x17]) + bytes(range(i, i + 24)) for i in range(6))


def bitblt_page(at):
    palette = b"\x1d" + struct.pack("<IHI", at, 2, 0) + struct.pack("<II", 0, 0xFFFF00)
    copy, block, stretch, with_source, with_mask = 1, 2, 3, 4, 8
    return (palette +
            bitblt(0xCCCC, copy | with_source, (100, 100, 16, 8), (0, 0, 16, 8),
                   surface(0, at, 16, 8, 1, SOURCE)) +
            bitblt(0xAACC, block | with_source | with_mask, (200, 100, 16, 8), (0, 0, 16, 8),
                   surface(1, at, 16, -8, 1, SOURCE) + surface(2, 0, 16, -8, 1, MASK)) +
            bitblt(0xCCCC, stretch | with_source, (300, 100, 32, 12), (0, 0, 8, 6),
                   surface(3, 0, 8, 6, 24, PLANES)) +
            bitblt(0x0000, block, (201, 300, 1, 400)) +
            bitblt(0x5555, block, (300, 601, 300, 1)))


def objects_page(at):
    """Brushes (hatched, pattern, solid by key), an old and a geometric pen with a style array
    and a transform, a font, and the paths and text that use them; `at` is where the page
    starts."""
    hatched = b"\x0f" + struct.pack("<IHIIH", at, 2, 0xFF, 0xFFFFFF, 1)
    pattern_at = at + len(hatched)
    pattern = b"\x0f" + struct.pack("<IHI", pattern_at, 3, 20) + surface(0, 0, 8, 8, 1, b"")
    old_pen_at = pattern_at + len(pattern)
    old_pen = b"\x10" + struct.pack("<IBBHI", old_pen_at, 0, 0x22, 3, 0x123456)
    pen_at = old_pen_at + len(old_pen)
    pen = b"\x11" + struct.pack("<IIIifBI", pen_at, pattern_at, 0x12000, 5, 4.0, 1, 2)
    pen += struct.pack("<2I", 4, 2) + struct.pack("<6f", 1, 0, 0, 1, 0, 0)
    font_at = pen_at + len(pen)
    face = text("Liberation Sans")
    font = b"\x0b" + struct.pack("<II6iHH10B", font_at, 0, 30, 0, 50, -10, 20, 0, 400, 0x40, 0, 4,
                                 0, 2, 0, len(face) // 2, 0, 0, 0, 0) + face
    square = [(0x0B, 2, [(160, 160), (1600, 160), (1600, 1600), (160, 1600)])]
    paths = b""
    for pen_key, brush_key in ((old_pen_at, at), (pen_at, pattern_at), (0, 0x8000FF00)):
        paths += b"\x1e" + struct.pack("<BHIIIH", 3, 0x0D0D, pen_key, brush_key, 0, 1)
        paths += path_data(square)
    text_record = b"\x14" + struct.pack("<IiiIIHIIBH", font_at, 50, 80, 2, 0, 0x0D0D, 0, 0xFFFFFF,
                                        0x01, 0) + text("AB") + struct.pack("<2i", 20, 20)
    return hatched + pattern + old_pen + pen + font + paths + text_record


frame = struct.pack("<HhIhhhh", 0x0102, 0, 0, 2, 3, 10, 10)
seeds = {
    "three-pages": journal(3, finishing()),
    "two-up-duplex": journal(5, finishing(mode=3, columns=1, rows=2, flags=MULTIPLE), duplex=2),
    "booklet-signatures": journal(10, finishing(booklet=1, mode=4, flags=SIGNATURES, signature=8),
                                  duplex=2),
    "framed-cells": journal(4, finishing(mode=3, columns=2, rows=2, flags=MULTIPLE | BORDER,
                                         border=frame)),
    "copies-held-page": journal(3, finishing(flags=COPY_COUNT, held=1), tails=struct.pack("<I", 2),
                                duplex=2),
    "manual-duplex": journal(4, finishing(flags=MANUAL | MESSAGE_TEXT),
                             tails=struct.pack("<I", len(text("%d ok"))) + text("%d ok")),
    "skipped-records": journal(2, finishing(), page_records=b"\x00\x01\x00\x01\x00ab\x0c1234\x27"),
    "paths-clips-escapes": journal(2, finishing(mode=3, columns=1, rows=2, flags=MULTIPLE),
                                   page_records=drawing_page,
                                   escapes=escape(4661, b"\x07", typed=False)),
    "bit-blocks": journal(1, finishing(mode=3, columns=2, rows=2, flags=MULTIPLE),
                          page_records=bitblt_page,
                          surfaces=(len(SOURCE), len(SOURCE), len(MASK), len(PLANES))),
    "drawing-objects": journal(2, finishing(mode=3, columns=2, rows=1, flags=MULTIPLE),
                               page_records=objects_page),
}
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
