#!/usr/bin/env python3
"""Renders every example voice with the program's --render and checks each
WAV file: one per voice, named after it, audible (a peak of at least 1 % of
full scale), never at full scale (no clipped sample) and without a DC offset
above 1 % of full scale.

    render_banks.py TAVREL BANK_DIR

Exit status 77 (skipped) when the program has no --render.
"""
import array
import os
import subprocess
import sys
import tempfile
import wave

FULL_SCALE = 32768
QUIETEST_PEAK = 0.01 * FULL_SCALE
LARGEST_DC = 0.01 * FULL_SCALE
RECORD = 48
NAME = 16


def bank_names(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[at:at + NAME].replace(b"\0", b"").decode("cp437")
            for at in range(0, len(data) - RECORD + 1, RECORD)]


def check_wav(path):
    """The faults of one rendered voice, as a list of texts."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            return [f"{w.getsampwidth() * 8}-bit samples"]
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    if not samples:
        return ["no samples"]
    faults = []
    peak = max(max(samples), -min(samples))
    if peak < QUIETEST_PEAK:
        faults.append(f"silent (peak {peak / FULL_SCALE:.4f})")
    if peak >= FULL_SCALE - 1:
        faults.append("reaches full scale")
    mean = sum(samples) / len(samples)
    if abs(mean) > LARGEST_DC:
        faults.append(f"DC offset {mean / FULL_SCALE:.4f}")
    return faults


def main(argv):
    tavrel, bank_dir = argv[1], argv[2]
    usage = subprocess.run([tavrel, "--help"], capture_output=True, text=True).stdout
    if "--render" not in usage:
        print("render_banks: the program has no --render, skipped")
        return 77
    banks = sorted(n for n in os.listdir(bank_dir) if n.endswith(".480"))
    if not banks:
        print(f"render_banks: no bank in {bank_dir}", file=sys.stderr)
        return 1
    failed = False
    for bank in banks:
        with tempfile.TemporaryDirectory() as out:
            done = subprocess.run([tavrel, "--render", os.path.join(bank_dir, bank), "--out", out],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                print(f"{bank}: --render ended with {done.returncode}: {done.stderr}",
                      file=sys.stderr)
                failed = True
                continue
            wavs = sorted(os.listdir(out))
            names = bank_names(os.path.join(bank_dir, bank))
            if len(wavs) != len(names):
                print(f"{bank}: {len(wavs)} WAV files for {len(names)} voices", file=sys.stderr)
                failed = True
            for slot, (wav, name) in enumerate(zip(wavs, names), 1):
                if wav != f"{slot:02d} {name}.wav":
                    print(f"{bank}: voice {slot} ({name}) rendered as {wav}", file=sys.stderr)
                    failed = True
                for fault in check_wav(os.path.join(out, wav)):
                    print(f"{bank}: {name}: {fault}", file=sys.stderr)
                    failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
