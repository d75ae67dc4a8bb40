#!/usr/bin/env python3
"""Writes the engine's constant character tables as C++ sources.

    gen_tables.py [--ucd DIR] [--out DIR]      write the sources into DIR
    gen_tables.py [--ucd DIR] --check DIR      exit 1 when the sources in DIR differ

Inputs: Python's own codecs for the Windows code pages and the Unicode Character Database of
Debian's unicode-data package (/usr/share/unicode). The engine's case and class tables follow
Unicode 5.1: every code point assigned later (DerivedAge.txt) is left out, and the few general
categories that later versions changed are taken back to their 5.1 values below.
"""

import argparse
import codecs
import os
import sys

GENERATOR = "tools/gen-tables/gen_tables.py"
UNICODE_VERSION = (5, 1)
BMP_END = 0x10000

# ---------------------------------------------------------------------------------------------
# Unicode Character Database


class Ucd:
    def __init__(self, folder):
        self.folder = folder
        self.age = {}
        for first, last, value in self.ranges("DerivedAge.txt"):
            major, minor = map(int, value.split("."))
            for c in range(first, last + 1):
                self.age[c] = (major, minor)
        self.fields = {}
        rows = [line.rstrip("\n").split(";") for line in self.open("UnicodeData.txt")]
        i = 0
        while i < len(rows):
            f = rows[i]
            c = int(f[0], 16)
            if f[1].endswith(", First>"):
                for x in range(c, int(rows[i + 1][0], 16) + 1):
                    self.fields[x] = f
                i += 2
                continue
            self.fields[c] = f
            i += 1
        self.white_space = set()
        for first, last, value in self.ranges("PropList.txt"):
            if value == "White_Space":
                self.white_space.update(range(first, last + 1))

    def open(self, name):
        return open(os.path.join(self.folder, name), encoding="utf-8")

    def ranges(self, name):
        for line in self.open(name):
            line = line.split("#")[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split(";")]
            bounds = parts[0].split("..")
            yield int(bounds[0], 16), int(bounds[-1], 16), parts[1]

    def assigned(self, c, version=UNICODE_VERSION):
        return c in self.age and self.age[c] <= version

    def category(self, c):
        if c in CATEGORY_5_1:
            return CATEGORY_5_1[c]
        f = self.fields.get(c)
        return f[2] if f else "Cn"

    def name(self, c):
        f = self.fields.get(c)
        return f[1] if f else ""

    def decomposition(self, c):
        f = self.fields.get(c)
        return f[5] if f else ""

    def simple_case(self, c, column):
        f = self.fields.get(c)
        return int(f[column], 16) if f and f[column] else None

    def bmp(self):
        return [c for c in range(BMP_END) if self.assigned(c)]


def category_ranges(text):
    result = {}
    for item in text.split():
        bounds, value = item.split("=")
        first, _, last = bounds.partition("-")
        for c in range(int(first, 16), int(last or first, 16) + 1):
            result[c] = value
    return result


# General categories of Unicode 5.1 for the code points whose category a later version changed.
CATEGORY_5_1 = category_ranges("""
    00A7=So 00AA=Ll 00B6=So 00BA=Ll 06DE=Me 0CF1-0CF2=So 0F14=So 10D0-10FA=Lo 1360=So
    13A0-13F4=Lo 166D=Po 1734=Mn 17B4-17B5=Cf 180E=Zs 1885-1886=Lo 19B0-19C0=Mc 19C8-19C9=Mc
    19DE-19DF=Po 1A1B=Mc 1D62-1D6A=Ll 2118=So 2308-230B=Sm 2C7C=Ll 302E-302F=Mn FD3E=Ps FD3F=Pe
""")

# White_Space of Unicode 5.1: U+180E lost the property in 6.3.
WHITE_SPACE_5_1_EXTRA = {0x180E}

# ---------------------------------------------------------------------------------------------
# Character sets

