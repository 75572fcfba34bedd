#!/usr/bin/env python3
"""Dialogue fuzzer: feeds every program of the suite random answer streams and reports
every run that ends in a way no answer may cause.

The programs and their dialogues are read from each program's own --describe. Each
dialogue runs one program in a fresh scratch folder (removed afterwards) under a
CPU-time, a wall-clock and a file-size limit, with the stream on standard input, as an
--answers file, or its items given by name (--KEY VALUE); a stream may carry "#"
comments. A run is a fault when it
  - dies by a signal that is not one of the limits' (a crash);
  - ends with an exit status other than 0, 1 or 2;
  - ends with status 0 and "nan" in any file, or "inf" in a result file (every file
    but the run report datax.dat and the run record run.json, which may echo an
    accepted infinite time);
  - ends with status 0 or 1 on a stream it must refuse (exit status 2): an answer that is
    not one whole item of its kind, a NaN, too few answers, items left over in an
    --answers file, a missing answer or a law of the wrong length given by name, and the
    values no simulation can use (see must_refuse);
  - is stopped by a limit on a stream it must refuse: a refusal comes before any file,
    so such a run should have ended at once;
  - is stopped by the wall clock while it used almost no CPU time (it waits instead of computing);
  - ends with status 1 or 2 and leaves anything in its folder: a run that fails leaves
    the folder as it was;
  - ends with status 0 and leaves other files than its own, or not all of them, or a
    run record that does not hold the items as they stood and the files with their sizes;
  - writes a line on standard error that does not start with the program's name;
  - refuses a malformed answer without naming the whole item on standard error (it read
    a part of it and refused its rest at the next prompt), or without naming its answer's
    key (its law item's "KEY[i]") as the place of the refusal;
  - ends with status 2 on a line that is not "PROGRAM: WHERE: TEXT", WHERE being "-" or
    keys of the program's answers (a law's with its item, "KEY[i]"), in the order asked;
  - has a sanitizer report on standard error (a build with -DSANITIZE=ON).
Runs stopped by a limit on a stream that the programs may run are counted apart: a valid
run with huge answers may simply be slow.

Every failing stream is printed with a command that replays it; --replay runs one
stream again with the same checks. Exit status 1 when a fault was found, 0 otherwise.

  python3 fuzz/fuzz.py --duration 5m                  all programs in build/bin, a fresh seed
  python3 fuzz/fuzz.py --seed 1 --count 2000 --jobs 4 the same 2000 streams every time
  python3 fuzz/fuzz.py --bin build-sanitize/bin --programs markovmean,twolawmean
  python3 fuzz/fuzz.py --replay yulepath '1 1 1 1e5'
  python3 fuzz/fuzz.py --replay yulepath '1 1 1 1 7' --way file
"""

import argparse
import concurrent.futures
import ctypes
import json
import math
import os
import random
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent

# Each program's answers in dialogue order: (role, kind), read from the program's own
# --describe (load_descriptions). The kind says how the answer is read: "int" a signed
# 32-bit integer, "real" a double, "single" a single-precision real, "seed" the seed (an
# integer). The role picks the values a valid answer takes and the refusals that apply to
# it; a law's probabilities have the roles "p0", "p2" and so on, by the law's letter.
DIALOGUES = {}
# Each program's answer keys in order, with the number of items each takes.
ANSWER_KEYS = {}
# The files a run that ends well leaves behind, and no others: its temporary files are
# renamed to these names before it ends. The run record run.json is one of them.
RESULT_FILES = {}
PROGRAMS = []
# The role of each published answer key (docs/keys.md); a new key needs its role here.
KEY_ROLES = {"birth_rate": "rate", "death_rate": "rate", "rate": "rate", "a": "exponent", "T": "time",
             "N0": "size", "K": "capacity", "N": "capacity", "limit": "limit", "S": "samples", "seed": "seed"}
KINDS = {"real": "real", "single": "single", "integer": "int"}
RECORD_FILE = "run.json"


def dialogue_of(description):
    """The (role, kind) of every item of a described dialogue."""
    dialogue = []
    for answer in description["answers"]:
        if answer["kind"] == "law":
            # "p(2)" is the item of role "p2".
            dialogue += [(item[0] + item[2:-1], "real") for item in answer["items"]]
        elif answer["key"] == "seed":
            dialogue.append(("seed", "seed"))
        elif answer["key"] in KEY_ROLES:
            dialogue.append((KEY_ROLES[answer["key"]], KINDS[answer["kind"]]))
        else:
            raise ValueError(f"{description['name']}: the fuzzer has no role for the answer key {answer['key']!r}")
    return dialogue


def description_of(binary):
    """The JSON description a program gives of itself, or None for a binary that is not a
    program of the suite (a tool, or something else entirely)."""
    try:
        described = subprocess.run([binary, "--describe"], stdin=subprocess.DEVNULL, capture_output=True,
                                   timeout=10, cwd=tempfile.gettempdir())
        description = json.loads(described.stdout)
    except (OSError, subprocess.TimeoutExpired, ValueError):
        return None
    return description if described.returncode == 0 and isinstance(description, dict) \
        and "answers" in description else None


