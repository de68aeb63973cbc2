#!/usr/bin/env python3
"""Writes the example banks, data/banks/*.480, from the table below.

    tools/make_banks.py [--out DIR]    writes the banks (DIR: data/banks)
    tools/make_banks.py --check DIR    exit status 1 unless DIR holds exactly
                                       the banks this table makes

Each voice is one row: its name (at most 16 characters of code page 437),
the modulator, the carrier and the voice-wide parameters, as name=value.
Values are as the voice editor shows them (docs/sound.md says what each
does); a parameter left out takes its default from OPERATOR_DEFAULTS or
VOICE_DEFAULTS.

  operator: freq 0-15 (0 is a ratio of 1/2), coarse 0/1 (ratio x 4),
            detune 0-15 (2 cents a step), level 0-99 (99 is full output),
            lo 0-15 and hi 0-15 (key scaling: lo 8 and hi 0 are flat),
            rate 0-3 (envelope key scaling), ar d1r d2r 0-63, d1l 0-15,
            rr srr 0-15, form 0-3, ampmod 0/1
  voice:    feedback 0-7, volume 0-7 (the global LEVEL), tremolo 0-3,
            vibrato 0/1, delay 0-127 (20 ms a step), sustain 0/1

A bank file is 48 bytes per voice: the name padded with 0x00 to 16 bytes,
then the 32 voice bytes; every bit no parameter uses is 0.
"""
import os
import re
import sys

OPERATOR_DEFAULTS = dict(freq=1, coarse=0, detune=0, level=99, lo=8, hi=0, rate=0, ar=63,
                         d1r=0, d1l=0, d2r=0, rr=8, srr=8, form=0, ampmod=0)
VOICE_DEFAULTS = dict(feedback=0, volume=7, tremolo=0, vibrato=0, delay=0, sustain=0)

# Where each parameter lives, (byte 1-32, shift, width), is read from the
# program's own table of the voice's fields; an operator's byte is the
# modulator's, the carrier's is the next one.
FIELD_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "core",
                           "voice_fields.cpp")
FIELD_ROW = re.compile(r'\{"(\w+)",\s*(Modulator|Carrier|Global),\s*(\d+),\s*(\d+),\s*(\d+),')


def read_field_table(path=FIELD_TABLE):
    operator, voice = {}, {}
    with open(path, encoding="utf-8") as table:
        for name, owner, byte, shift, width in FIELD_ROW.findall(table.read()):
            key = "volume" if (name, owner) == ("LEVEL", "Global") else name.lower()
            where = (int(byte), int(shift), int(width))
            if owner == "Modulator":
                operator[key] = where
            elif owner == "Global":
                voice[key] = where
    if set(operator) != set(OPERATOR_DEFAULTS) or set(voice) != set(VOICE_DEFAULTS):
        sys.exit(f"{path}: the table of voice fields does not name every parameter")
    return operator, voice


OPERATOR_FIELDS, VOICE_FIELDS = read_field_table()
LEVEL_SHOWN_MAX = 99  # the editor shows a stored level s as 99 - s

NAME_MAX = 16
VOICE_BYTES = 32
VOICES_PER_BANK = 16


def V(name, modulator, carrier, voice=""):
    return (name, modulator, carrier, voice)