REPLACEMENT = 0xFFFD
DELETE_BYTE = 0x7F


def changes(text):
    return {int(b, 16): int(c, 16) for b, c in (item.split("=") for item in text.split())}


# A set on a Windows code page: (set ids, codec, first byte, last byte, changed bytes).
CODE_PAGE_SETS = {
    1: ("cp1252", 0x01, 0x9F, changes("""
        01=FF1F 02=300D 03=300E 04=300F 05=3005 06=300C 07=30FC 10=30FB 14=FF01 15=203B
        81=20A9 8D=3002 8F=FF0C 90=263A 9D=3001""")),
    2: ("cp1250", 0x01, 0xFF, changes("""
        01=00B9 02=00B2 03=00B3 04=00BF 05=00A1 14=00BE 15=2260 1C=00AA 1D=00BA 1E=00BC
        1F=00BD 81=20A9 83=00A2 88=00A5 90=263A 98=00A3""")),
    4: ("cp1257", 0x7F, 0xFF, changes("81=00AA 83=00BA A5=00A5")),
    5: ("cp1251", 0x01, 0xFF, changes("""
        01=040D 02=045D 03=00B9 04=00B3 05=00B5 06=00AA 07=00BA 14=00D7 15=00F7 16=00BD
        17=2248 1C=2260 1D=00B2 1E=00A5 1F=00A3""")),
    27: ("cp1251", 0x01, 0xFF, changes("""
        01=0493 02=0492 03=04AF 04=04AE 05=04B1 06=04B0 07=049B 14=049A 15=04E9 16=04E8
        17=04BB 1C=04D9 1D=04D8 1E=04A3 1F=04A2 80=00B3 81=04BA 83=2260 8A=00BA 8C=00F7
        90=00B5 98=2248 9A=00D7 9C=00BD A1=00B2 A2=00A5 A3=00BF A5=00A3 B4=00B9""")),
    6: ("cp1256", 0x01, 0xFF, changes("""
        01=06C2 02=0670 03=06C3 04=0653 05=0654 06=06D4 07=0661 10=0662 14=0663 15=0664
        16=0665 17=0666 1C=0660 1D=20A8 1E=06F1 1F=06F2 88=0667 8C=06CC 9C=06C0 A8=0668
        AF=0669 E2=06F3 E7=06F4 EA=06F5 EB=06F6 EE=06F7 EF=06F8 F4=06F9 FB=06F0""")),
    7: ("cp1253", 0x14, 0xFF, changes("""
        14=00BE 15=00AA 16=00BA 1C=00B9 1D=00D7 1E=00F7 1F=00BC 90=00A2 B5=00A1""")),
    8: ("cp1255", 0x7F, 0xFF, changes("D9=00A4 DA=2260 DB=2116")),
    9: ("cp1254", 0x7F, 0xFE, changes("8D=018F 8E=0259")),
    12: ("cp1258", 0x01, 0xFE, changes("01=0302 02=0306 03=031B 81=0304")),
    13: ("cp874", 0x7F, 0xFF, changes("81=00A3 82=00B0 83=00B1 84=00D7 86=00F7 87=00A9 88=2122")),
}


def run(first_byte, first_code, count):
    return {first_byte + i: first_code + i for i in range(count)}