def load_descriptions(binary_folder, programs=None):
    """Reads the dialogue and the files of every program (all those in the folder that
    describe themselves, when `programs` is None) and returns their names."""
    if programs is None:
        names = sorted(e.name for e in os.scandir(binary_folder) if e.is_file() and os.access(e.path, os.X_OK))
    else:
        names = programs
    found = []
    for name in names:
        description = description_of(os.path.join(binary_folder, name))
        if description is None:
            if programs is not None:
                raise ValueError(f"{name} in {binary_folder} gives no description: build the suite first")
            continue
        DIALOGUES[name] = dialogue_of(description)
        ANSWER_KEYS[name] = [(a["key"], len(a["items"]) if a["kind"] == "law" else 1)
                             for a in description["answers"]]
        RESULT_FILES[name] = {f["name"] for f in description["files"]}
        found.append(name)
    PROGRAMS[:] = found
    return found


# An infinite observation time is refused where no run would end by itself or a written
# value would be infinite; in single precision (the age-dependent programs) an infinite
# time of either sign is refused.
INFINITE_TIME_REFUSED = {"yulepath", "markovmean", "twolawmean", "lifespanmean", "markovlimit", "lifespanpath"}
# Their 10000 grid times would all be 0 or negative.
GRID_PROGRAMS = {"markovmean", "twolawmean", "lifespanmean"}
# The law's variance enters their results as well as its mean.
VARIANCE_USED = {"markovlimit", "markovscaled"}

REPORT_FILE = "datax.dat"
LIMIT_SIGNALS = {signal.SIGXCPU, signal.SIGXFSZ, signal.SIGKILL}
SANITIZER_MARKS = (b"runtime error:", b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer")
# A run stopped by the wall clock that used less than this share of it as CPU time waits
# on something instead of computing.
IDLE_SHARE = 0.05
# A refusal may shorten a longer item when it shows it.
SHOWN_ITEM_CHARS = 32

# ---------------------------------------------------------------------------------------
# Reading an answer as the programs must read it: one whitespace-separated item, whole.

INTEGER_RE = re.compile(r"[+-]?[0-9]+\Z")
KIND_NAMES = {"int": "integer", "seed": "integer", "real": "real", "single": "single-precision real"}

# A real answer is what the C library's strtod (strtof for the single-precision answers)
# takes as the whole item, so the reference is the library itself, in the "C" locale.
LIBC = ctypes.CDLL(None)
LIBC.strtod.restype = ctypes.c_double
LIBC.strtod.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p)]
LIBC.strtof.restype = ctypes.c_float
LIBC.strtof.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p)]


def read_real(item, single):
    """The value strtod (or strtof) makes of the whole item, or None when it does not take
    the item whole."""
    text = item.encode("utf-8")
    if not text or text[:1].isspace():
        return None
    buffer = ctypes.create_string_buffer(text)
    end = ctypes.c_char_p()
    value = (LIBC.strtof if single else LIBC.strtod)(buffer, ctypes.byref(end))
    consumed = ctypes.cast(end, ctypes.c_void_p).value - ctypes.addressof(buffer)
    return float(value) if consumed == len(text) else None


def read_answer(item, kind):
    """The value of one answer item, or None when it is not one whole item of its kind."""
    if kind in ("int", "seed"):
        if not INTEGER_RE.match(item):
            return None
        value = int(item)
        return value if -2 ** 31 <= value < 2 ** 31 else None
    return read_real(item, kind == "single")


def law_moments(p0, p1, p2, p3):
    """The mean and variance of an offspring law, summed in the programs' order."""
    p = [p0, p1, p2, p3]
    rest = 1.0
    for x in p:
        rest = rest - x
    p.append(rest)
    # Python's float arithmetic is the programs' double arithmetic: an overflow gives an
    # infinity here as there.
    mean = 0.0
    for i in range(1, 5):
        mean = mean + float(i) * p[i]
    square = 0.0
    for i in range(1, 5):
        square = square + float(i * i) * p[i]
    return mean, square - mean * mean


def first_malformed(program, items):
    """The index of the first answer that is not one whole item of its kind, or None."""
    for index, ((role, kind), item) in enumerate(zip(DIALOGUES[program], items)):
        if read_answer(item, kind) is None:
            return index
    return None


def stream_items(text):
    """The items of a stream as the programs read them: whitespace-separated, and "#"
    starting a comment to the end of its line (an item it follows without a blank ends
    there)."""
    return [i for i in re.split(r"[ \t\n\v\f\r]+", re.sub(r"#[^\n]*", " ", text)) if i]


# A refusal's line is "PROGRAM: WHERE: TEXT" (docs/failures.md): WHERE is "-" for a
# refusal about no single answer, else answer keys, a law's with its item as "KEY[i]",
# joined by "," in the order asked.
WHERE = re.compile(r"(-|[A-Za-z0-9_]+(\[[0-9]+\])?(,[A-Za-z0-9_]+(\[[0-9]+\])?)*): ")


