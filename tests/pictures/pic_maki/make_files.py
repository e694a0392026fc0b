#!/usr/bin/env python3
"""Writes the hand-made PIC and MAKI01 test pictures of this folder.

Nothing here encodes a picture: every length code, colour code, chain step, flag word and pixel
byte below was chosen by hand, and what each file decodes to is worked out in README.md. This
script only lays the bits and bytes out, as files and as the C arrays of hand_made_pictures.c
(for tests in C). Run it from anywhere; it writes next to itself.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = []  # (name, bytes), in the order of hand_made_pictures.c


def save(name, data):
    data = bytes(data)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    FILES.append((name, data))


def bits_to_bytes(groups):
    """Groups of '0'/'1' (blanks allowed), most significant bit first, padded with zeros."""
    bits = "".join(groups).replace(" ", "")
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def b(value, width):
    return format(value, "0%db" % width)


# ---------------------------------------------------------------------------------------------
# PIC: "PIC", comment, 1Ah, 0 (end of the filler), 0 (reserved), then one bit stream: mode and
# machine (4 bits each), depth, width, height (16 bits each), the machine's additions, the dots.

def pic(comment, mode, machine, depth, width, height, after_size, dots):
    head = b"PIC" + comment + b"\x1a\x00\x00"
    return head + bits_to_bytes([b(mode, 4), b(machine, 4), b(depth, 16), b(width, 16), b(height, 16)]
                                + after_size + dots)


# Length codes as README.md tabulates them.
L1, L2, L4, L5, L8 = "0 0", "0 1", "10 01", "10 10", "110 001"


def x68k_palette_word(i):
    g, r, bl, intensity = i * 2, 31 - i, (3 * i) % 32, i & 1
    return b(g, 5) + b(r, 5) + b(bl, 5) + b(intensity, 1)


def pic_x68k_4bit():
    palette = [x68k_palette_word(i) for i in range(16)]
    dots = [
        L1, "0011", "1", "10", "0011", "000",      # dot 0: colour 3; chain down, two right
        L4, "0111", "1", "0010", "01", "000",      # dot 4: colour 7; chain two left, down left
        L5, "0010", "1", "11", "000",              # dot 9: colour 2; chain down right
        L8, "1001", "0",                           # dot 17: colour 9, no chain
        L1,                                        # the end
    ]
    return pic("テスト".encode("cp932"), 0, 0x0, 4, 6, 3, palette, dots)


def cache_colour(n):
    """Colour code n (G, R, B of 5 bits) of pic_x68k_15bit_cache.pic."""
    return b(n % 32, 5) + b(n // 32, 5) + b(31 - n % 32, 5)


def pic_x68k_15bit_cache():
    dots = []
    for n in range(128):                           # dots 0-127: new colours 0-127
        dots += [L1, "0", cache_colour(n), "1 10 000" if n == 0 else "0"]
    dots += [L1, "1", b(1, 7), "0"]                # dot 128: entry 1 (colour 0)
    dots += [L1, "0", cache_colour(128), "0"]      # dot 129: new colour 128, to entry 2
    dots += [L1, "1", b(2, 7), "0"]                # dot 130: entry 2 (colour 128)
    dots += [L1, "1", b(1, 7), "0"]                # dot 131: entry 1 (colour 0)
    dots += [L1, "1", b(0, 7), "0"]                # dot 132: entry 0 (colour 127)
    dots += ["1111110 0000111"]                    # 134: the end, past row 1
    return pic(b"cache", 0, 0x0, 15, 133, 2, [], dots)


def deep(name, machine, depth, c1, c2, cached, after_size=()):
    """Three dots: c1, c2, c1 again (from cache entry 1 when the picture is cached)."""
    new = "0 " if cached else ""
    again = "1 0000001" if cached else c1
    dots = [L1, new + c1, "0", L1, new + c2, "0", L1, again, "0", L1]
    save(name, pic(name.encode(), 0, machine, depth, 3, 1, list(after_size), dots))


def generic_header(x, y):
    return [b(x, 16), b(y, 16), b(1, 8), b(1, 8)]


def pic_generic_8bit_placed():
    # 3 bits a colour, then the entries.
    palette = [b(3, 8)] + [b((i >> 5) & 7, 3) + b((i >> 2) & 7, 3) + b(i & 3, 3) for i in range(256)]
    dots = [
        L1, b(200, 8), "0",                        # dot 0
        L2, b(17, 8), "1", "11", "000",            # dot 2, chain down right to dot 7
        L2, b(0, 8), "0",                          # dot 4
        L2, b(255, 8), "0",                        # dot 6
        L2,                                        # the end
    ]
    return pic(b"placed", 0, 0xF, 8, 4, 2, generic_header(5, 3) + palette, dots)


def pic_generic_16bit_placed():
    dots = [L1, "0", "01010 10100 11110 1", "0", L1, "0", "11111 11111 00000 0", "0", L1]
    return pic(b"placed deep", 0, 0xF, 16, 2, 1, generic_header(2, 1), dots)


def pic_mm_place():
    palette = [x68k_palette_word(i) for i in range(16)]
    dots = [L1, "0101", "0", L2, "1100", "1", "10", "000", L1, "0001", "0", "10 00"]
    comment = "/MM/AU作者/XY00050003/:見本".encode("cp932")
    return pic(comment, 0, 0x0, 4, 3, 2, palette, dots)


# ---------------------------------------------------------------------------------------------
# MAKI01: signature, machine, 20-byte user name, six big-endian words, palette, flag A, flag B,
# pixel data A, pixel data B.

def maki(kind, flag_b_words, pixels_a, pixels_b, flag_b_size=None, pixels_a_size=None, size=(640, 400)):
    palette = []
    for i in range(16):
        palette += [i * 16 + 0x0A, (15 - i) * 16 + 0x05, (3 * i % 16) * 16 + 0x0F]  # G, R, B
    flag_a = bytearray(1000)
    for block in (0, 1, 80, 4000, 7999):
        flag_a[block // 8] |= 0x80 >> (block % 8)
    flag_b = b"".join(struct.pack(">H", w) for w in flag_b_words)
    head = b"MAKI01" + kind + b" " + b"PC98" + "テスト".encode("cp932").ljust(20, b" ")
    head += struct.pack(">8H", len(flag_b) if flag_b_size is None else flag_b_size,
                        len(pixels_a) if pixels_a_size is None else pixels_a_size, len(pixels_b), 0, 0, 0,
                        size[0], size[1])
    return head + bytes(palette) + bytes(flag_a) + flag_b + bytes(pixels_a) + bytes(pixels_b)


MAKI_FLAG_B = [0x8000, 0x0110, 0x4000, 0x8000, 0x0001]  # blocks 0, 1, 80, 4000, 7999
MAKI_A = [0x12, 0x9A, 0x56, 0x34]
MAKI_B = [0x13, 0xEF]


def c_arrays():
    out = ["/* Written by make_files.py: the hand-made PIC and MAKI01 pictures of this folder, whose",
           " * dots README.md works out by hand. */",
           '#include "hand_made_pictures.h"', ""]
    for i, (name, data) in enumerate(FILES):
        out.append("static const unsigned char file_%d[%d] = {" % (i, len(data)))
        for at in range(0, len(data), 16):
            out.append("    " + ", ".join("0x%02X" % v for v in data[at:at + 16]) + ",")
        out.append("};")
    out.append("")
    out.append("const HandMadePicture hand_made_pictures[] = {")
    for i, (name, data) in enumerate(FILES):
        out.append('    {"%s", file_%d, sizeof file_%d},' % (name, i, i))
    out.append("};")
    out.append("const size_t hand_made_picture_count = sizeof hand_made_pictures / sizeof hand_made_pictures[0];")
    with open(os.path.join(HERE, "hand_made_pictures.c"), "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    save("pic_x68k_4bit.pic", pic_x68k_4bit())
    save("pic_x68k_15bit_cache.pic", pic_x68k_15bit_cache())
    deep("pic_x68k_16bit.pic", 0x0, 16, "11111 00000 10000 1", "00000 01010 11111 0", True)
    deep("pic_va_8bit.pic", 0x1, 8, "111 000 11", "010 101 01", False)
    deep("pic_va_12bit.pic", 0x1, 12, "1111 0001 1000", "0011 1100 0000", True)
    deep("pic_va_16bit.pic", 0x1, 16, "111111 00000 11111", "100000 10001 00100", True)
    deep("pic_towns_15bit.pic", 0x2, 15, "00001 00010 00011", "11111 11110 11101", True)
    deep("pic_mac_15bit.pic", 0x3, 15, "11111 00000 00000", "00000 10000 01000", True)
    deep("pic_generic_24bit.pic", 0xF, 24, b(0x12, 8) + b(0x34, 8) + b(0x56, 8),
         b(0xFE, 8) + b(0x01, 8) + b(0x80, 8), True, generic_header(0xFFFF, 0xFFFF))
    save("pic_generic_8bit_placed.pic", pic_generic_8bit_placed())
    save("pic_mm_place.pic", pic_mm_place())
    save("pic_generic_16bit_placed.pic", pic_generic_16bit_placed())
    good = pic_x68k_4bit()
    save("bad_pic_truncated.pic", good[:-2])
    save("bad_pic_chain_outside.pic", pic(b"", 0, 0x0, 4, 6, 3, [x68k_palette_word(i) for i in range(16)],
                                          [L5, "0011", "1", "0011", "000", L1]))
    save("bad_pic_machine.pic", pic(b"", 0, 0x5, 4, 6, 3, [], []))
    save("bad_pic_too_large.pic", pic(b"", 0, 0x0, 15, 4096, 4096, [], [L1]))
    save("maki01a.mki", maki(b"A", MAKI_FLAG_B, MAKI_A, MAKI_B))
    save("maki01b.mki", maki(b"B", MAKI_FLAG_B, MAKI_A, MAKI_B))
    save("bad_maki_flag_b_short.mki", maki(b"A", MAKI_FLAG_B[:4], MAKI_A, MAKI_B))
    save("bad_maki_pixels_short.mki", maki(b"A", MAKI_FLAG_B, MAKI_A[:3], MAKI_B))
    save("bad_maki_truncated.mki", maki(b"A", MAKI_FLAG_B, MAKI_A, MAKI_B)[:-1])
    save("bad_maki_size.mki", maki(b"A", MAKI_FLAG_B, MAKI_A, MAKI_B, size=(320, 400)))
    c_arrays()


main()