# fmt: off
BANKS = {
    "keys.480": [  # pianos, electric pianos, clavinets, plucked strings
        V("Grand Piano",
          "freq=1 level=80 ar=63 d1r=32 d1l=4 d2r=22 rr=8 hi=8 rate=2",
          "freq=1 detune=1 ar=63 d1r=36 d1l=3 d2r=20 rr=7 rate=1",
          "feedback=1"),
        V("Bright Piano",
          "freq=1 level=85 ar=63 d1r=30 d1l=3 d2r=22 rr=8 hi=6 rate=2",
          "freq=1 ar=63 d1r=36 d1l=3 d2r=20 rr=7 rate=1",
          "feedback=3"),
        V("Honky Tonk",
          "freq=1 detune=6 level=80 ar=63 d1r=32 d1l=4 d2r=22 rr=8 hi=8 rate=2",
          "freq=1 ar=63 d1r=36 d1l=3 d2r=20 rr=7 rate=1",
          "feedback=2"),
        V("Soft Piano",
          "freq=1 level=76 form=2 ar=63 d1r=30 d1l=5 d2r=22 rr=8 hi=8 rate=1",
          "freq=1 ar=58 d1r=34 d1l=3 d2r=20 rr=7 rate=1"),
        V("Tine EP",
          "freq=14 level=74 ar=63 d1r=40 d1l=15 d2r=40 rr=8 hi=9 rate=2",
          "freq=1 ar=63 d1r=34 d1l=2 d2r=20 rr=6 rate=1"),
        V("Bark EP",
          "freq=1 level=86 ar=63 d1r=34 d1l=5 d2r=24 rr=8 hi=8 rate=2",
          "freq=1 ar=63 d1r=36 d1l=2 d2r=20 rr=6 rate=1",
          "feedback=3"),
        V("Suitcase Trem",
          "freq=1 level=80 ar=63 d1r=34 d1l=5 d2r=24 rr=8 rate=1",
          "freq=1 ampmod=1 ar=63 d1r=34 d1l=2 d2r=18 rr=6 rate=1",
          "tremolo=3"),
        V("Reed EP",
          "freq=1 level=82 form=1 ar=63 d1r=32 d1l=4 d2r=22 rr=8 hi=8 rate=1",
          "freq=1 ar=63 d1r=34 d1l=2 d2r=20 rr=6 rate=1",
          "feedback=2"),
        V("Glass EP",
          "freq=3 level=76 ar=63 d1r=36 d1l=6 d2r=26 rr=8 rate=2",
          "freq=1 ar=63 d1r=32 d1l=2 d2r=18 rr=5 rate=1",
          "vibrato=1 delay=40"),
        V("Clavinet",
          "freq=1 level=88 form=3 ar=63 d1r=30 d1l=2 d2r=24 rr=11 rate=2",
          "freq=1 ar=63 d1r=36 d1l=2 d2r=24 rr=11 rate=2",
          "feedback=4"),
        V("Clav Wah",
          "freq=1 level=86 form=3 ampmod=1 ar=63 d1r=20 d1l=1 d2r=22 rr=11 rate=1",
          "freq=1 ar=63 d1r=36 d1l=2 d2r=24 rr=11 rate=1",
          "feedback=4 tremolo=3"),
        V("Clav Muted",
          "freq=1 level=88 form=3 ar=63 d1r=36 d1l=5 d2r=34 rr=12 rate=2",
          "freq=1 ar=63 d1r=42 d1l=4 d2r=34 rr=12 rate=2",
          "feedback=3"),
        V("Harpsichord",
          "freq=1 level=90 ar=63 d1r=30 d1l=3 d2r=24 rr=10 hi=6 rate=2",
          "freq=1 ar=63 d1r=38 d1l=3 d2r=24 rr=10 rate=2",
          "feedback=4 volume=6"),
        V("Concert Harp",
          "freq=1 level=82 ar=63 d1r=32 d1l=6 d2r=28 rr=6 rate=1",
          "freq=1 ar=63 d1r=36 d1l=3 d2r=26 rr=6 srr=3 rate=1",
          "sustain=1"),
        V("Nylon Guitar",
          "freq=1 level=82 form=2 ar=63 d1r=32 d1l=6 d2r=28 rr=9 rate=1",
          "freq=1 ar=62 d1r=36 d1l=3 d2r=26 rr=8 rate=1",
          "feedback=2"),
        V("Koto",
          "freq=3 level=78 ar=63 d1r=38 d1l=6 d2r=30 rr=9 rate=2",
          "freq=1 ar=63 d1r=38 d1l=4 d2r=28 rr=8 rate=1",
          "vibrato=1 delay=30"),
    ],
    "organs.480": [  # organs, bells and mallets
        V("Drawbar Organ",
          "freq=1 level=74 rr=12",
          "freq=1 rr=12",
          "feedback=2"),
        V("Jazz Organ",
          "freq=2 level=82 ar=63 d1r=40 d1l=3 rr=12",
          "freq=1 rr=12",
          "feedback=3 vibrato=1 volume=6"),
        V("Rock Organ",
          "freq=1 level=84 rr=12",
          "freq=1 ampmod=1 rr=12",
          "feedback=3 tremolo=1 vibrato=1 volume=6"),
        V("Church Organ",
          "freq=0 level=64 ar=44 rr=7",
          "freq=1 ar=46 rr=7",
          "feedback=2"),
        V("Reed Organ",
          "freq=1 level=78 form=1 ar=48 rr=10",
          "freq=1 ar=50 rr=10",
          "feedback=2"),
        V("Flute Stop",
          "freq=1 level=56 ar=46 rr=10",
          "freq=1 ar=48 rr=10",
          "vibrato=1 delay=10"),
        V("Combo Organ",
          "freq=2 level=72 rr=13",
          "freq=1 form=1 rr=13",
          "vibrato=1"),
        V("Accordion",
          "freq=2 detune=5 level=76 form=1 ar=50 rr=10",
          "freq=1 ar=50 rr=10",
          "feedback=1"),
        V("Tubular Bell",
          "freq=7 level=78 ar=63 d1r=30 d1l=2 d2r=26 rr=3 rate=1",
          "freq=2 ar=63 d1r=34 d1l=3 d2r=24 rr=3 rate=1"),
        V("Church Bell",
          "freq=3 detune=7 level=82 ar=63 d1r=28 d1l=3 d2r=22 rr=2",
          "freq=1 ar=63 d1r=32 d1l=3 d2r=20 rr=2"),
        V("Glockenspiel",
          "freq=7 level=70 ar=63 d1r=40 d1l=4 d2r=30 rr=5 rate=2",
          "freq=1 coarse=1 ar=63 d1r=36 d1l=3 d2r=28 rr=5 rate=2"),
        V("Vibraphone",
          "freq=4 level=76 ar=63 d1r=38 d1l=8 d2r=34 rr=7 rate=1",
          "freq=1 ampmod=1 ar=63 d1r=34 d1l=2 d2r=26 rr=7 srr=2 rate=1",
          "tremolo=2 sustain=1"),
        V("Marimba",
          "freq=4 level=80 form=3 ar=63 d1r=40 d1l=8 d2r=40 rr=9 rate=2",
          "freq=1 ar=63 d1r=42 d1l=4 d2r=32 rr=9 rate=2"),
        V("Music Box",
          "freq=14 level=68 ar=63 d1r=38 d1l=4 d2r=30 rr=5 rate=1",
          "freq=1 coarse=1 ar=63 d1r=34 d1l=3 d2r=28 rr=5 rate=1"),
        V("Gamelan",
          "freq=5 detune=4 level=76 form=3 ar=63 d1r=34 d1l=3 d2r=26 rr=4",
          "freq=2 ar=63 d1r=32 d1l=3 d2r=24 rr=4",
          "feedback=1"),
        V("Crystal",
          "freq=11 level=64 ar=63 d1r=36 d1l=4 d2r=28 rr=3 rate=1",
          "freq=2 coarse=1 ar=63 d1r=34 d1l=3 d2r=26 rr=3 rate=1",
          "vibrato=1 delay=20"),
    ],
    "ensemble.480": [  # brass, strings and pads
        V("Brass Section",
          "freq=1 level=82 ar=40 d1r=36 d1l=2 rr=8",
          "freq=1 ar=45 rr=8",
          "feedback=3 vibrato=1 delay=40"),
        V("Trumpet",
          "freq=1 level=84 ar=46 d1r=38 d1l=1 rr=9 hi=6",
          "freq=1 ar=50 rr=9",
          "feedback=2 vibrato=1 delay=30"),
        V("French Horn",
          "freq=1 level=74 ar=36 d1r=30 d1l=2 rr=6 hi=8",
          "freq=1 ar=38 rr=6"),
        V("Trombone",
          "freq=1 level=80 ar=40 d1r=34 d1l=2 rr=8 hi=9",
          "freq=1 ar=44 rr=8",
          "feedback=3 vibrato=1 delay=50"),
        V("Tuba",
          "freq=1 level=76 ar=38 d1r=32 d1l=2 rr=8 lo=4",
          "freq=1 level=94 ar=40 rr=8 lo=4",
          "feedback=2"),
        V("Synth Brass",
          "freq=1 level=84 ar=30 d1r=30 d1l=3 rr=7",
          "freq=1 ar=50 rr=7",
          "feedback=3"),
        V("Alto Sax",
          "freq=1 level=76 form=1 ar=44 rr=9",
          "freq=1 ar=46 rr=9",
          "feedback=2 vibrato=1 delay=20"),
        V("Muted Trumpet",
          "freq=3 level=80 ar=44 d1r=34 d1l=2 rr=9",
          "freq=1 ar=48 rr=9",
          "feedback=2 vibrato=1 delay=35"),
        V("String Section",
          "freq=1 level=80 ar=28 rr=5",
          "freq=1 ar=30 rr=5",
          "feedback=3 vibrato=1 delay=15"),
        V("Slow Strings",
          "freq=1 level=78 ar=18 rr=4",
          "freq=1 ar=20 rr=4",
          "feedback=3 vibrato=1 delay=40"),
        V("Cello",
          "freq=1 level=78 ar=34 rr=6 lo=4",
          "freq=1 ar=38 rr=6",
          "feedback=3 vibrato=1 delay=25"),
        V("Pizzicato",
          "freq=1 level=80 ar=63 d1r=38 d1l=5 d2r=40 rr=10 rate=1",
          "freq=1 ar=63 d1r=44 d1l=8 d2r=40 rr=10 rate=1",
          "feedback=3"),
        V("Warm Pad",
          "freq=2 detune=4 level=70 ampmod=1 ar=12 rr=3",
          "freq=1 ar=16 rr=3",
          "feedback=2 tremolo=1"),
        V("Choir Aah",
          "freq=1 level=66 ar=20 rr=4",
          "freq=2 ar=20 rr=4",
          "feedback=1 vibrato=1 delay=30"),
        V("Glass Pad",
          "freq=1 coarse=1 level=66 ar=14 rr=3",
          "freq=1 ampmod=1 ar=18 rr=3",
          "tremolo=1"),
        V("Sweep Pad",
          "freq=1 level=82 ar=10 d1r=20 d1l=6 rr=3",
          "freq=1 ar=20 rr=3",
          "feedback=4"),
    ],
    "basslead.480": [  # basses, leads, percussion and effects
        V("Finger Bass",
          "freq=1 level=78 ar=63 d1r=34 d1l=6 d2r=26 rr=10",
          "freq=1 level=94 ar=62 d1r=30 d1l=2 d2r=24 rr=10 lo=5"),
        V("Slap Bass",
          "freq=1 level=90 ar=63 d1r=40 d1l=8 d2r=30 rr=10",
          "freq=1 ar=63 d1r=34 d1l=2 d2r=26 rr=10",
          "feedback=4"),
        V("Synth Bass",
          "freq=1 level=86 ar=63 d1r=42 d1l=4 rr=11",
          "freq=1 ar=63 rr=11",
          "feedback=5"),
        V("Fretless",
          "freq=1 level=76 form=2 ar=55 d1r=30 d1l=4 rr=9",
          "freq=1 ar=55 d1r=28 d1l=1 d2r=22 rr=9",
          "vibrato=1 delay=40"),
        V("Sub Bass",
          "freq=1 level=50 rr=10",
          "freq=0 rr=10"),
        V("Acid Bass",
          "freq=1 level=88 form=3 ar=63 d1r=34 d1l=4 rr=11",
          "freq=1 ar=63 d1r=30 d1l=3 d2r=24 rr=11",
          "feedback=4"),
        V("Square Lead",
          "freq=2 level=78 rr=9",
          "freq=1 rr=9",
          "vibrato=1 delay=20"),
        V("Saw Lead",
          "freq=1 level=82 rr=9",
          "freq=1 rr=9",
          "feedback=3 vibrato=1 delay=20"),
        V("Flute Lead",
          "freq=1 level=58 ar=45 rr=9",
          "freq=1 ar=46 rr=9",
          "feedback=1 vibrato=1 delay=15"),
        V("Screamer",
          "freq=2 level=88 rr=9",
          "freq=1 rr=9",
          "feedback=4 vibrato=1 delay=10 volume=6"),
        V("Wah Lead",
          "freq=1 level=82 ampmod=1 rr=9",
          "freq=1 rr=9",
          "feedback=3 tremolo=3"),
        V("Tom Drum",
          "freq=1 level=78 ar=63 d1r=46 d1l=8 d2r=44 rr=12",
          "freq=0 ar=63 d1r=44 d1l=6 d2r=40 rr=12",
          "feedback=2"),
        V("Snare Drum",
          "freq=1 level=95 ar=63 d1r=40 d1l=6 d2r=40 rr=12",
          "freq=1 ar=63 d1r=48 d1l=8 d2r=46 rr=12",
          "feedback=7"),
        V("Hi-Hat",
          "freq=15 coarse=1 level=95 ar=63 d1r=52 d1l=12 d2r=50 rr=13",
          "freq=3 coarse=1 ar=63 d1r=52 d1l=10 d2r=50 rr=13",
          "feedback=7"),
        V("Wind Noise",
          "freq=1 level=90 ampmod=1 ar=14 rr=6 srr=2",
          "freq=1 ar=12 rr=6 srr=2",
          "feedback=7 tremolo=3 sustain=1"),
        V("Space Drone",
          "freq=3 detune=15 level=72 ampmod=1 ar=16 rr=5 srr=1",
          "freq=0 ampmod=1 ar=10 rr=5 srr=1",
          "feedback=3 tremolo=2 vibrato=1 sustain=1"),
    ],
}
# fmt: on