def refusal_place(program, line):
    """The WHERE of a refusal line of `program`, or None when the line is not a refusal
    of that program's answers."""
    prefix = program + ": "
    found = WHERE.match(line, len(prefix)) if line.startswith(prefix) else None
    if not found or len(line) == found.end():
        return None
    where = found.group(1)
    if where == "-":
        return where
    keys = [key for key, _ in ANSWER_KEYS[program]]
    last = -1
    for place in where.split(","):
        key, _, item = place.partition("[")
        if key not in keys or keys.index(key) <= last:
            return None
        last = keys.index(key)
        count = ANSWER_KEYS[program][last][1]
        if item and (count == 1 or int(item[:-1]) >= count):
            return None
    return where


def place_of_item(program, index):
    """The WHERE that names item `index` of the program's stream: its answer's key, or
    "KEY[i]" for an item of a law."""
    at = 0
    for key, count in ANSWER_KEYS[program]:
        if index < at + count:
            return key if count == 1 else f"{key}[{index - at}]"
        at += count
    raise IndexError(index)


def named_values(program, items):
    """The --KEY VALUE pairs that give `items` by name: a law's probabilities as its
    comma list. Keys whose items are all missing are left out."""
    pairs = []
    at = 0
    for key, count in ANSWER_KEYS[program]:
        if at >= len(items):
            break
        pairs.append((key, ",".join(items[at:at + count])))
        at += count
    return pairs


def command_line_refusal(program, items, way):
    """Why answers given by name are refused before any of them is read (a missing answer,
    a law of the wrong length), or None."""
    if way != "named":
        return None
    if len(items) < len(DIALOGUES[program]):
        return "an answer missing on the command line"
    for (key, count), (_, value) in zip(ANSWER_KEYS[program], named_values(program, items)):
        if count > 1 and len(value.split(",")) != count:
            return f"--{key} {value!r} is not {count} comma-separated probabilities"
    return None


def must_refuse(program, items, way="stdin"):
    """Why the program must refuse this stream with exit status 2, or None when it may run
    it. `way` is how the items come in: "stdin", "file" (--answers) or "named"."""
    dialogue = DIALOGUES[program]
    early = command_line_refusal(program, items, way)
    if early:
        return early
    if len(items) < len(dialogue):
        return "too few answers"
    if way == "file" and len(items) > len(dialogue):
        return "items left over after the seed in an --answers file"
    values = {}
    laws = {"p": [None, 0.0, None, None], "q": [None, 0.0, None, None]}
    for index, ((role, kind), item) in enumerate(zip(dialogue, items)):
        value = read_answer(item, kind)
        if value is None:
            return f"answer {index + 1} ({role}) {item!r} is not one whole {KIND_NAMES[kind]}"
        if isinstance(value, float) and math.isnan(value):
            return f"answer {index + 1} ({role}) is NaN"
        if role[0] in "pq" and role[1:].isdigit():
            if math.isinf(value):
                return f"answer {index + 1} ({role}) is an infinite probability"
            laws[role[0]][int(role[1:])] = value
        values.setdefault(role, value)
    for letter, law in laws.items():
        if law[0] is None:
            continue
        mean, variance = law_moments(*law)
        if not math.isfinite(mean):
            return f"the {letter} law's mean is not finite"
        if program in VARIANCE_USED and not math.isfinite(variance):
            return f"the {letter} law's variance is not finite"
    if "exponent" in values and math.isinf(values["exponent"]):
        return "the exponent is infinite in single precision"
    if "time" in values:
        T = values["time"]
        if math.isinf(T) and dict(dialogue)["time"] == "single":
            return "an observation time that is infinite in single precision"
        if T == math.inf and program in INFINITE_TIME_REFUSED:
            return "an infinite observation time"
        if program in GRID_PROGRAMS and T <= 0.0:
            return "an observation time of 0 or less on the time grid"
    return None


# ---------------------------------------------------------------------------------------
# Random answer streams.

INT_EDGES = ["0", "-0", "+0", "1", "-1", "2", "2147483647", "-2147483648", "2147483646", "30000", "30001",
             "10000", "9999", "32768", "007", "+5", "1000000", "0" * 60 + "42"]
REAL_EDGES = ["0", "-0", "0.0", "1e-320", "4.9e-324", "2.2250738585072014e-308", "1e-300", "1e-30", "1e308",
              "1.7976931348623157e308", "-1e308", "1e309", "inf", "-inf", "+inf", "INF", "infinity", "-Infinity",
              "nan", "-nan", "NaN", "nan(1)", "2147483648", "2147483647", "30001", "-1", "1", "0x10",
              "0x1p-1074", "0x1.8p1", "1e5", "10.5", "1.5", "3.4028235e38", "3.5e38", "1e39", "1e-45", "1e-46",
              "1e-7", "0.99999", "1.00001", "1e3", "1" * 400, "0." + "0" * 400 + "1", "0." + "5" * 300]
