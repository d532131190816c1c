#!/usr/bin/env python3
"""Writes the factory presets into resources/presets/.

Run from anywhere:  python3 tools/make_presets.py
Every file is UTF-8 with LF line ends and a final LF; the twenty PARAM lines are in
alphabetical order of the parameter ID.
"""

import os
import sys

# Gains, tone, depth and the six style amounts carry two decimals; filters, switches,
# choices and the global mix carry one.
TWO_DECIMALS = {
    "inputGain", "outputGain", "depthGain", "toneTilt",
    "fetMix", "tubeMix", "tapeMix", "ureiMix", "sslMix", "neveMix",
}

PARAM_IDS = sorted([
    "autoGainOn", "bypassOn", "clarityOn", "cleanMode", "clipMode", "depthGain", "fetMix",
    "globalMix", "highCutFreq", "inputGain", "lowCutFreq", "neveMix", "outputGain",
    "outputHpf", "outputLpf", "sslMix", "tapeMix", "toneTilt", "tubeMix", "ureiMix",
])

# The same in every factory preset.
COMMON = {"bypassOn": 0.0, "inputGain": 0.0, "autoGainOn": 0.0, "globalMix": 100.0}

COLUMNS = ["outputGain", "depthGain", "toneTilt", "lowCutFreq", "highCutFreq", "outputHpf",
           "outputLpf", "fetMix", "tubeMix", "tapeMix", "ureiMix", "sslMix", "neveMix",
           "clarityOn", "cleanMode", "clipMode"]

# name: values in the order of COLUMNS
PRESETS = [
    ("Default",                 "0.00 0.00 0.00 0.0 20001.0 0.0 20001.0 0.00 0.00 0.00 0.00 0.00 0.00 1.0 0.0 1.0"),
    ("666",                     "0.00 6.66 0.00 0.0 20001.0 0.0 20001.0 6.66 6.66 6.66 6.66 6.66 6.66 0.0 1.0 2.0"),
    ("Add Juice To Loops",      "0.00 1.17 0.67 71.0 9000.0 0.0 20001.0 14.58 15.37 6.68 13.04 0.00 5.99 1.0 0.0 1.0"),
    ("Add Life To MIDI Drums",  "0.00 3.00 2.00 45.0 20001.0 0.0 20001.0 10.00 5.00 5.00 10.00 5.00 5.00 1.0 0.0 1.0"),
    ("Bass Bus",                "0.00 3.21 1.06 71.0 9000.0 0.0 20001.0 2.00 3.00 2.00 7.00 0.00 1.00 1.0 0.0 1.0"),
    ("Crunchy",                 "-4.27 2.49 8.10 181.0 20001.0 0.0 20001.0 22.38 40.27 44.80 23.65 64.82 34.77 0.0 0.0 1.0"),
    ("Drum Bus",                "0.00 2.00 2.00 27.0 20001.0 0.0 20001.0 5.00 5.00 2.00 5.00 1.00 1.00 1.0 2.0 1.0"),
    ("El Puncho",               "-10.76 0.00 -2.07 0.0 20001.0 0.0 20001.0 20.00 50.00 22.19 47.34 100.00 0.00 0.0 1.0 1.0"),
    ("Make It Crunchy",         "0.00 0.00 0.00 0.0 20001.0 0.0 20001.0 0.00 50.00 0.00 50.00 0.00 50.00 1.0 2.0 1.0"),
    ("Make That Kick Slap",     "0.00 0.00 2.00 150.0 9000.0 0.0 20001.0 10.93 46.71 0.00 31.41 0.00 0.00 1.0 2.0 1.0"),
    ("Mix Bus Light Push",      "0.00 1.00 1.00 20.0 20001.0 0.0 20001.0 1.00 6.69 1.44 6.93 4.40 8.91 1.0 2.0 1.0"),
    ("Mix Bus Magic",           "0.00 0.00 0.50 30.0 20001.0 30.0 18000.0 0.50 5.00 0.00 2.94 3.00 3.00 1.0 0.0 1.0"),
    ("Old Radio",               "-4.27 2.49 -2.15 400.0 2781.0 0.0 20001.0 29.28 55.92 67.21 43.46 64.82 34.77 0.0 1.0 1.0"),
    ("Overheads Shine",         "0.00 0.00 2.97 393.0 20001.0 0.0 20001.0 14.95 20.76 10.49 15.93 12.08 0.00 1.0 0.0 1.0"),
    ("VELT Rooms",              "0.00 5.47 0.00 59.0 4743.0 0.0 20001.0 29.40 0.71 41.74 15.00 0.00 9.86 0.0 1.0 2.0"),
    ("Pump It",                 "0.00 0.00 -2.07 0.0 20001.0 0.0 20001.0 100.00 50.00 0.00 50.00 0.00 0.00 0.0 1.0 1.0"),
    ("Snare Sample To Organic", "0.00 2.60 1.47 0.0 20001.0 0.0 20001.0 8.89 21.33 27.26 23.45 21.23 0.00 1.0 0.0 1.0"),
    ("Tape Crunch",             "0.00 2.29 -1.04 47.0 11001.0 0.0 20001.0 17.61 0.00 100.00 0.00 0.00 0.00 1.0 1.0 1.0"),
    ("Vox Starting Point",      "0.00 -2.40 1.10 71.0 20001.0 0.0 20001.0 10.00 10.00 0.00 10.00 0.00 0.00 1.0 0.0 1.0"),
    ("Warm Vox",                "0.00 0.00 -1.11 102.0 20001.0 0.0 20001.0 41.35 33.60 16.39 25.82 18.91 8.44 1.0 0.0 1.0"),
    ("What A Kick",             "-4.27 6.39 5.93 43.0 20001.0 0.0 20001.0 5.66 13.66 30.37 11.34 0.00 0.00 1.0 0.0 1.0"),
]


def format_value(param_id, text):
    """Re-formats a table entry with the decimals its parameter uses, and checks that
    nothing is lost on the way (the table must already carry that many decimals)."""
    decimals = 2 if param_id in TWO_DECIMALS else 1
    formatted = "%.*f" % (decimals, float(text))
    if isinstance(text, str) and formatted != text:
        raise ValueError("%s: %r is not written with %d decimals" % (param_id, text, decimals))
    return formatted


def preset_text(cells):
    values = dict(COMMON)
    if len(cells) != len(COLUMNS):
        raise ValueError("expected %d values, got %d" % (len(COLUMNS), len(cells)))
    values.update(zip(COLUMNS, cells))
    if sorted(values) != PARAM_IDS:
        raise ValueError("parameter set mismatch")

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '',
             '<VeltraneParamsV2 filterOffSentinelsVersion="1">']
    for param_id in PARAM_IDS:
        lines.append('  <PARAM id="%s" value="%s"/>' % (param_id, format_value(param_id, values[param_id])))
    lines.append('</VeltraneParamsV2>')
    return "\n".join(lines) + "\n"


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "resources", "presets")
    out_dir = os.path.normpath(out_dir)
    os.makedirs(out_dir, exist_ok=True)

    for name, row in PRESETS:
        text = preset_text(row.split())
        path = os.path.join(out_dir, name + ".morv")
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))

    print("wrote %d presets to %s" % (len(PRESETS), out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