# The engine's own sets: (first byte, last byte, mapping of the bytes that do not map to
# themselves).
OWN_SETS = {
    10: (0x7F, 0xFF, {**run(0x80, 0x0900, 0x78), 0xF8: 0x20A8, **run(0xF9, 0x0979, 7)}),
    11: (0x7F, 0xFD, {**run(0x80, 0x3130, 0x60), **changes("""
        E0=00A9 E1=2022 E2=20AC E3=00A4 E4=00A5 E5=2122 E6=00AE E7=2026 E8=00AB E9=00BB
        EA=00A3 EB=00A2 EC=00B0 ED=00BF EE=00A1 EF=00B9 F0=00B2 F1=00B3 F2=00B1 F3=00BC
        F4=00AA F5=00BA F6=00D7 F7=00BD F8=00BE F9=00F7 FA=20A9 FB=2014 FC=119E FD=11A2""")}),
    14: (0x01, 0xD0, {**changes("01=3002 02=FF0C 03=3001"), **run(0x80, 0x3105, 0x29),
                      **changes("""
        A9=02C7 AA=02CB AB=02CA AC=02D9 AD=300C AE=300D AF=300A B0=300B B1=201C B2=201D
        B3=FF1A B4=FF1B B5=3010 B6=3011 B7=300E B8=300F B9=FF08 BA=FF09 BB=2014 BC=FF5E
        BD=FF1F BE=FF01 BF=2026 C0=00B7 C1=20AC C2=00A5 C3=00A3 C4=FF3B C5=FF3D C6=FF0F
        C7=00B9 C8=00B2 C9=00B3 CA=00B1 CB=00B5 CC=00AA CD=00BA CE=00D7 CF=00F7 D0=00B0""")}),
    15: (0x7F, 0xFF, {**changes("""
        80=20AC 81=FFE5 82=00A3 83=FF01 84=FF1F 85=00A2 86=2026 87=00B1 88=00D7 89=00F7
        8A=3041 8B=00BA 8C=3042 8D=3043 8E=3044 8F=00B9 90=00B2 91=00B3 92=00BD 93=00BE
        94=00BC 95=3078 98=3045 99=3046 9A=3047 9C=3048 9D=3049 9E=304A 9F=304B A0=304D
        A1=304F A3=3051 A4=3053 A6=3055 A7=3057 A8=3059 A9=305B AA=305D AB=305F AC=3061
        AD=3064 AE=3066 AF=3068 B0=3063 B4=306A B5=306B B6=306C B7=306D B8=306E BA=306F
        BB=3072 BF=3075 C0=307B"""), **run(0xC1, 0x307E, 0x12), **changes("""
        D3=3092 D4=3093 D5=30F5 D6=30F6 D7=309B D8=309C D9=3002 DA=30FC DB=3001 DC=30FB
        DD=203B DE=300C DF=300D F0=300E F1=300F F3=3010 F4=3011 F5=FF3B F6=FF3D F7=FF08
        F8=0029 F9=FF5B FA=FF5D FB=FF1C FC=FF1E FD=FF1A FE=FF1B FF=FF0A""")}),
    16: (0x7F, 0xB3, {**run(0x80, 0x10D0, 0x2D), **changes("""
        AD=201E AE=00AE AF=201C B0=2116 B1=20AC B2=00A3 B3=00B0""")}),
    17: (0x7F, 0xF5, {**run(0x80, 0x0530, 0x5B), **changes("""
        DB=20AC DC=2026 DD=2020 DE=2021 DF=2018 E0=2019 E1=201C E2=201D E3=2014 E4=2122
        E5=00A3 E6=00A5 E7=00A7 E8=00A9 E9=00AB EA=00BB EB=00B0 EC=00B1 ED=00BC EE=00EE
        EF=00BD F0=00BE F1=00BF F2=00A1 F3=00D7 F4=00A2 F5=2022""")}),
    18: (0x7F, 0xFF, {**run(0x81, 0x0981, 0x7F), **changes("80=20A8 84=20B9 E4=0964 E5=0965")}),
    25: (0x7F, 0xFF, {**run(0x82, 0x0B82, 0x7E), **changes("80=20A8 81=20B9")}),
    26: (0x7F, 0xFF, {**run(0x81, 0x0C01, 0x7F), **changes("80=20A8 84=20B9")}),
}

# The slices in the order in which they lie in the table; ids 0 and 1 share the first one.
SLICE_ORDER = [(0, 1), (2,), (4,), (5,), (27,), (6,), (7,), (8,), (9,), (10,), (11,), (12,),
               (13,), (14,), (15,), (16,), (17,), (18,), (25,), (26,)]
