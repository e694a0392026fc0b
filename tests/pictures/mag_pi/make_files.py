#!/usr/bin/env python3
"""Writes the hand-made MAG and Pi test pictures of this folder.

Nothing here encodes a picture: every flag, pixel word, code and bit below was chosen by hand,
and what each file decodes to is worked out in README.md. This script only lays the bytes out.
Run it from anywhere; it writes next to itself.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def save(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes(data))


# ---------------------------------------------------------------------------------------------
# MAG: "MAKI02  ", machine code, 18-byte user name, comment, 1Ah, then the 32-byte header whose
# offsets count from its own first byte, the palette (G, R, B per entry), flag A, flag B, pixels.

def mag(mode, x0, y0, x1, y1, palette_grb, flag_a, flag_b, pixels, user, comment):
    head = b"MAKI02  " + b"PC98" + user.ljust(18, b" ") + comment + b"\x1a"
    palette = bytes(palette_grb)
    flag_a_at = 32 + len(palette)
    flag_b_at = flag_a_at + len(flag_a)
    pixels_at = flag_b_at + len(flag_b)
    header = struct.pack("<BBBBHHHHIIIII", 0, 0, 0, mode, x0, y0, x1, y1,
                         flag_a_at, flag_b_at, len(flag_b), pixels_at, len(pixels))
    return head + header + palette + bytes(flag_a) + bytes(flag_b) + bytes(pixels)


def mag16_palette():
    # Entry i: green level i, red level 15 - i, blue level 5i mod 16; the low nibbles hold
    # 0, F or A, which must not matter.
    grb = []
    for i in range(16):
        grb += [i * 16 + (15 if i % 2 else 0), (15 - i) * 16 + (0 if i % 2 else 15), (i * 5 % 16) * 16 + 0x0A]
    return grb


def mag16_offset():
    # x 13..34 (data 8..39: 8 units of 4 dots), y 5..8.
    flag_a = [0x70, 0xF8]                     # rows: 0111 0000 1111 1000
    flag_b = [0x10, 0x02, 0x13,               # row 0: flags 00 10 02 13
              0x45, 0x14, 0x65, 0x93,         # row 2: flags 45 04 67 80
              0x45]                           # row 3: flags 00 04 67 80
    pixels = [0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,   # row 0: units 0 1 3 4
              0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44,   # row 1: units 0 1 3 4
              0x0F, 0x0F, 0xAA, 0x55,                           # row 2: units 2 7
              0x77, 0x77, 0x88, 0x99, 0xCC, 0xDD, 0x01, 0x23]   # row 3: units 0 1 2 7
    return mag(0x00, 13, 5, 34, 8, mag16_palette(), flag_a, flag_b, pixels,
               b"TESTER", "テスト".encode("cp932"))


def mag256_copies():
    # x 0..15 (8 units of 2 dots), y 0..17. Rows 0-15 literal, rows 16 and 17 copies.
    flag_a = [0x00] * 8 + [0xFF]
    flag_b = [0x9A, 0xBC, 0xDE, 0xF0,         # row 16: flags 9A BC DE F0
              0x9B, 0x9C, 0xE1, 0x6C]         # row 17: flags 01 20 3F 9C
    pixels = []
    for r in range(16):
        for u in range(8):
            pixels += [8 * r + u, 255 - (8 * r + u)]
    pixels += [0xFE, 0x01]                    # row 16 unit 7
    pixels += [0x80, 0x81, 0x82, 0x83]        # row 17 units 0 and 3
    palette = []
    for i in range(256):
        palette += [i, 255 - i, i * 3 % 256]  # G, R, B
    return mag(0x80, 0, 0, 15, 17, palette, flag_a, flag_b, pixels, b"TESTER", b"copies")


def mag16_200line():
    # x 8..15 (2 units), y 2..3 of a 200-line screen: drawn at y 4..7.
    return mag(0x01, 8, 2, 15, 3, mag16_palette(), [0x80], [0x01], [0x12, 0x34, 0x56, 0x78],
               b"TESTER", b"200 lines")


def mag256_clipped():
    # x 630..645 (data 628..647: 10 units), y 476..481: the screen ends at x 639, y 479.
    palette = []
    for i in range(256):
        palette += [i ^ 0x55, i, 255 - i]     # G, R, B
    flag_a = [0xF8, 0x00, 0x00, 0x00]         # row 0: 11111, rows 1-5: 0
    flag_b = [0x01, 0x11, 0x11, 0x11, 0x11]
    pixels = []
    for r in range(6):
        pixels += [0x10 + r, 0x20 + r]
    return mag(0x80, 630, 476, 645, 481, palette, flag_a, flag_b, pixels,
               "見本".encode("cp932"), "はみ出し".encode("cp932"))


def mag16_copy_above_top():
    # Row 0 copies from the line above the picture (flag 4 for unit 1).
    return mag(0x00, 0, 0, 7, 0, mag16_palette(), [0x80], [0x04], [0x12, 0x34],
               b"TESTER", b"bad copy")


def mag16_outside(mode, x0, y0):
    # Two rows of 8 dots (the body of mag16_200line.mag) placed at (x0, y0).
    return mag(mode, x0, y0, x0 + 7, y0 + 1, mag16_palette(), [0x80], [0x01], [0x12, 0x34, 0x56, 0x78],
               b"TESTER", b"outside")


# ---------------------------------------------------------------------------------------------
# Pi: "Pi", comment, 1Ah, dummy bytes up to a 0, mode, dot ratio n and m, planes, machine,
# extension length (big-endian) and bytes, width and height (big-endian), palette (R, G, B per
# entry) unless mode bit 7 is set, then the bit stream (most significant bit first) and the
# 32 zero bits writers leave at the end.

def bits_to_bytes(bits):
    bits = "".join(bits).replace(" ", "")
    bits += "0" * (-len(bits) % 8)
    return [int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)]


def pi(mode, n, m, planes, width, height, palette_rgb, bits, comment, extension=b""):
    out = b"Pi" + comment + b"\x1a" + b"\x00"
    out += bytes([mode, n, m, planes]) + b"PC98" + struct.pack(">H", len(extension)) + extension
    out += struct.pack(">HH", width, height) + bytes(palette_rgb)
    return out + bytes(bits_to_bytes(bits)) + b"\x00" * 4


def pi16_codes():
    palette = []
    for i in range(16):
        palette += [i << 4, ((i * 3) % 16) << 4 | 0x0F, (15 - i) << 4 | 0x05]
    bits = [
        "011011", "011111",          # first colours: 5 (k 11 after 0), 6 (k 15 after 5)
        "01", "0",                   # position 1, length 1                      -> p0-1
        "01",                        # position 1 again: colours
        "11", "000", "1",            #   5 (k 1 after 6), 4 (k 2 after 5), more   -> p2-3
        "01001", "001", "0",         #   15 (k 5 after 4), 12 (k 3 after 15), end -> p4-5
        "00", "0",                   # position 0 (12 /= 15: 4 dots back), length 1 -> p6-7
        "110", "100",                # position 3, length 2                      -> p8-11
        "00", "101",                 # position 0 (15 /= 4: 4 dots back), length 3 -> p12-17
        "111", "0",                  # position 4, length 1                      -> p18-19
        "111",                       # position 4 again: colours
        "10", "10", "1",             #   15 (k 0 after 4), 12 (k 0 after 15), more -> p20-21
        "01010", "011001", "0",      #   6 (k 6 after 12), 13 (k 9 after 6), end  -> p22-23
        "10", "11000",               # position 2, length 4                      -> p24-31
        "01", "0",                   # position 1, length 1                      -> p32-33
        "01",                        # position 1 again: colours
        "000", "10", "0",            #   5 (k 2 after 5), 5 (k 0 after 5), end    -> p34-35
        "00", "1110000",             # position 0 (5 = 5: 2 dots back), length 8 -> p36-51
        "00",                        # position 0 again: colours
        "11", "01000", "1",          #   4 (k 1 after 5), 1 (k 4 after 4), more   -> p52-53
        "11", "011110",              #   0 (k 1 after 1), 2 (k 14 after 0): full  -> p54-55
    ]
    return pi(0x00, 0, 0, 4, 8, 7, palette, bits, "テスト".encode("cp932"))


def pi256_default():
    bits = [
        "0111111" "1001000",         # first colours: 56 (k 200 after 0)
        "0111110" "100100",          #                212 (k 100 after 56)
        "10", "0",                   # position 2, length 1                      -> p0-1
        "10",                        # position 2 again: colours
        "011110" "01000",            #   172 (k 40 after 212)
        "01110" "0100", "1",         #   152 (k 20 after 172), more               -> p2-3
        "0110" "010", "001", "1",    #   142 (k 10 after 152), 139 (k 3 after 142), more
        "11", "10",                  #   138 (k 1 after 139), 138 (k 0 after 138): full
    ]
    return pi(0x80, 0, 0, 8, 4, 2, [], bits, b"default palette")


def pi16_200line():
    bits = [
        "10", "11",                  # first colours: 0 (k 0 after 0), 15 (k 1 after 0)
        "01", "100",                 # position 1, length 2                      -> p0-3
        "110", "0",                  # position 3, length 1                      -> p4-5
        "111", "0",                  # position 4, length 1: full                -> p6-7
    ]
    return pi(0x80, 2, 1, 4, 4, 2, [], bits, b"200 lines", extension=b"\xff\xfe\xfd")


def main():
    offset = mag16_offset()
    save("mag16_offset.mag", offset)
    save("mag256_copies.mag", mag256_copies())
    save("mag16_200line.mag", mag16_200line())
    save("mag256_clipped.mag", mag256_clipped())
    save("bad_mag_copy_above_top.mag", mag16_copy_above_top())
    save("bad_mag_truncated.mag", offset[:-4])
    save("off_mag_right.mag", mag16_outside(0x00, 640, 0))
    save("off_mag_below.mag", mag16_outside(0x00, 0, 480))
    save("off_mag_200line_below.mag", mag16_outside(0x01, 0, 240))
    codes = pi16_codes()
    save("pi16_codes.pi", codes)
    save("pi256_default.pi", pi256_default())
    save("pi16_200line.pi", pi16_200line())
    save("bad_pi_truncated.pi", codes[:-7])


if __name__ == "__main__":
    main()