JUNK = ["1,5", "12abc", "0x", "1e", "1e+", ".", "-", "+", "abc", "1.5.5", "infx", "nanx", "0x1p", "--1",
        "+-1", "1e5e5", "nan(", "1..2", "e5", "0xg", "infinit", "1d5", "1f", "five", "\u0661", "\uff11",
        "1-", "1/2", "$1", "'1'", "1_000", "1" * 300 + "x", "0." + "2" * 200 + "e"]
INT_JUNK = JUNK + ["10.5", "1e5", "0x10", "2147483648", "-2147483649", "99999999999999999999", "inf", "nan",
                   "1.", ".5", "1.0", "0.0", "-0.5", "1e0"]
SEPARATORS = [" "] * 8 + ["\n"] * 4 + ["\t", "  ", " \n ", "\r\n"]


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def real_text(rng, value):
    """One of the ways a user writes a real of about this value."""
    form = rng.randrange(8)
    if form == 0:
        return f"{value:.3f}"
    if form == 1:
        return f"{value:g}"
    if form == 2:
        return f"{value:.2e}"
    if form == 3:
        return repr(value)
    if form == 4:
        return f"{value:.1f}".rstrip("0") or "0"
    if form == 5:
        return float.hex(value)
    if form == 6:
        # An explicit plus sign, on a value that has none of its own.
        return ("+" if value >= 0 else "") + f"{value:.4g}"
    return f"{value:.6f}"


def valid_law(rng, count):
    """`count` probabilities that usually sum to at most 1, now and then outside [0, 1]."""
    weights = [rng.random() ** 2 for _ in range(count + 1)]
    total = sum(weights)
    law = [round(w / total, 3) for w in weights[:count]]
    if rng.random() < 0.1:
        law[rng.randrange(count)] = rng.choice([-0.2, 1.2, 1.0, 0.0, 0.5])
    return law


def valid_stream(rng, program):
    """Answers a user would give, small enough that most runs end in a blink."""
    dialogue = DIALOGUES[program]
    laws = {}
    items = []
    for role, kind in dialogue:
        if role[0] in "pq" and role[1:].isdigit():
            if role[0] not in laws:
                count = sum(1 for r, _ in dialogue if r[0] == role[0] and r[1:].isdigit())
                laws[role[0]] = valid_law(rng, count)
            items.append(real_text(rng, laws[role[0]].pop(0)))
        elif role == "rate":
            items.append(real_text(rng, log_uniform(rng, 0.05, 3.0)))
        elif role == "time":
            items.append(real_text(rng, log_uniform(rng, 0.05, 3.0)))
        elif role == "exponent":
            # Short lifetimes (a small exponent) fill the 30000-entry table within a few
            # generations; keep most valid runs quicker than that.
            items.append(real_text(rng, log_uniform(rng, 0.1, 5.0) if rng.random() < 0.2
                                   else log_uniform(rng, 0.5, 5.0)))
        elif role == "size":
            items.append(str(rng.choice([0, 1, 1, 2, 3, 5, 10, rng.randrange(1, 30)])))
        elif role == "capacity":
            items.append(str(rng.choice([1, 2, 10, 50, rng.randrange(1, 300)])))
        elif role == "limit":
            items.append(str(rng.choice([1, 10, 100, rng.randrange(1, 2000)])))
        elif role == "samples":
            items.append(str(rng.choice([1, 2, 5, rng.randrange(1, 40)])))
        else:
            items.append(str(rng.choice([1, 2, 42, rng.randrange(-2 ** 31, 2 ** 31)])))
    keys = [key for key, _ in ANSWER_KEYS[program]]
    if "N" in keys:
        # outbreakfate's total population must exceed the initial size for a run to mean anything.
        items[item_index(program, "N")] = str(int(items[item_index(program, "N0")]) + rng.randrange(1, 200))
    return items


def item_index(program, key):
    """The index of the first item of the answer `key` in the program's stream."""
    at = 0
    for answer, count in ANSWER_KEYS[program]:
        if answer == key:
            return at
        at += count
    raise KeyError(key)


def edge_item(rng, kind):
    if kind in ("int", "seed"):
        return rng.choice(INT_EDGES) if rng.random() < 0.85 else rng.choice(REAL_EDGES)
    return rng.choice(REAL_EDGES) if rng.random() < 0.9 else rng.choice(INT_EDGES)


def junk_item(rng, kind):
    return rng.choice(INT_JUNK if kind in ("int", "seed") else JUNK)


# Comments a stream may carry: "#" to the end of the line, answers and junk inside it
# included, since nothing of it is read.
COMMENTS = ["", " answers", " 1 2 3", "# twice", " rate = 1e5", " x\ty", " abc 12abc"]


def stream_text(rng, items, commented):
    """The items as one stream, separated in the ways a user does; a commented stream
    has comments before, between and glued right after its items."""
    text = rng.choice(SEPARATORS) if rng.random() < 0.1 else ""
    if commented and rng.random() < 0.5:
        text += "#" + rng.choice(COMMENTS) + "\n"
    for i, item in enumerate(items):
        text += item
        if commented and rng.random() < 0.3:
            text += rng.choice(["", " ", "\t"]) + "#" + rng.choice(COMMENTS) + "\n"
        elif i + 1 < len(items) or rng.random() < 0.8:
            text += rng.choice(SEPARATORS)
    return text