CHARSET_ID_COUNT = 28
CHARSET_TABLE_SIZE = 3336


def slice_of(set_id):
    if set_id in CODE_PAGE_SETS:
        codec, first, last, changed = CODE_PAGE_SETS[set_id]
        decoder = codecs.getdecoder(codec)
        mapping = {}
        for b in range(first, last + 1):
            if b in changed:
                mapping[b] = changed[b]
            elif b < 0x80:
                mapping[b] = b
            else:
                try:
                    mapping[b] = ord(decoder(bytes([b]))[0])
                except UnicodeDecodeError:
                    mapping[b] = REPLACEMENT
    else:
        first, last, own = OWN_SETS[set_id]
        mapping = {b: own.get(b, b) for b in range(first, last + 1)}
    mapping[DELETE_BYTE] = 0
    return first, last, [mapping[b] for b in range(first, last + 1)]


def charset_source():
    entries = []
    slices = {}
    for ids in SLICE_ORDER:
        first, last, codes = slice_of(ids[-1])
        for set_id in ids:
            slices[set_id] = (len(entries), first, last)
        entries.extend(codes)
    assert len(entries) == CHARSET_TABLE_SIZE, len(entries)
    out = [header("Windows code pages as Python's codecs decode them, with the engine's changes")]
    out.append("const uint32_t CharsetCodePoints[kCharsetTableSize] = {")
    out += hex_rows(entries, 4)
    out.append("};")
    out.append("")
    out.append("// By set id: slice offset, first and last byte covered (no table: 0, 1, 0).")
    out.append("const CharsetSlice CharsetSlices[kCharsetIdCount] = {")
    for set_id in range(CHARSET_ID_COUNT):
        offset, first, last = slices.get(set_id, (0, 1, 0))
        out.append("    {%d, 0x%02X, 0x%02X},  // %d" % (offset, first, last, set_id))
    out.append("};")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------------
# Case pairs

FULLWIDTH_LOWER = range(0xFF41, 0xFF5B)
FULLWIDTH_UPPER = range(0xFF21, 0xFF3B)
CAPITAL_I_WITH_DOT = 0x0130
UPPER_PAIR_COUNT = 938
LOWER_PAIR_COUNT = 956
UPPER_COLUMN = 12
LOWER_COLUMN = 13


def case_pairs(ucd, column, skip):
    pairs = []
    for c in ucd.bmp():
        target = ucd.simple_case(c, column)
        if target is None or c in skip or not ucd.assigned(target):
            continue
        # The Greek letters with ypogegrammeni upper-case to title-case letters; their real
        # upper case takes two letters, so they keep their case here.
        if column == UPPER_COLUMN and ucd.category(target) == "Lt":
            continue
        pairs.append((c, target))
    return pairs


def case_source(ucd):
    upper = case_pairs(ucd, UPPER_COLUMN, set(FULLWIDTH_LOWER))
    lower = case_pairs(ucd, LOWER_COLUMN, set(FULLWIDTH_UPPER) | {CAPITAL_I_WITH_DOT})
    counts = (len(upper), len(lower))
    assert counts == (UPPER_PAIR_COUNT, LOWER_PAIR_COUNT), counts
    out = [header("simple case mappings of Unicode 5.1 in the Basic Multilingual Plane")]
    for name, pairs in (("UpperCasePairs", upper), ("LowerCasePairs", lower)):
        out.append("const CodePointPair %s[k%sCount] = {" % (name, name))
        out += pair_rows(pairs)
        out.append("};")
        out.append("")
    return "\n".join(out).rstrip("\n") + "\n"


# ---------------------------------------------------------------------------------------------
# Character classes


def cps(text):
    result = []
    for item in text.split():
        first, _, last = item.partition("-")
        result.extend(range(int(first, 16), int(last or first, 16) + 1))
    return result


