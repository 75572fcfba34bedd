"""Every program's --describe against the published key table and against the program
itself: valid JSON, the keys of docs/keys.md in the dialogue's order, the prompts the
dialogue really writes, the kind texts its --help writes, the report's title lines, the
kinds of the numbers its files really hold, and nothing read or written.

Usage: describe_check.py BIN_DIR KEYS_MD VERSION EXAMPLES_DIR PROGRAM...
"""

import json
import os
import re
import subprocess
import sys
import tempfile


def keys_table(path):
    """The per-program table of docs/keys.md: program -> its keys in order, and the key
    table's kinds: key -> kind text."""
    order, kinds = {}, {}
    for line in open(path, encoding="utf-8"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 2 and re.fullmatch(r"[a-z]+", cells[0]) and cells[0] != "program":
            order[cells[0]] = re.findall(r"`([^`]+)`", cells[1])
        elif len(cells) == 4 and re.fullmatch(r"`[A-Za-z0-9_]+`", cells[0]):
            kinds[cells[0].strip("`")] = cells[2]
    return order, kinds


RESULT_SHAPES = ("staircase_path", "scaled_path", "event_path", "grid_average", "alive_average", "ending_times",
                 "sizes", "lifetimes")
HEADLINES = ("path", "final_size", "dieout", "fate", "limit", "grid", "twolaw")


def column_faults(program, described, text):
    """Where a file's numbers are not of their described kinds: an integer column holds
    whole numbers only; a real column holds reals written with a point past its first line
    (which may give a whole initial size)."""
    faults = []
    lines = text.splitlines()
    for number, line in enumerate(lines):
        cells = line.split()
        if len(cells) != len(described["column_kinds"]):
            return [f"{program}: {described['name']} line {number + 1} {line!r} is not {described['columns']}"]
        for cell, kind in zip(cells, described["column_kinds"]):
            whole = re.fullmatch(r"-?[0-9]+", cell) is not None
            if (kind == "integer" and not whole) or (kind == "real" and number > 0 and whole):
                faults.append(f"{program}: {described['name']} line {number + 1} holds {cell!r} in a column "
                              f"of the kind {kind}")
                return faults
    return faults


def check_program(bin_dir, program, order, kinds, version, examples):
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        described = subprocess.run([os.path.join(bin_dir, program), "--describe"], cwd=folder,
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True)
        left = os.listdir(folder)
    if described.returncode != 0 or described.stderr != "" or left:
        return [f"{program}: --describe exit {described.returncode}, errors {described.stderr!r}, left {left}"]
    try:
        d = json.loads(described.stdout)
    except json.JSONDecodeError as error:
        return [f"{program}: --describe is not JSON: {error}"]

    if d["name"] != program or d["version"] != version:
        faults.append(f"{program}: name {d['name']!r} version {d['version']!r}")
    if d["family"] not in ("birthdeath", "markov", "lifespan") or not d["summary"]:
        faults.append(f"{program}: family {d['family']!r} summary {d['summary']!r}")
    keys = [a["key"] for a in d["answers"]]
    if keys != order.get(program):
        faults.append(f"{program}: keys {keys}, the published table says {order.get(program)}")
    for answer in d["answers"]:
        kind = answer["kind"]
        if kind not in ("real", "single", "integer", "law") or kind not in kinds.get(answer["key"], ""):
            faults.append(f"{program}: {answer['key']} is {kind}, the table says {kinds.get(answer['key'])!r}")
        if kind == "law" and len(answer["items"]) not in (3, 4):
            faults.append(f"{program}: law {answer['key']} has items {answer['items']}")
    files = d["files"]
    if not files or files[0]["name"] != "datax.dat" or files[0]["columns"] != []:
        faults.append(f"{program}: the run report is not the first file: {files[:1]}")
    if files[-1]["name"] != "run.json" or files[-1]["columns"] != [] or not files[-1]["holds"]:
        faults.append(f"{program}: the run record is not the last file: {files[-1:]}")
    for f in files[1:-1]:
        if not f["columns"] or not isinstance(f["staircase"], bool) or not f["holds"]:
            faults.append(f"{program}: file {f}")
        if f["staircase"] and f["columns"][0] != "time":
            faults.append(f"{program}: staircase {f['name']} without a time column")
        if f["shape"] not in RESULT_SHAPES or f["staircase"] != (f["shape"] in ("staircase_path", "scaled_path")):
            faults.append(f"{program}: {f['name']} has the shape {f['shape']!r}, staircase {f['staircase']}")
    if (files[0].get("shape"), files[-1].get("shape")) != ("report", "record"):
        faults.append(f"{program}: the report and the record have the shapes {files[0].get('shape')!r}, "
                      f"{files[-1].get('shape')!r}")
    for f in files:
        kinds = f.get("column_kinds")
        if not isinstance(kinds, list) or len(kinds) != len(f["columns"]) or \
                any(k not in ("integer", "real") for k in kinds):
            faults.append(f"{program}: {f['name']} has the column kinds {kinds} for the columns {f['columns']}")
    if d.get("headline") not in HEADLINES or not d.get("headlines") or \
            not all(isinstance(h, str) and re.fullmatch(r"[a-z_A-Z]+", h) for h in d["headlines"]):
        faults.append(f"{program}: headline {d.get('headline')!r}, headlines {d.get('headlines')!r}")
    columns = d.get("headline_columns")
    if not isinstance(columns, list) or [c.get("name") for c in columns] != d.get("headlines") or \
            any(not c.get("holds") or c.get("kind") not in ("integer", "real") for c in columns):
        faults.append(f"{program}: headline columns {columns!r} for the headlines {d.get('headlines')!r}")
    if not isinstance(d.get("family_heading"), str) or not d["family_heading"]:
        faults.append(f"{program}: family heading {d.get('family_heading')!r}")
    usage = subprocess.run([os.path.join(bin_dir, program), "--help"], stdin=subprocess.DEVNULL,
                           capture_output=True, text=True).stdout
    for answer in d["answers"]:
        if not answer.get("kind_text") or answer["kind_text"] not in usage:
            faults.append(f"{program}: {answer['key']}'s kind text {answer.get('kind_text')!r} is not in its --help")
    if [s["status"] for s in d["exit_statuses"]] != [0, 1, 2, "128+N"]:
        faults.append(f"{program}: exit statuses {d['exit_statuses']}")

    # The dialogue asks exactly the described prompts, in order: a run of the example
    # shows each prompt (a law's as its items "p(0)=" and so on).
    with open(os.path.join(examples, program + ".txt"), encoding="utf-8") as example, \
            tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([os.path.join(bin_dir, program)], cwd=folder, stdin=example,
                             capture_output=True, text=True)
        written = sorted(os.listdir(folder))
        contents = {name: open(os.path.join(folder, name), encoding="utf-8").read() for name in written}
    at = 0
    for answer in d["answers"]:
        shown = [item + "=" for item in answer["items"]] if answer["kind"] == "law" else [answer["prompt"]]
        for text in shown:
            found = run.stdout.find(text, at)
            if found < 0:
                faults.append(f"{program}: the dialogue does not ask {text!r} after position {at}")
                break
            at = found + len(text)
    names = sorted(f["name"] for f in files)
    if run.returncode != 0 or not set(names) <= set(written):
        faults.append(f"{program}: the example wrote {written}, the description names {names}")
    # The title (and subtitle) lines start the report, a blank line after them.
    heading = [d["title"]] + ([d["subtitle"]] if "subtitle" in d else []) + [""]
    if contents.get("datax.dat", "").split("\n")[:len(heading)] != heading:
        faults.append(f"{program}: the report starts {contents.get('datax.dat', '')[:160]!r}, not {heading}")
    # The report labels each single answer by its report label where it has one, else by
    # its name: the line that holds its value starts with it.
    for answer in d["answers"]:
        if answer["kind"] == "law":
            continue
        label = answer.get("report_label", answer["name"])
        if answer.get("report_label") == answer["name"] or \
                not re.search(r"^ *" + re.escape(label) + r" *=", contents.get("datax.dat", ""), re.M):
            faults.append(f"{program}: the report labels no value {label!r} ({answer['key']})")
    for f in files[1:-1]:
        faults += column_faults(program, f, contents.get(f["name"], ""))
    # After the seed's echo the console shows the items of the samples, or nothing.
    if d["console_items"] != (run.stdout[at:].strip() != ""):
        faults.append(f"{program}: console_items {d['console_items']}")
    return faults


def main():
    bin_dir, keys_md, version, examples, programs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
    order, kinds = keys_table(keys_md)
    if sorted(order) != sorted(programs):
        print(f"the key table lists {sorted(order)}, the build has {sorted(programs)}")
        return 1
    faults = []
    for program in programs:
        faults += check_program(bin_dir, program, order, kinds, version, examples)
    for fault in faults:
        print(fault)
    if not faults:
        print(f"the descriptions of all {len(programs)} programs agree with the key table and their dialogues")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
