"""The README's test command, the second line of its first code block, is what .ci/run
runs: the same line, word for word, so that the two cannot drift apart.

Usage: readme_command_check.py SOURCE_DIR
"""

import os
import re
import sys


def main():
    top = sys.argv[1]
    readme = open(os.path.join(top, "README.md"), encoding="utf-8").read()
    block = re.search(r"```sh\n(.*?)```", readme, re.S)
    lines = block.group(1).strip().split("\n") if block else []
    if len(lines) != 2:
        print(f"the README's first code block holds {len(lines)} lines, not its two commands")
        return 1
    command = lines[1].strip()
    ci = [line.strip() for line in open(os.path.join(top, ".ci", "run"), encoding="utf-8")]
    if command not in ci:
        print(f".ci/run does not run the README's test command: {command}")
        return 1
    print(f".ci/run runs the README's test command: {command}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