def random_stream(rng, program):
    """(mode, way, items, text, bent): a valid stream, bent in one of several ways, and the
    way it comes in ("stdin", "file" for --answers, "named" for --KEY VALUE); `bent`
    holds the indices of the answers that no longer are the valid ones."""
    dialogue = DIALOGUES[program]
    items = valid_stream(rng, program)
    bent = set()
    mode = rng.choices(["valid", "edge", "junk", "short", "long"], [25, 35, 20, 10, 10])[0]
    way = rng.choices(["stdin", "file", "named"], [70, 15, 15])[0]
    if mode in ("edge", "short", "long") and rng.random() < 0.7:
        for _ in range(rng.choice([1, 1, 1, 2, 3])):
            index = rng.randrange(len(dialogue))
            items[index] = edge_item(rng, dialogue[index][1])
            bent.add(index)
    if mode == "junk":
        index = rng.randrange(len(dialogue))
        items[index] = junk_item(rng, dialogue[index][1])
        bent.add(index)
    if mode == "short":
        items = items[:rng.randrange(len(dialogue))]
    if mode == "long" and way != "named":
        for _ in range(rng.randrange(1, 6)):
            items.append(rng.choice([junk_item(rng, "real"), edge_item(rng, "real"), str(rng.randrange(100))]))
    if way == "named":
        text = " ".join(f"--{key} {shlex.quote(value)}" for key, value in named_values(program, items))
    else:
        text = stream_text(rng, items, commented=rng.random() < 0.2)
    return mode, way, items, text, bent


# ---------------------------------------------------------------------------------------
# Running one dialogue.

def set_limits(cpu_seconds, file_bytes):
    def apply():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds + 1))
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_bytes, file_bytes))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return apply


def file_has(path, words):
    """The words of `words` that occur in the file, read in pieces."""
    found = set()
    tail = b""
    with open(path, "rb") as f:
        while True:
            piece = f.read(1 << 20)
            if not piece:
                break
            chunk = (tail + piece).lower()
            for w in words:
                if w in chunk:
                    found.add(w)
            tail = chunk[-4:]
    return found


def command_of(binary, program, way, items, answers):
    """The command line and the standard input of one way in."""
    if way == "named":
        return [binary] + [word for key, value in named_values(program, items) for word in (f"--{key}", value)], \
            os.devnull
    if way == "file":
        return [binary, "--answers", answers], os.devnull
    return [binary], answers