INVERTED_PUNCTUATION = cps("00A1 00A7 00B6 00BF 2022")
CLOSING_QUOTES = cps("0022 0027 0029 00BB 02BC 02EE 2019 201A 201D 201E 203A")
SENTENCE_ENDS = cps("""
    0021 002E 003F 0589 061F 06D4 0700 0701 0702 0964 104A 104B 1362 1367 1368 166E 1803 1809
    203C 203D 2047 2048 2049 3002 FE52 FE57 FF01 FF0E FF1F FF61""")
NUMBER_PARTS = cps("002C 002E 003A 005E 00B0")
CURRENCY_SIGNS = cps("0024 00A3 00A4 00A5 060B 09F2 09F3 0AF1 0BF9 0E3F 17DB 20A0-20B5 FDFC FE69")
JOINING_PUNCTUATION = cps("""
    0022 0027 002A 002D 002E 002F 0040 005C 005F 00B7 055C 055D 055E 200C 203F 2040 2054 FE33
    FE34 FE4D FE4E FE4F""")
OPENING_BRACKETS = cps("""
    0023 0028 003C 005B 0060 007B 00A1 00AB 00BF 0F3A 0F3C 169B 2018 201A 201B 201C 201E 201F
    2039 2045 207D 208D 2329 2768 276A 276C 276E 2770 2772 2774 27C5 27E6 27E8 27EA 27EC 27EE
    2983 2985 2987 2989 298B 298D 298F 2991 2993 2995 2997 29D8 29DA 29FC 2E02 2E04 2E09 2E0C
    2E1C 2E20 2E22 2E24 2E26 2E28 3008 300A 300C 300E 3010 3014 3016 3018 301A 301D FD3E FE17
    FE35 FE37 FE39 FE3B FE3D FE3F FE41 FE43 FE47 FE59 FE5B FE5D FF62""")
MATH_SYMBOLS = cps("0026 002B 003D 007C 007E 00AC 00B1 00D7 00F7 03F6 0606 0607 0608")

FULLWIDTH_DIGITS = range(0xFF10, 0xFF1A)
SUPERSCRIPT_DIGITS = [0x00B2, 0x00B3, 0x00B9]
SPACING_ACCENTS_NOT_MARKS = {0x005E, 0x0060, 0xFF3E, 0xFF40, 0xFFE3}
LETTERS_END = 0xFF66
LETTER_EXTRAS = {0x02D9, 0x06DE, 0x309B, 0x309C}
CHAR_CLASS_TABLE_SIZE = 3378
ACCENTED_END = 0x3100
# The accented letters are those of the Unicode 4.0 repertoire, where the Greek numeral sign
# was still a modifier symbol rather than a letter.
ACCENTED_VERSION = (4, 0)
NOT_LETTERS_4_0 = {0x0374}
ACCENTED_EXTRAS = {0x00C6, 0x00D0, 0x00DE, 0x00DF, 0x00E6, 0x00F0, 0x00FE, 0x0131, 0x0152,
                   0x0153}


def white_space(ucd):
    return sorted(c for c in ucd.white_space | WHITE_SPACE_5_1_EXTRA if ucd.assigned(c))


def digits(ucd):
    found = [c for c in ucd.bmp() if ucd.category(c) == "Nd" and c not in FULLWIDTH_DIGITS]
    return sorted(found + SUPERSCRIPT_DIGITS)


def marks(ucd):
    return [c for c in ucd.bmp() if ucd.category(c) == "Mn" or
            (ucd.category(c) == "Sk" and c not in SPACING_ACCENTS_NOT_MARKS)]


def letter_boundaries(ucd):
    def is_letter(c):
        if c >= LETTERS_END:
            return True
        if c in LETTER_EXTRAS:
            return True
        if c in FULLWIDTH_UPPER or c in FULLWIDTH_LOWER:
            return False
        return ucd.assigned(c) and ucd.category(c)[0] in "LM"

    bounds = []
    inside = False
    for c in range(LETTERS_END + 1):
        if is_letter(c) != inside:
            bounds.append(c)
            inside = not inside
    return bounds


