#!/usr/bin/env python3
"""The tables of the validation from its output (ctest -L validation -V on standard
input): every check with its program and parameter set, quantity, the parameters it
covers, z (or p) on the clean run and, for each parameter, the move of a 1% change in
standard errors with the error that moves it by eight (or a distribution test's p at
±1%); the unseen parameters with their reasons.

  checks_table.py              the table of every check
  checks_table.py --smallest   the smallest error of every parameter of every program
  checks_table.py --doc FILE [--mutants TABLE]
                               writes both tables, the unseen parameters and the mutants'
                               table (mutants.py --table) into FILE, between its lines
                               "<!-- generated: NAME -->" and "<!-- end of generated -->"
"""
import re
import sys


def read(lines):
    rows, unseen = [], []
    for line in lines:
        m = re.search(r"\[table\] (.*)$", line)
        if m:
            rows.append([cell.strip() for cell in m.group(1).split("|")])
        m = re.search(r"\[unseen\] (.*?): (.*?): (.*)$", line)
        if m:
            unseen.append((m.group(1), m.group(2), m.group(3)))
    return rows, unseen


def unique(items):
    seen, kept = set(), []
    for item in items:
        if tuple(item) not in seen:
            seen.add(tuple(item))
            kept.append(item)
    return kept


def every_check(rows):
    out = ["| set | quantity | covers | clean | move of 1% in s.e. (error seen at 8 s.e.), or p at ±1% |",
           "|---|---|---|---|---|"]
    for row in unique(sorted(rows, key=lambda row: row[0])):
        out.append("| " + " | ".join(cell.replace("|", "/") for cell in row) + " |")
    return out


def smallest(rows):
    """The smallest error of each real parameter, the largest move of each whole one; a
    distribution test's p-value where no z-score sees the key within 1%."""
    best, tests = {}, {}
    for name, quantity, covers, clean, sees in rows:
        program = name.split()[0]
        for item in sees.split(", "):
            real = re.match(r"(\S+) ([0-9.]+) \(([0-9.]+)%\)$", item)
            whole = re.match(r"(\S+) ±1: ([0-9.]+)$", item)
            test = re.match(r"(\S+) p (\S+) at (±1%?)$", item)
            if real:
                key, value, text = (program, real.group(1)), float(real.group(3)), real.group(3) + "%"
            elif whole:
                key, value, text = (program, whole.group(1)), -float(whole.group(2)), "±1 moves " + whole.group(2) + " s.e."
            elif test:
                key = (program, test.group(1))
                if key not in tests or float(test.group(2)) < tests[key][0]:
                    tests[key] = (float(test.group(2)), f"p {test.group(2)} at {test.group(3)}", quantity)
                continue
            else:
                continue
            if key not in best or value < best[key][0]:
                best[key] = (value, text, quantity)
    for key, found in tests.items():
        if key not in best or (best[key][0] > 1.0 and found[0] < 1e-4):
            best[key] = found
    out = ["| program | parameter | smallest error seen at 8 s.e. | by |", "|---|---|---|---|"]
    for (program, key), (value, text, quantity) in sorted(best.items()):
        out.append(f"| {program} | {key} | {text} | {quantity} |")
    return out


def unseen_table(unseen):
    out = ["| set | parameter | why it is not moved |", "|---|---|---|"]
    for name, key, reason in unique(sorted(unseen)):
        out.append(f"| {name} | {key} | {reason.replace('|', '/')} |")
    return out


def replace_section(text, name, lines):
    start = f"<!-- generated: {name} -->"
    end = "<!-- end of generated -->"
    a = text.find(start)
    b = text.find(end, a)
    if a < 0 or b < 0:
        sys.exit(f"checks_table: no section {name!r} ({start} ... {end}) in the document")
    return text[:a] + start + "\n" + "\n".join(lines) + "\n" + text[b:]


def main():
    rows, unseen = read(sys.stdin)
    if not rows:
        sys.exit("checks_table: no [table] lines on standard input (the output of ctest -L validation -V)")
    if "--doc" in sys.argv:
        path = sys.argv[sys.argv.index("--doc") + 1]
        with open(path) as f:
            text = f.read()
        text = replace_section(text, "smallest", smallest(rows))
        text = replace_section(text, "checks", every_check(rows))
        text = replace_section(text, "unseen", unseen_table(unseen))
        if "--mutants" in sys.argv:
            with open(sys.argv[sys.argv.index("--mutants") + 1]) as f:
                text = replace_section(text, "mutants", f.read().rstrip("\n").split("\n"))
        with open(path, "w") as f:
            f.write(text)
    elif "--smallest" in sys.argv:
        print("\n".join(smallest(rows)))
    else:
        print("\n".join(every_check(rows)))


if __name__ == "__main__":
    main()