def run_dialogue(binary, program, text, cpu_seconds, wall_seconds, file_bytes, scratch_root, way="stdin",
                 items=None):
    """Runs one dialogue and returns what it did: status, stop, CPU time, files (the words
    found in each), their sizes, the run record, stderr. The stream `text` comes in on
    standard input or as the --answers file; answers by name take `items`."""
    scratch = tempfile.mkdtemp(prefix="fuzz-", dir=scratch_root)
    try:
        folder = os.path.join(scratch, "run")
        os.mkdir(folder)
        answers = os.path.join(scratch, "answers")
        with open(answers, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        command, standard_input = command_of(binary, program, way, items, answers)
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = "exitcode=86:detect_leaks=0:abort_on_error=0"
        env["UBSAN_OPTIONS"] = "halt_on_error=1:exitcode=86:print_stacktrace=1"
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        with open(standard_input, "rb") as stdin, open(os.path.join(scratch, "stdout"), "wb") as stdout, \
                open(os.path.join(scratch, "stderr"), "wb") as stderr:
            child = subprocess.Popen(command, stdin=stdin, stdout=stdout, stderr=stderr, cwd=folder, env=env,
                                     preexec_fn=set_limits(cpu_seconds, file_bytes), start_new_session=True)
            wall_stop = False
            try:
                status = child.wait(timeout=wall_seconds)
            except subprocess.TimeoutExpired:
                wall_stop = True
                os.killpg(child.pid, signal.SIGKILL)
                status = child.wait()
            except BaseException:
                # Interrupted: the program must not outlive its scratch folder.
                os.killpg(child.pid, signal.SIGKILL)
                child.wait()
                raise
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        with open(os.path.join(scratch, "stderr"), "rb") as f:
            error_text = f.read(1 << 16)
        files = {}
        sizes = {}
        for entry in os.scandir(folder):
            regular = entry.is_file(follow_symlinks=False)
            words = file_has(entry.path, (b"nan", b"inf")) if regular else set()
            files[entry.name] = sorted(w.decode() for w in words)
            sizes[entry.name] = entry.stat(follow_symlinks=False).st_size if regular else None
        record = None
        if os.path.isfile(os.path.join(folder, RECORD_FILE)):
            with open(os.path.join(folder, RECORD_FILE), "rb") as f:
                record = f.read(1 << 20)
        return {"status": status, "wall_stop": wall_stop, "cpu": cpu, "files": files, "sizes": sizes,
                "record": record, "stderr": error_text}
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def record_fault(program, items, run):
    """What the run record of a run that ended well gets wrong, or None: it must name the
    program, hold every item exactly as it stood in the stream, and list every other file
    the run left, the report first, with its size."""
    try:
        record = json.loads(run["record"])
    except (TypeError, ValueError) as error:
        return f"{RECORD_FILE} is not JSON: {error}"
    if record.get("program") != program:
        return f"{RECORD_FILE} names the program {record.get('program')!r}"
    recorded = []
    for answer in record.get("answers", []):
        recorded += answer["item"] if isinstance(answer["item"], list) else [answer["item"]]
    if recorded != items[:len(DIALOGUES[program])]:
        return f"{RECORD_FILE} holds the items {recorded}"
    listed = [(f["name"], f["bytes"]) for f in record.get("files", [])]
    left = sorted((name, size) for name, size in run["sizes"].items() if name != RECORD_FILE)
    if sorted(listed) != left or not listed or listed[0][0] != REPORT_FILE:
        return f"{RECORD_FILE} lists the files {listed}, the run left {left}"
    return None


def message_fault(program, run):
    """A line on standard error that does not start with the program's name, or None."""
    for line in run["stderr"].decode("utf-8", "replace").splitlines():
        if not line.startswith(program + ": "):
            return f"a line on standard error without the program's name: {line[:120]!r}"
    return None


def judge(program, items, run, wall_seconds, bent=None, way="stdin"):
    """(fault kind, detail) of a finished run, ("limit", detail) for a limit stop that is
    not a fault, or (None, "") for a run that ended well. `bent` holds the indices of the
    answers that are not a valid stream's (None: unknown); `way` is how they came in."""
    refusal = must_refuse(program, items, way)
    status = run["status"]
    if any(mark in run["stderr"] for mark in SANITIZER_MARKS):
        return "sanitizer", first_line(run["stderr"], SANITIZER_MARKS)
    stop = None
    if run["wall_stop"]:
        stop = "wall-clock limit"
        if run["cpu"] < IDLE_SHARE * wall_seconds:
            return "hang", f"stopped by the wall-clock limit after {run['cpu']:.2f} s of CPU time"
    elif status < 0 and -status in LIMIT_SIGNALS:
        stop = {signal.SIGXCPU: "CPU-time limit", signal.SIGKILL: "CPU-time limit",
                signal.SIGXFSZ: "file-size limit"}[-status]
    elif status < 0:
        return "crash", f"killed by {signal_name(-status)}"
    if stop:
        if refusal:
            return "not refused", f"ran until the {stop} on a stream it must refuse: {refusal}"
        return "limit", stop
    if status not in (0, 1, 2):
        return "exit status", f"exit status {status}"
    prefix = message_fault(program, run)
    if prefix:
        return "message prefix", prefix
    if refusal and status != 2:
        return "not refused", f"exit status {status} on a stream it must refuse: {refusal}"
    if status == 2:
        lines = run["stderr"].decode("utf-8", "replace").splitlines()
        where = refusal_place(program, lines[-1]) if lines else None
        if where is None:
            return "refusal place", f"the refusal does not name its place: {(lines or [''])[-1][:120]!r}"
    if refusal and status == 2:
        # A malformed answer is refused at its own prompt, naming the whole item and its
        # place: read in part, it would hand its rest to the next prompt. Checked where that
        # item is the stream's only fault (an answer out of range may be refused first), and
        # the item where it can be shown as it stands.
        # Answers by name that are refused as a whole are not read at all.
        index = first_malformed(program, items)
        if index is not None and (bent is None or bent == {index}) \
                and command_line_refusal(program, items, way) is None:
            item = items[index]
            repaired = items[:index] + ["1"] + items[index + 1:]
            if must_refuse(program, repaired, way) is None and where != place_of_item(program, index):
                return "refusal place", f"the refusal of the item {item[:40]!r} names {where}, " \
                    f"not {place_of_item(program, index)}"
            if len(item) <= SHOWN_ITEM_CHARS and item.isascii() and item.isprintable() \
                    and must_refuse(program, repaired, way) is None \
                    and item.encode() not in run["stderr"]:
                return "refusal message", f"the refusal does not name the whole item {item!r}"
    if status == 0:
        # The report and the record may echo an accepted infinite time.
        bad = [f"{name} holds {word}" for name, words in sorted(run["files"].items()) for word in words
               if word == "nan" or name not in (REPORT_FILE, RECORD_FILE)]
        if bad:
            return "nan or inf", "; ".join(bad)
        names = set(run["files"])
        if names != RESULT_FILES[program]:
            extra = ", ".join(sorted(names - RESULT_FILES[program]))
            missing = ", ".join(sorted(RESULT_FILES[program] - names))
            return "wrong files", "exit status 0" + (f" left {extra}" if extra else "") \
                + (" and" if extra and missing else "") + (f" did not leave {missing}" if missing else "")
        wrong = record_fault(program, items, run)
        if wrong:
            return "wrong record", wrong
    elif run["files"]:
        return "files left", f"exit status {status} left " + ", ".join(sorted(run["files"]))
    return None, ""


def first_line(data, marks=None):
    for line in data.decode("utf-8", "replace").splitlines():
        if marks is None or any(m.decode() in line for m in marks):
            return line.strip()[:200]
    return ""


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"signal {number}"


def status_name(run):
    if run["wall_stop"]:
        return "wall"
    if run["status"] < 0:
        return signal_name(-run["status"])
    return str(run["status"])


def task(arguments):
    index, program, mode, way, items, text, bent, settings = arguments
    binary = os.path.join(settings["bin"], program)
    run = run_dialogue(binary, program, text, settings["cpu"], settings["wall"], settings["file"],
                       settings["scratch"], way, items)
    kind, detail = judge(program, items, run, settings["wall"], bent, way)
    return {"index": index, "program": program, "mode": mode, "way": way, "items": items, "text": text,
            "status": status_name(run), "kind": kind, "detail": detail, "stderr": first_line(run["stderr"])}


# ---------------------------------------------------------------------------------------
# Reporting.

def shell_quote(text):
    """The text as a bash $'...' word."""
    out = []
    for ch in text:
        if ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\r":
            out.append("\\r")
        elif ch in "\\'":
            out.append("\\" + ch)
        elif " " <= ch < "\x7f":
            out.append(ch)
        else:
            out.append("".join(f"\\x{b:02x}" for b in ch.encode("utf-8")))
    return "$'" + "".join(out) + "'"


def replay_command(result, binary_folder):
    """A shell command that runs the failing dialogue again the way it came in."""
    binary = os.path.join(binary_folder, result["program"])
    if result["way"] == "named":
        return f"{binary} {result['text']}"
    if result["way"] == "file":
        return f"printf %s {shell_quote(result['text'])} > answers.txt && {binary} --answers answers.txt"
    return f"printf %s {shell_quote(result['text'])} | {binary}"


def fault_report(result, binary_folder):
    lines = [f"FAULT {result['kind']}: {result['program']}: {result['detail']}",
             f"  answers: {result['items']!r}  ({result['mode']} stream, {result['way']})",
             f"  replay:  {replay_command(result, binary_folder)}"]
    if result["stderr"]:
        lines.append(f"  stderr:  {result['stderr']}")
    return "\n".join(lines)


def parse_duration(text):
    match = re.fullmatch(r"([0-9.]+)\s*([smh]?)", text.strip())
    if not match:
        raise argparse.ArgumentTypeError(f"not a duration: {text!r} (say 90, 90s, 5m or 1h)")
    return float(match.group(1)) * {"": 1, "s": 1, "m": 60, "h": 3600}[match.group(2)]


def stop_on_term(number, frame):
    raise KeyboardInterrupt


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=str(TOP / "build" / "bin"), help="folder of the programs (build/bin)")
    parser.add_argument("--duration", type=parse_duration, help="stop after this long (90, 90s, 5m, 1h; 60 s when neither this nor --count is given)")
    parser.add_argument("--count", type=int, help="stop after this many dialogues")
    parser.add_argument("--seed", type=int, help="seed of the random streams (default: a fresh one, printed)")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="parallel workers (the cores this process may use)")
    parser.add_argument("--programs", help="comma-separated programs to feed (all that --bin holds)")
    parser.add_argument("--cpu-limit", type=int, default=1, help="CPU seconds per dialogue (1)")
    parser.add_argument("--wall-limit", type=float, default=10.0, help="wall-clock seconds per dialogue (10)")
    parser.add_argument("--file-limit", type=int, default=8 << 20, help="bytes per file (8 MiB)")
    parser.add_argument("--show", type=int, default=0,
                        help="print at most this many failing streams of each kind and program (0: all)")
    parser.add_argument("--replay", nargs=2, metavar=("PROGRAM", "ANSWERS"),
                        help="run one stream once and judge it: ANSWERS is its exact text, or - to read "
                             "it from standard input (for a stream that starts with a minus sign)")
    parser.add_argument("--way", choices=["stdin", "file", "named"], default="stdin",
                        help="how --replay gives the answers: on standard input, as an --answers file or "
                             "by name (stdin)")
    args = parser.parse_args()
    if args.jobs < 1 or (args.count is not None and args.count < 1) or args.cpu_limit < 1:
        parser.error("--jobs, --count and --cpu-limit must be at least 1")
    args.bin = os.path.abspath(args.bin)
    try:
        programs = load_descriptions(args.bin, args.programs.split(",") if args.programs else None)
    except ValueError as error:
        parser.error(str(error))
    if not programs:
        parser.error(f"no program of the suite in {args.bin}: build the suite first")
    return args, programs


