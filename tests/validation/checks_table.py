#!/usr/bin/env python3
"""The table of every check from the output of the validation (ctest -L validation -V):
its program and parameter set, quantity, the parameters it covers, z (or p) on the
clean run and the error of each parameter that moves it by eight standard errors.
With --smallest, the smallest such error of every parameter of every program instead."""
import re
import sys

rows = []
for line in sys.stdin:
    m = re.search(r"\[table\] (.*)$", line)
    if m:
        rows.append([cell.strip() for cell in m.group(1).split("|")])

if "--smallest" in sys.argv:
    best = {}
    for name, quantity, covers, clean, sees in rows:
        program = name.split()[0]
        for item in sees.split(", "):
            found = re.match(r"(\S+) ([0-9.]+)%$", item)
            if found:
                key = (program, found.group(1))
                value = float(found.group(2))
                if key not in best or value < best[key][0]:
                    best[key] = (value, quantity)
    print("| program | parameter | smallest error seen at 8 s.e. | by |")
    print("|---|---|---|---|")
    for (program, key), (value, quantity) in sorted(best.items()):
        print(f"| {program} | {key} | {value:g}% | {quantity} |")
else:
    print("| set | quantity | covers | clean | error seen at 8 s.e. (or p at ±1%) |")
    print("|---|---|---|---|---|")
    seen = set()
    for row in sorted(rows, key=lambda row: row[0]):
        if tuple(row) in seen:
            continue
        seen.add(tuple(row))
        print("| " + " | ".join(cell.replace("|", "/") for cell in row) + " |")