class TableError(Exception):
    pass


def parse_values(text, defaults, what):
    values = dict(defaults)
    for item in text.split():
        key, sep, value = item.partition("=")
        if not sep or key not in defaults:
            raise TableError(f"{what}: unknown parameter '{item}'")
        if not value.isdigit():
            raise TableError(f"{what}: {key} is not a number: '{value}'")
        values[key] = int(value)
    return values


def put(voice, byte, shift, width, value, what):
    if not 0 <= value < 1 << width:
        raise TableError(f"{what}: {value} does not fit in {width} bits")
    voice[byte - 1] |= value << shift


def encode_voice(row):
    name, modulator, carrier, rest = row
    voice = bytearray(VOICE_BYTES)
    for index, text in enumerate((modulator, carrier)):
        values = parse_values(text, OPERATOR_DEFAULTS, name)
        for key, (byte, shift, width) in OPERATOR_FIELDS.items():
            value = values[key]
            if key == "level":
                if not 0 <= value <= LEVEL_SHOWN_MAX:
                    raise TableError(f"{name}: level {value} is not 0-99")
                value = LEVEL_SHOWN_MAX - value
            put(voice, byte + index, shift, width, value, f"{name} {key}")
    values = parse_values(rest, VOICE_DEFAULTS, name)
    for key, (byte, shift, width) in VOICE_FIELDS.items():
        put(voice, byte, shift, width, values[key], f"{name} {key}")
    return bytes(voice)


