#!/usr/bin/env python3
"""Writes the seeds of fuzz-journal-writer (laid out as its header comment says) into
corpus/fuzz-journal-writer beside this script."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "fuzz-journal-writer")

# Indices into kSettingFields.
ORIENTATION, PAPER, COPIES, COLLATE, DM_DUPLEX = 0, 1, 2, 3, 4
ZOOM, SCALE_FACTOR, MULTI_IMAGE, DUPLEX, PRINT_CARDS = 7, 8, 9, 10, 15
A4, A5, LANDSCAPE = 9, 11, 2

JOURNAL_PATH, OUTPUT_PORT, DOCUMENT_NAME, DEVICE_NAME = 0, 1, 2, 3

# Words of the public DEVMODE, by index (bit 7 of a change's selector).
DEVMODE_WORD = 0x80
DM_SIZE, DM_DRIVER_EXTRA, DM_FIELDS = 34, 35, 36


def word(value):
    return struct.pack("<H", value & 0xFFFF)


def settings(*changes):
    return bytes([len(changes)]) + b"".join(bytes([field]) + word(value) for field, value in changes)


def host(answered=0, order=0, copies=0, booklet=(0, 0, 0, 0), cells=(0, 0), message=(0, 0),
         rotation=bytes(32), repeat=0, inserts=(0, 0, 0), accept_reset=0):
    return (word(answered) + bytes([order]) + word(copies) + word(booklet[0]) + word(booklet[1]) +
            word(booklet[2]) + bytes([booklet[3], cells[0], cells[1], message[0]]) +
            word(message[1]) + rotation + word(repeat) +
            struct.pack("<bbB", *inserts) + bytes([accept_reset]))


def text(which, value):
    data = value.encode("utf-16-le")
    return bytes([0, which]) + word(len(data)) + data


def escape(number, data):
    return bytes([3]) + word(number) + word(len(data)) + data


def long_escape(number, size):  # bit 15 of the size adds 16 KB; a pattern fills it
    return bytes([3]) + word(number) + word(0x8000 | (size - 16384))


START_DOC, START_PAGE, SEND_PAGE = b"\x01", b"\x02", b"\x04"


def end_doc(abort=False):
    return bytes([5, 1 if abort else 0])


def reset(*changes):
    return b"\x06" + settings(*changes)


def rewrite_settings(*changes):  # read with 15000, changed, written back with 15001
    return b"\x09" + settings(*changes)


def spooler(refuses):
    return bytes([7, 1 if refuses else 0])


def read(which, size):
    return bytes([8, which]) + word(size)


BIT_COUNTS = (1, 4, 8, 16, 24, 32)  # the formats of the bit-block step, by index
BLT, COPY, STRETCH = 0, 1, 2


def bitmap(format_index, width, height, operation=BLT, top_down=False, mask=False, at=(0, 0),
           read=None):
    """A bitmap drawn by bit-block, copy or stretch, its pixels given in full."""
    read = read or (width, height)
    choice = format_index | (8 if top_down else 0) | operation << 4 | (0x40 if mask else 0)
    row_bytes = (width * BIT_COUNTS[format_index] + 7) // 8
    pixels = bytes((line * 7 + i * 13 + (i // 9)) & 0xFF for line in range(height)
                   for i in range(row_bytes))
    return (bytes([10, choice]) + word(width - 1) +
            bytes([height - 1, at[0], at[1], read[0] - 1, read[1] - 1]) + pixels)


job_strings = (text(OUTPUT_PORT, "LPT1:") + text(DOCUMENT_NAME, "Quarterly report") +
               text(JOURNAL_PATH, "C:\\WINDOWS\\TEMP\\JF0001.TMP"))

seeds = {
    "one-page-with-escapes": b"\x00" + settings() + host() + job_strings + START_DOC +
    START_PAGE + escape(4111, b"first") + escape(4096, b"") + SEND_PAGE + end_doc() +
    read(DOCUMENT_NAME, 64),
    "reset-between-pages": b"\x01" + settings((PAPER, A4)) + host() + job_strings + START_DOC +
    START_PAGE + SEND_PAGE + reset((PAPER, A5), (ORIENTATION, LANDSCAPE)) + START_PAGE +
    escape(19, b"\x02\x00ok") + SEND_PAGE + end_doc(),
    "reset-before-first-page": b"\x02" + settings() + host() + job_strings + START_DOC +
    reset((PAPER, A5)) + START_PAGE + SEND_PAGE + SEND_PAGE + end_doc() + read(OUTPUT_PORT, 4),
    "host-answers-every-tail": b"\x04" +
    settings((ZOOM, 0), (MULTI_IMAGE, 2), (DM_DUPLEX, 2), (PRINT_CARDS, 1), (COPIES, 2)) +
    host(answered=0xFFF, order=2, copies=3, booklet=(10, 2, 8, 1), cells=(2, 2),
         message=(12, 77), rotation=struct.pack("<IhhIIIHHhhI", 1, 2, 1, 1, 0, 1, 2, 1, 90, 270, 1),
         repeat=4, inserts=(1, -1, 0b0101), accept_reset=1) +
    job_strings + START_DOC + START_PAGE + SEND_PAGE + START_PAGE + escape(33, b"\x01\x00") +
    SEND_PAGE + end_doc(),
    "booklet-with-inserts": b"\x00" + settings((ZOOM, 0), (DM_DUPLEX, 2), (DUPLEX, 3)) +
    host(answered=0x610, booklet=(20, 4, 0, 0), inserts=(1, -1, 0b1010)) + job_strings +
    START_DOC + SEND_PAGE + SEND_PAGE + SEND_PAGE + end_doc(abort=True),
    "escape-past-the-buffer": b"\x00" + settings() + host() + job_strings +
    text(DEVICE_NAME, "Front desk") + START_DOC + START_PAGE + long_escape(4117, 20000) +
    escape(4111, b"after") + SEND_PAGE + START_PAGE + long_escape(4117, 16384) + end_doc(),
    "refused-then-healthy": b"\x00" + settings() + host() + text(OUTPUT_PORT, "LPT1:") +
    START_DOC + end_doc() + job_strings + START_DOC + START_PAGE + spooler(True) + SEND_PAGE +
    end_doc() + spooler(False) + START_DOC + START_PAGE + SEND_PAGE + end_doc(),
    "devmode-words-at-reset": b"\x00" + settings() + host() + job_strings + START_DOC +
    START_PAGE + SEND_PAGE + reset((DEVMODE_WORD | DM_SIZE, 156), (DEVMODE_WORD | DM_FIELDS, 3)) +
    START_PAGE + SEND_PAGE + reset((DEVMODE_WORD | DM_DRIVER_EXTRA, 0xFFFF)) + SEND_PAGE +
    end_doc(),
    "settings-escape-with-other-devmode-sizes": b"\x00" + settings() + host() + job_strings +
    START_DOC + rewrite_settings((DEVMODE_WORD | DM_DRIVER_EXTRA, 0xFFFF), (COPIES, 2)) +
    START_PAGE + SEND_PAGE + end_doc() + START_DOC +
    rewrite_settings((DEVMODE_WORD | DM_SIZE, 100), (DEVMODE_WORD | DM_DRIVER_EXTRA, 200)) +
    START_PAGE + SEND_PAGE + end_doc(),
    "bitmaps-of-every-depth": b"\x00" + settings() + host() + job_strings + START_DOC +
    START_PAGE + b"".join(bitmap(f, 37, 3, operation=f % 3, top_down=f % 2 == 1) for f in range(6)) +
    SEND_PAGE + START_PAGE + bitmap(0, 600, 2, at=(5, 0), read=(200, 2)) +
    bitmap(4, 300, 2, operation=STRETCH, mask=True, read=(256, 2)) + bitmap(2, 9, 1, top_down=True) +
    SEND_PAGE + end_doc(),
    "no-pages": b"\x00" + settings() + host() + job_strings + START_DOC + end_doc() + START_DOC +
    START_PAGE + end_doc(),
}

os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as seed:
        seed.write(data)
