#!/usr/bin/env python3
"""zorvo-lab stats on typing-statistics files laid out here byte by byte: the state field by field
with the magic in hex, each period record, a refused state, a cut record and missing files.

usage: LabStatsToolTest.py ZORVO_LAB WORK"""

import os
import re
import shutil
import struct
import subprocess
import sys


def state(level=0):
    b = bytearray(728)
    struct.pack_into("<I", b, 0x000, 0x1234567C)
    struct.pack_into("<I", b, 0x020, 1)          # periodNumber
    struct.pack_into("<h", b, 0x024, level)      # periodLevel
    struct.pack_into("<d", b, 0x060, 15000.0)    # elapsedTotal
    struct.pack_into("<I", b, 0x0AC, 15000)      # typingTimeTotal
    struct.pack_into("<B", b, 0x0F8, 1)          # trackingActive
    struct.pack_into("<I", b, 0x2C0, 2000)       # longGapThreshold
    return bytes(b)


def record(period):
    b = bytearray(624)
    struct.pack_into("<I", b, 0x000, period)
    struct.pack_into("<I", b, 0x030, 15)         # textWords
    struct.pack_into("<I", b, 0x034, 15000)      # typingTime
    struct.pack_into("<f", b, 0x048, 60.0)       # wordsPerMinute[0]
    struct.pack_into("<I", b, 0x1EC + 4 * 6, 15)  # correctedHistogram[6]
    struct.pack_into("<I", b, 0x26C, 0xFEDCBA01)
    return bytes(b)


def run(lab, *args):
    done = subprocess.run([lab, "stats", *args], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def expect(output, *lines):
    for line in lines:
        if not re.search(r"(^|\n)" + line + r"\n", output):
            sys.exit("expected %r in:\n%s" % (line, output))


def main():
    lab, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    user = os.path.join(work, "user")
    os.makedirs(user)

    code, out = run(lab, "--user", user)
    if code != 0:
        sys.exit("an empty folder failed:\n" + out)
    expect(out, "state: no file .*Zorvo_Saved_Data.bin", "records: no file .*Zorvo_Trial_Data.bin")

    with open(os.path.join(user, "Zorvo_Saved_Data.bin"), "wb") as f:
        f.write(state())
    with open(os.path.join(user, "Zorvo_Trial_Data.bin"), "wb") as f:
        f.write(record(1) + record(2) + record(3)[:100])
    code, out = run(lab, "--user", user)
    if code != 0:
        sys.exit("stats failed:\n" + out)
    expect(out, "state: .*Zorvo_Saved_Data.bin, 728 bytes",
           "  0x000 magic 0x1234567C",
           "  0x020 periodNumber 1",
           "  0x060 elapsedTotal 15000",
           "  0x0f8 trackingActive 1",
           "  0x2c0 longGapThreshold 2000",
           "  0x170 firstChoiceHistogram\\[0\\] 0",
           "records: .*Zorvo_Trial_Data.bin, 1348 bytes, 2 records",
           "period 1", "period 2",
           "  0x030 textWords 15",
           "  0x048 wordsPerMinute\\[0\\] 60",
           "  0x204 correctedHistogram\\[6\\] 15",
           "  0x26c endMarker 0xFEDCBA01",
           "a cut record of 100 bytes at the end")
    if out.index("magic") > out.index("restartPending"):
        sys.exit("the magic is not the first field:\n" + out)

    # A refused state is printed as far as it goes, and the refusal is the exit status.
    refusals = [
        (state(level=9), [r"refused: a period level outside 0\.\.7 at offset 36 \(the engine starts afresh\)",
                          "  0x024 periodLevel 9"]),
        (state()[:100], ["refused: not the size of a statistics state at offset 100 .*"]),
    ]
    for content, lines in refusals:
        with open(os.path.join(user, "Zorvo_Saved_Data.bin"), "wb") as f:
            f.write(content)
        code, out = run(lab, "--user", user)
        if code != 1 or "Zorvo_Saved_Data.bin refused: " not in out:
            sys.exit("a refused state exited %d without its reason:\n%s" % (code, out))
        expect(out, *lines)

    code, out = run(lab)
    if code != 2 or "--user DIR is needed" not in out:
        sys.exit("no folder was not refused:\n" + out)


if __name__ == "__main__":
    main()
