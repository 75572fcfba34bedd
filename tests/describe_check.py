"""Every program's --describe against the published key table and against the program
itself: valid JSON, the keys of docs/keys.md in the dialogue's order, the prompts the
dialogue really writes, and nothing read or written.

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
    if [s["status"] for s in d["exit_statuses"]] != [0, 1, 2, "128+N"]:
        faults.append(f"{program}: exit statuses {d['exit_statuses']}")

    # The dialogue asks exactly the described prompts, in order: a run of the example
    # shows each prompt (a law's as its items "p(0)=" and so on).
    with open(os.path.join(examples, program + ".txt"), encoding="utf-8") as example, \
            tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([os.path.join(bin_dir, program)], cwd=folder, stdin=example,
                             capture_output=True, text=True)
        written = sorted(os.listdir(folder))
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
    if d["console_items"] != (program in ("markovmean", "markovlimit", "twolawmean", "lifespanmean")):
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