def accented_letters(ucd):
    def modified(c):
        decomposition = ucd.decomposition(c)
        if decomposition and not decomposition.startswith("<sub>"):
            return True
        return "WITH" in ucd.name(c)

    found = {c for c in range(ACCENTED_END)
             if ucd.assigned(c, ACCENTED_VERSION) and ucd.category(c)[0] == "L"
             and c not in NOT_LETTERS_4_0 and modified(c)}
    return sorted(found | ACCENTED_EXTRAS)


def class_source(ucd):
    # name, members, the size the engine expects
    classes = [
        ("inverted punctuation", INVERTED_PUNCTUATION, 5),
        ("closing quotes", CLOSING_QUOTES, 11),
        ("sentence ends", SENTENCE_ENDS, 30),
        ("number parts", NUMBER_PARTS, 5),
        ("currency signs", CURRENCY_SIGNS, 35),
        ("accented letters", accented_letters(ucd), 1257),
        ("white space", white_space(ucd), 26),
        ("digits", digits(ucd), 303),
        ("marks", marks(ucd), 847),
        ("letter range boundaries", letter_boundaries(ucd), 739),
        ("joining punctuation", JOINING_PUNCTUATION, 22),
        ("opening brackets and quotes", OPENING_BRACKETS, 85),
        ("mathematical symbols", MATH_SYMBOLS, 13),
    ]
    out = [header("character classes of Unicode 5.1 and the engine's own punctuation classes")]
    out.append("const uint32_t CharClassCodePoints[kCharClassTableSize] = {")
    offsets = []
    total = 0
    for name, members, expected in classes:
        assert members == sorted(set(members)), name
        assert len(members) == expected, (name, len(members))
        offsets.append((total, len(members), name))
        total += len(members)
        out.append("    // %s (%d)" % (name, len(members)))
        out += hex_rows(members, 4)
    out.append("};")
    out.append("")
    out.append("const CharClassSlice CharClassSlices[kCharClassCount] = {")
    for offset, count, name in offsets:
        out.append("    {%d, %d},  // %s" % (offset, count, name))
    out.append("};")
    return "\n".join(out) + "\n", total


# ---------------------------------------------------------------------------------------------
# Vietnamese letters

VIETNAMESE_VOWELS = "aeiouyAEIOUY"
# Marks that change the vowel itself, with the vowels they combine with.
VIETNAMESE_MODIFIERS = {0x0302: "aeoAEO", 0x0306: "aA", 0x031B: "ouOU"}
VIETNAMESE_TONES = [0x0300, 0x0301, 0x0303, 0x0309, 0x0323]
STROKE_MARK = 0x0304  # the engine spells D with stroke as D and a macron
D_WITH_STROKE = {0x0110: ord("D"), 0x0111: ord("d")}
VIETNAMESE_DECOMPOSITION_COUNT = 134


def full_decomposition(ucd, c):
    d = ucd.decomposition(c)
    if not d or d.startswith("<"):
        return [c]
    result = []
    for part in d.split():
        result += full_decomposition(ucd, int(part, 16))
    return result


def vietnamese_letters(ucd):
    """(letter, base, modifier or 0, tone or 0) of every precomposed Vietnamese letter."""
    letters = []
    for c in ucd.bmp():
        parts = full_decomposition(ucd, c)
        if len(parts) < 2 or chr(parts[0]) not in VIETNAMESE_VOWELS:
            continue
        base, marks = parts[0], parts[1:]
        modifiers = [m for m in marks if m in VIETNAMESE_MODIFIERS]
        tones = [m for m in marks if m in VIETNAMESE_TONES]
        if len(modifiers) + len(tones) != len(marks) or len(modifiers) > 1 or len(tones) > 1:
            continue
        if modifiers and chr(base) not in VIETNAMESE_MODIFIERS[modifiers[0]]:
            continue
        letters.append((c, base, modifiers[0] if modifiers else 0, tones[0] if tones else 0))
    return letters