def replay(args, settings):
    """Runs one stream once with the fuzzer's checks; exit status 1 on a fault."""
    program, text = args.replay
    if program not in DIALOGUES:
        load_descriptions(args.bin, [program])
    if text == "-":
        text = sys.stdin.read()
    items = stream_items(text)
    if args.way == "named":
        text = " ".join(f"--{key} {shlex.quote(value)}" for key, value in named_values(program, items))
    result = task((0, program, "replayed", args.way, items, text, None, settings))
    if result["kind"] and result["kind"] != "limit":
        print(fault_report(result, args.bin))
        return 1
    print(f"{program}: {result['status']}"
          + (f" ({result['detail']}, not a fault)" if result["kind"] == "limit" else ", no fault")
          + (f"; stderr: {result['stderr']}" if result["stderr"] else ""))
    return 0


def run_streams(args, programs, settings, seed):
    """Feeds the random streams until the time or the count is up; returns the figures of
    each program, the faults by kind and one limit stop of each program."""
    deadline = time.monotonic() + args.duration if args.duration is not None else math.inf
    per_program = {p: {"runs": 0, "statuses": {}, "faults": 0, "limits": 0} for p in programs}
    faults = {}
    shown = {}
    limit_examples = {}
    next_index = 0

    def next_task():
        nonlocal next_index
        index = next_index
        next_index += 1
        program = programs[index % len(programs)]
        # Stream `index` depends on the seed and its index alone, so a run that stops
        # early has fed the same streams as a longer one.
        rng = random.Random(f"{seed}:{index}")
        mode, way, items, text, bent = random_stream(rng, program)
        return (index, program, mode, way, items, text, bent, settings)

    def take(result):
        figures = per_program[result["program"]]
        figures["runs"] += 1
        figures["statuses"][result["status"]] = figures["statuses"].get(result["status"], 0) + 1
        if result["kind"] == "limit":
            figures["limits"] += 1
            limit_examples.setdefault(result["program"], result)
        elif result["kind"]:
            figures["faults"] += 1
            key = (result["kind"], result["program"])
            faults.setdefault(result["kind"], []).append(result)
            shown[key] = shown.get(key, 0) + 1
            if args.show == 0 or shown[key] <= args.show:
                print(fault_report(result, args.bin), flush=True)

    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs,
                                                initializer=load_descriptions,
                                                initargs=(args.bin, programs)) as pool:
        pending = set()
        try:
            while True:
                while (len(pending) < 2 * args.jobs and time.monotonic() < deadline
                       and (args.count is None or next_index < args.count)):
                    pending.add(pool.submit(task, next_task()))
                if not pending:
                    break
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    take(future.result())
        except KeyboardInterrupt:
            pool.shutdown(wait=True, cancel_futures=True)
            print("interrupted: the figures below count the dialogues that ended", flush=True)
    return per_program, faults, limit_examples


