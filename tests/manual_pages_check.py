"""Every program's and tool's manual page against its own --help: the NAME line is the
summary that starts the help, and the SYNOPSIS holds every usage line of the help, each
as the program's name and its arguments, nothing of the text beside them.

Usage: manual_pages_check.py BIN_DIR MAN_DIR NAME...
"""

import re
import subprocess
import sys


def plain(roff):
    """A line of the page as it reads: font changes and spacing marks dropped."""
    text = re.sub(r"\\f[BIRP]|\\[/,&]", "", roff)
    return text.replace("\\-", "-").strip()


def usage_forms(help_text):
    """The usage lines of a help text, from "Usage:" to the first blank line, each without
    its "Usage:" or "or:" and with its blanks made single."""
    lines = help_text.split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith("Usage: ")), None)
    if start is None:
        return []
    forms = []
    for line in lines[start:]:
        if not line.strip():
            break
        forms.append(" ".join(re.sub(r"^\s*(Usage:|or:)", "", line).split()))
    return forms


def section(page, name):
    """The lines of one section of a page, without its heading."""
    match = re.search(r"^\.SH \"?" + name + r"\"?\n(.*?)(?=^\.SH |\Z)", page, re.M | re.S)
    return match.group(1).split("\n") if match else []


def check(bin_dir, man_dir, name):
    faults = []
    help_text = subprocess.run([f"{bin_dir}/{name}", "--help"], capture_output=True, text=True).stdout
    page = open(f"{man_dir}/{name}.1", encoding="utf-8").read()

    summary = help_text.split("\n", 1)[0].removeprefix(f"{name}: ").removesuffix(".")
    names = [plain(line) for line in section(page, "NAME") if line]
    if names != [f"{name} - {summary}"]:
        faults.append(f"{name}: the NAME section is {names}, not the help's summary {summary!r}")

    synopsis = []
    for line in section(page, "SYNOPSIS"):
        if line.startswith(".B "):
            synopsis.append(line[3:])
        elif line and line != ".br" and synopsis:
            synopsis[-1] += " " + plain(line)
    synopsis = [" ".join(entry.split()) for entry in synopsis]
    forms = usage_forms(help_text)
    if not forms:
        faults.append(f"{name}: the help has no usage lines")
    elif synopsis != forms:
        faults.append(f"{name}: the SYNOPSIS reads {synopsis}, the help's usage lines are {forms}")
    for form in forms:
        if form.split(" ", 1)[0] != name:
            faults.append(f"{name}: the usage line {form!r} does not start with the name")
    return faults


def main():
    bin_dir, man_dir, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    faults = []
    for name in names:
        faults += check(bin_dir, man_dir, name)
    for fault in faults:
        print(fault)
    if not faults:
        print(f"the manual pages of all {len(names)} programs and tools agree with their help")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
