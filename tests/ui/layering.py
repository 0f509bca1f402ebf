#!/usr/bin/env python3
"""Fails when a file of the window includes a room it may not touch.

Static libraries let a header of any room compile anywhere; a call that runs
back up would only fail where a lower room is linked alone. This check names
the include at once.
"""
import pathlib
import re
import sys

# Each room and the rooms below it that it may include.
MAY_INCLUDE = {
    "controls": set(),
    "state": set(),
    "playback": {"controls", "state"},
    "sheets": {"controls", "state"},
    "browsing": {"controls", "state"},
    "shell": {"controls", "state", "playback", "sheets", "browsing"},
}

ui = pathlib.Path(sys.argv[1])
include = re.compile(r'#include "ui/([a-z]+)/')
faults = []
for room, allowed in MAY_INCLUDE.items():
    for path in sorted((ui / room).glob("*.[hc]*")):
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = include.match(line)
            if match and match.group(1) != room and match.group(1) not in allowed:
                faults.append(f"{path}:{number}: {room} includes {match.group(1)}")
rooms = {p.name for p in ui.iterdir() if p.is_dir()}
faults += [f"{ui / r}: a room without a place in the layering" for r in sorted(rooms - MAY_INCLUDE.keys())]
print("\n".join(faults) if faults else "every include of the window runs downwards")
sys.exit(1 if faults else 0)