def print_summary(programs, per_program, faults, limit_examples, elapsed, seed):
    """The figures of every program, the limit stops and the faults by kind; returns the
    exit status."""
    total = sum(f["runs"] for f in per_program.values())
    print()
    print(f"{total} dialogues in {elapsed:.0f} s (seed {seed})")
    print(f"{'program':<15} {'dialogues':>9} {'faults':>7} {'limit stops':>11}  exit statuses seen")
    for program in programs:
        f = per_program[program]
        statuses = ", ".join(f"{s}: {n}" for s, n in sorted(f["statuses"].items()))
        print(f"{program:<15} {f['runs']:>9} {f['faults']:>7} {f['limits']:>11}  {statuses}")
    if limit_examples:
        print()
        print("limit stops of streams the programs may run (not faults), one of each program:")
        for program in programs:
            if program in limit_examples:
                r = limit_examples[program]
                print(f"  {program}: {r['detail']}: {' '.join(r['items'])}")
    if faults:
        print()
        print("faults by kind:")
        for kind, found in sorted(faults.items()):
            by_program = {}
            for r in found:
                by_program[r["program"]] = by_program.get(r["program"], 0) + 1
            print(f"  {kind}: {len(found)} ({', '.join(f'{p} {n}' for p, n in sorted(by_program.items()))})")
        return 1
    print("no faults")
    return 0


def main():
    args, programs = parse_arguments()
    settings = {"bin": args.bin, "cpu": args.cpu_limit, "wall": args.wall_limit, "file": args.file_limit,
                "scratch": None}
    if args.replay:
        return replay(args, settings)
    if args.duration is None and args.count is None:
        args.duration = 60.0
    seed = args.seed if args.seed is not None else random.randrange(1, 2 ** 31)
    print(f"fuzzing {len(programs)} programs in {args.bin} with seed {seed}, {args.jobs} jobs"
          + (f", for {args.duration:g} s" if args.duration is not None else "")
          + (f", at most {args.count} dialogues" if args.count is not None else "")
          + f"; limits {args.cpu_limit} s CPU, {args.wall_limit:g} s wall, {args.file_limit} bytes a file",
          flush=True)
    signal.signal(signal.SIGTERM, stop_on_term)
    started = time.monotonic()
    per_program, faults, limit_examples = run_streams(args, programs, settings, seed)
    return print_summary(programs, per_program, faults, limit_examples, time.monotonic() - started, seed)


if __name__ == "__main__":
    sys.exit(main())
