#!/usr/bin/env python3
"""Corrects the collected English texts into the shipped English language file.

The built-in texts keep the instrument documentation's spelling, typos and German words
included; users read the shipped file, so the texts are corrected there. Each correction
names the exact text it replaces, so a changed built-in text is never corrected blindly
(the script lists corrections that found nothing). Trailing blanks of a text are kept.
"""
import re
import sys

# Whole texts: old -> new.
TEXTS = {
    "realy initialize vantor NT?": "Really initialize Vantor NT?",
    "Do you realy want to reset windows settings?": "Do you really want to reset the window settings?",
    "Continues Measuremet.": "Continuous measurement",
    "Averrage": "Average",
    "Condensing bolier": "Condensing boiler",
    "Speichernutzung": "Memory usage",
    "Mapdatei": "Map file",
    "Analog Ausg.": "Analog outp.",
    "Senden": "Send",
    "Speichern": "Save",
    "Speichern als": "Save as",
    "Instrument found on Com": "Instrument found on",
    "Data Table show's you the measured data": "The data table shows you the measured data",
    "Drag an entry fromt table to this trash": "Drag an entry from table to this trash",
    "Show \"Print Continues\" table": "Show \"Print Continuous\" table",
    "Copy \"Print Once\" table to \"Print Continues\" table": "Copy \"Print Once\" table to \"Print Continuous\" table",
}
# Patterns for numbered texts: (old, new).
PATTERNS = [
    (r"^Measurment display No\.: (\d)$", r"Measurement display no.: \1"),
]


def correct(text, used):
    body = text.rstrip(" ")
    blanks = text[len(body):]
    if body in TEXTS:
        used.add(body)
        return TEXTS[body] + blanks
    for old, new in PATTERNS:
        if re.match(old, body):
            used.add(old)
            return re.sub(old, new, body) + blanks
    return text


def main(path):
    lines = open(path, "rb").read().decode("cp1252").split("\r\n")
    used, out = set(), []
    for line in lines:
        key, sep, text = line.partition("=")
        out.append(key + sep + correct(text, used) if sep and not line.startswith("[") else line)
    open(path, "wb").write("\r\n".join(out).encode("cp1252"))
    for old in sorted(set(TEXTS) | {p for p, _ in PATTERNS}):
        if old not in used:
            print("correction found nothing:", old, file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1])