def encode_name(name):
    try:
        encoded = name.encode("cp437")
    except UnicodeEncodeError as error:
        raise TableError(f"{name}: not code page 437") from error
    if not 0 < len(encoded) <= NAME_MAX or b"\0" in encoded:
        raise TableError(f"{name}: a name has 1 to {NAME_MAX} characters")
    return encoded.ljust(NAME_MAX, b"\0")


def make_banks():
    files = {}
    for file_name, rows in BANKS.items():
        if len(rows) != VOICES_PER_BANK:
            raise TableError(f"{file_name}: {len(rows)} voices, not {VOICES_PER_BANK}")
        names = [row[0] for row in rows]
        if len(set(names)) != len(names):
            raise TableError(f"{file_name}: two voices share a name")
        files[file_name] = b"".join(encode_name(row[0]) + encode_voice(row) for row in rows)
    return files


def check(directory, files):
    ok = True
    present = sorted(n for n in os.listdir(directory) if n.lower().endswith(".480"))
    for extra in sorted(set(present) - set(files)):
        print(f"{directory}/{extra}: not made by the table", file=sys.stderr)
        ok = False
    for file_name, data in files.items():
        path = os.path.join(directory, file_name)
        try:
            with open(path, "rb") as f:
                held = f.read()
        except OSError as error:
            print(f"{path}: {error.strerror}", file=sys.stderr)
            ok = False
            continue
        if held != data:
            differing = [i for i in range(max(len(held), len(data)))
                         if i >= len(held) or i >= len(data) or held[i] != data[i]]
            record = differing[0] // (NAME_MAX + VOICE_BYTES)
            print(f"{path}: differs from the table from voice {record + 1} on "
                  f"(run tools/make_banks.py)", file=sys.stderr)
            ok = False
    return ok


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    directory = os.path.join(here, "..", "data", "banks")
    checking = False
    args = argv[1:]
    while args:
        option = args.pop(0)
        if option in ("--out", "--check") and args:
            checking = option == "--check"
            directory = args.pop(0)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    try:
        files = make_banks()
    except TableError as error:
        print(f"make_banks: {error}", file=sys.stderr)
        return 1
    if checking:
        return 0 if check(directory, files) else 1
    os.makedirs(directory, exist_ok=True)
    for file_name, data in files.items():
        with open(os.path.join(directory, file_name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
