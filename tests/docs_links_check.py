"""The links of the README and of the pages in docs/: every relative link leads to a file
of the tree, every link to a heading (page.md#heading) to a heading of that page, and
every page of docs/ is linked from the README, the front page.
The installation keeps README.md, docs/ and examples/ side by side, so the same links
hold there.

Usage: docs_links_check.py SOURCE_DIR
"""

import os
import re
import sys


def anchors(path):
    """The anchors of a page's headings, as the usual renderers make them: lower case,
    punctuation dropped, blanks made hyphens."""
    names = set()
    for line in open(path, encoding="utf-8"):
        heading = re.match(r"#+ (.*)", line)
        if heading:
            names.add(re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-"))
    return names


def main():
    top = sys.argv[1]
    pages = [os.path.join(top, "README.md")]
    pages += sorted(os.path.join(top, "docs", name) for name in os.listdir(os.path.join(top, "docs"))
                    if name.endswith(".md"))
    faults = []
    linked = set()
    for page in pages:
        text = re.sub(r"```.*?```", "", open(page, encoding="utf-8").read(), flags=re.S)
        for link in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", link):
                continue
            path, _, anchor = link.partition("#")
            target = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            where = os.path.relpath(page, top)
            if page == pages[0]:
                linked.add(os.path.normpath(target))
            if not os.path.exists(target):
                faults.append(f"{where}: {link} leads nowhere")
            elif anchor and target.endswith(".md") and anchor not in anchors(target):
                faults.append(f"{where}: {link} names no heading of {os.path.relpath(target, top)}")
    faults += [f"README.md: no link to {os.path.relpath(page, top)}" for page in pages[1:] if os.path.normpath(page) not in linked]
    for fault in faults:
        print(fault)
    if not faults:
        print(f"every link of the {len(pages)} pages leads somewhere")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