def vietnamese_source(ucd):
    letters = vietnamese_letters(ucd)
    # The modifier comes first, so that composing mark by mark rebuilds the letter.
    rows = [(c, base, modifier or tone, tone if modifier else 0)
            for c, base, modifier, tone in letters]
    rows += [(c, base, STROKE_MARK, 0) for c, base in D_WITH_STROKE.items()]
    rows.sort()
    assert len(rows) == VIETNAMESE_DECOMPOSITION_COUNT, len(rows)
    composed = {(base, modifier): c for c, base, modifier, tone in letters if not tone}
    lists = {}
    for c, base, modifier, tone in letters:
        if tone:
            stem = composed[(base, modifier)] if modifier else base
            lists.setdefault(tone, []).append((stem, c))
        else:
            lists.setdefault(modifier, []).append((base, c))
    lists[STROKE_MARK] = [(base, c) for c, base in D_WITH_STROKE.items()]
    out = [header("Vietnamese letters as base letter and marks, from Unicode's decompositions")]
    out.append("const VietnameseLetter VietnameseDecomposition[kVietnameseDecompositionCount] = {")
    for i in range(0, len(rows), 2):
        out.append("    " + " ".join("{0x%04X, 0x%04X, 0x%04X, 0x%04X}," % r
                                     for r in rows[i:i + 2]))
    out.append("};")
    out.append("")
    marks = sorted(lists)
    for mark in marks:
        pairs = sorted(lists[mark])
        out.append("const CodePointPair VietnameseCompose%04X[%d] = {" % (mark, len(pairs)))
        out += pair_rows(pairs)
        out.append("};")
    out.append("")
    out.append("const VietnameseMark VietnameseComposition[kVietnameseMarkCount] = {")
    for mark in marks:
        out.append("    {0x%04X, VietnameseCompose%04X, %d}," % (mark, mark, len(lists[mark])))
    out.append("};")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------------
# Output


def header(what):
    return "\n".join([
        "// Generated by %s:" % GENERATOR,
        "// %s." % what,
        "// Do not edit; run the generator instead.",
        "// clang-format off",
        "",
        '#include "runtime/UnicodeTables.h"',
        "",
    ])


def hex_rows(values, digits_per_value, per_row=8):
    rows = []
    for i in range(0, len(values), per_row):
        chunk = values[i:i + per_row]
        rows.append("    " + " ".join("0x%0*X," % (digits_per_value, v) for v in chunk))
    return rows


def pair_rows(pairs, per_row=4):
    rows = []
    for i in range(0, len(pairs), per_row):
        chunk = pairs[i:i + per_row]
        rows.append("    " + " ".join("{0x%04X, 0x%04X}," % p for p in chunk))
    return rows


def sources(ucd_folder):
    ucd = Ucd(ucd_folder)
    classes, total = class_source(ucd)
    assert total == CHAR_CLASS_TABLE_SIZE, total
    return {
        "CharsetTable.cpp": charset_source(),
        "CaseTable.cpp": case_source(ucd),
        "CharClassTable.cpp": classes,
        "VietnameseTable.cpp": vietnamese_source(ucd),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default="/usr/share/unicode")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--out", default="engine/runtime")
    group.add_argument("--check")
    args = parser.parse_args()
    generated = sources(args.ucd)
    if args.check:
        stale = []
        for name, text in sorted(generated.items()):
            path = os.path.join(args.check, name)
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(path)
        for path in stale:
            print("gen_tables: %s differs from the generator's output" % path, file=sys.stderr)
        return 1 if stale else 0
    for name, text in sorted(generated.items()):
        with open(os.path.join(args.out, name), "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
