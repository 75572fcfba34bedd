#!/usr/bin/env python3
"""The validation proven from the simulations' side: small faults put into the programs
must make it fail.

Each mutant is one small fault in one program's simulation (a rate 1% too large, 1% of
one offspring probability moved into another, an initial size or a capacity off by
one, a horizon 1% away from T, the initial generation's lifetimes apart from the
offspring's, a model constant moved), while the report still states the answers as
given. The script copies the source tree to a scratch folder once per worker, applies
each fault there, rebuilds only the program it touches, and runs that program's
validation tests (the test programs of BUILD, pointed at the mutated program by
SUITE_PROGRAM_DIR) until the first one fails. Every fault finds its place by what the
code does (the report line that states an answer, the line that builds a law's
sampler, the loop that runs to T), and a place that cannot be found, or found more
than once, is a failure of its own: the faults must follow the programs' code.

Before the mutants, every test the mutants use is run on the clean programs and must
pass, so that a failure is the fault's.

The output is a table, one line per mutant: its name, caught or not, and by which
check. The run fails when a mutant is not caught and is not one of KNOWN_MISSES (each
with the reason no run of the validation can see it), when a fault does not apply or
does not build, or when a clean run fails.

usage: mutants.py --source DIR --build DIR [--jobs N] [--only TEXT] [--table FILE]
       mutants.py --source DIR --places   (only that every fault finds its place, in a second)
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# ---- Where each program's validation runs ----

# program: (test program under BUILD/tests/validation, gtest filter)
VALIDATION = {
    "yulepath": ("paths_validation", "YulepathValidation.*"),
    "gainlosspath": ("paths_validation", "GainlosspathValidation.*"),
    "logisticpath": ("paths_validation", "LogisticpathValidation.*"),
    "outbreakpath": ("outbreakpath_validation", "*"),
    "gainlossdieout": ("gainlossdieout_validation", "*"),
    "outbreakfate": ("outbreakfate_validation", "*"),
    "markovpath": ("paths_validation", "MarkovpathValidation.*"),
    "markovmean": ("markovmean_validation", "*"),
    "markovdieout": ("markovdieout_validation", "*"),
    "markovlimit": ("markovlimit_validation", "*"),
    "markovscaled": ("paths_validation", "MarkovscaledValidation.*"),
    "twolawmean": ("twolaw_validation", "*"),
    "lifespanpath": ("lifespanpath_validation", "*"),
    "lifespanmean": ("lifespan_validation", "LifespanValidation.Type*"),
    "broodpath": ("lifespan_validation", "LifespanValidation.Broodpath*"),
}

SOURCE = {
    "yulepath": "birthdeath/yulepath/main.cpp",
    "gainlosspath": "birthdeath/gainlosspath/main.cpp",
    "logisticpath": "birthdeath/logisticpath/main.cpp",
    "outbreakpath": "birthdeath/outbreakpath/main.cpp",
    "gainlossdieout": "birthdeath/gainlossdieout/main.cpp",
    "outbreakfate": "birthdeath/outbreakfate/main.cpp",
    "markovpath": "markov/markovpath/main.cpp",
    "markovmean": "markov/markovmean/main.cpp",
    "markovdieout": "markov/markovdieout/main.cpp",
    "markovlimit": "markov/markovlimit/main.cpp",
    "markovscaled": "markov/markovscaled/main.cpp",
    "twolawmean": "markov/twolawmean/main.cpp",
    "lifespanpath": "lifespan/lifespanpath/main.cpp",
    "lifespanmean": "lifespan/lifespanmean/main.cpp",
    "broodpath": "lifespan/broodpath/main.cpp",
}

# ---- The faults, each found by what its line does ----


class AnchorLost(Exception):
    pass


def statement_end(text, at):
    """The end of the line on which the statement going on at `at` ends."""
    semicolon = text.index(";", at)
    end = text.find("\n", semicolon)
    return len(text) if end < 0 else end + 1


def line_start(text, at):
    return text.rfind("\n", 0, at) + 1


def indent_at(text, at):
    start = line_start(text, at)
    return re.match(r"[ \t]*", text[start:]).group(0)


def report_statements(text):
    """The statements that write the run report before the generator is seeded, with the
    names their arguments use: (start, end, argument text)."""
    seeded = text.find("random_seed(")
    if seeded < 0:
        raise AnchorLost("no line seeds the generator (random_seed)")
    found = []
    for m in re.finditer(r'write_to\(\s*report\s*,\s*"(?:[^"\\]|\\.)*"', text[:seeded]):
        end = statement_end(text, m.end())
        found.append((m.start(), end, text[m.end():text.index(";", m.end())]))
    for m in re.finditer(r"write_offspring_block\(\s*report\s*,", text[:seeded]):
        end = statement_end(text, m.end())
        found.append((m.start(), end, text[m.end():text.index(";", m.end())]))
    return found


def after_report(variable, code):
    """Inserts `code` after the last report statement (before the generator is seeded)
    that states `variable`: from there on the run uses the changed value, while the
    report holds the answer as given."""
    def edit(text):
        token = re.compile(r"(?<![\w.])" + re.escape(variable) + r"(?![\w(])")
        places = [s for s in report_statements(text) if token.search(s[2])]
        if not places:
            raise AnchorLost(f"no report line states {variable}")
        end = places[-1][1]
        return text[:end] + indent_at(text, places[-1][0]) + code + "\n" + text[end:]
    return edit


def before(pattern, code):
    """Inserts `code` before the one statement matching `pattern`."""
    def edit(text):
        found = list(re.finditer(pattern, text))
        if len(found) != 1:
            raise AnchorLost(f"{len(found)} places match {pattern!r}, not one")
        start = line_start(text, found[0].start())
        return text[:start] + indent_at(text, start) + code + "\n" + text[start:]
    return edit


def replace(pattern, replacement, count=1):
    """Replaces the `count` places matching `pattern`."""
    def edit(text):
        found = list(re.finditer(pattern, text))
        if len(found) != count:
            raise AnchorLost(f"{len(found)} places match {pattern!r}, not {count}")
        return re.sub(pattern, replacement, text)
    return edit


def sampler_of(law):
    """The statement that builds the sampler of the law `law` (offspring_table)."""
    return r"offspring_table\(\s*" + re.escape(law) + r"\s*\)"


def larger(law, k):
    # p(k) 1% larger; p(4), which the dialogue derives, takes up the change.
    return (f"{{ const double moved = 0.01 * {law}.p[{k}]; {law}.p[{k}] = {law}.p[{k}] + moved; "
            f"{law}.p[4] = {law}.p[4] - moved; }}")


def move(law, i, j):
    # 1% of p(i) moved into p(j).
    return (f"{{ const double moved = 0.01 * {law}.p[{i}]; {law}.p[{i}] = {law}.p[{i}] - moved; "
            f"{law}.p[{j}] = {law}.p[{j}] + moved; }}")


MUTANTS = []


def mutant(program, name, *edits, file=None):
    MUTANTS.append({"program": program, "name": f"{program}: {name}", "file": file or SOURCE[program],
                    "edits": list(edits)})


def law_mutants(program, law, label, entries, anchor=None):
    """Each entered entry 1% larger (p(4) taking it up), and 1% of each entry moved into
    the next one, round the entries."""
    at = anchor or sampler_of(law)
    for k in entries:
        mutant(program, f"{label}({k}) 1% larger", before(at, larger(law, k)))
    for i, j in zip(entries, entries[1:] + entries[:1]):
        mutant(program, f"1% of {label}({i}) moved into {label}({j})", before(at, move(law, i, j)))


# Simple birth, birth-death, capacity and epidemic programs.
mutant("yulepath", "lambda 1% larger", after_report("lambda", "lambda = lambda * 1.01;"))
mutant("yulepath", "N0 one larger", after_report("n", "n = n + 1;"))
mutant("yulepath", "horizon 1% past T", after_report("T", "T = T * 1.01;"))

mutant("gainlosspath", "lambda 1% larger", after_report("lambda", "lambda = lambda * 1.01;"))
mutant("gainlosspath", "mu 1% larger", after_report("mu", "mu = mu * 1.01;"))
mutant("gainlosspath", "N0 one larger", after_report("n", "n = n + 1;"))
mutant("gainlosspath", "horizon 1% past T", after_report("T", "T = T * 1.01;"))

mutant("logisticpath", "lambda 1% larger", after_report("lambda", "lambda = lambda * 1.01;"))
mutant("logisticpath", "K one larger", after_report("K", "K = K + 1;"))
mutant("logisticpath", "K one smaller", after_report("K", "K = K - 1;"))
mutant("logisticpath", "K 1% larger in the rate only",
       replace(r"R = birth_rate_towards_capacity\(n, lambda, K\)", "R = birth_rate_towards_capacity(n, lambda, K + K / 100)"))
mutant("logisticpath", "N0 one larger", after_report("n", "n = n + 1;"))
mutant("logisticpath", "horizon 1% short of T", after_report("T", "T = T * 0.99;"))

mutant("outbreakpath", "lambda 1% larger", after_report("lambda", "lambda = lambda * 1.01;"))
mutant("outbreakpath", "mu 1% larger", after_report("mu", "mu = mu * 1.01;"))
mutant("outbreakpath", "K one larger", after_report("K", "K = K + 1;"))
mutant("outbreakpath", "N0 one larger", after_report("n", "n = n + 1;"))

mutant("gainlossdieout", "lambda 1% larger", after_report("lambda", "lambda = lambda * 1.01;"))
mutant("gainlossdieout", "mu 1% larger", after_report("mu", "mu = mu * 1.01;"))
mutant("gainlossdieout", "N0 one larger", after_report("N0", "N0 = N0 + 1;"))
mutant("gainlossdieout", "horizon 1% past T", after_report("T", "T = T * 1.01;"))
mutant("gainlossdieout", "horizon 1% short of T", after_report("T", "T = T * 0.99;"))
mutant("gainlossdieout", "size limit 1% smaller", after_report("L", "L = L - L / 100;"))

mutant("outbreakfate", "b 1% larger", after_report("b", "b = b * 1.01;"))
mutant("outbreakfate", "d 1% larger", after_report("d", "d = d * 1.01;"))
mutant("outbreakfate", "n0 one larger", after_report("n0", "n0 = n0 + 1;"))
mutant("outbreakfate", "N one larger", after_report("N", "N = N + 1;"))

# Markov branching programs: the rate, the law, N0 and the horizon.
for program in ["markovpath", "markovmean", "markovdieout", "markovlimit", "markovscaled"]:
    mutant(program, "lambda 1% larger", after_report("lambda", "lambda = lambda * 1.01;"))
    law_mutants(program, "law", "p", [0, 2, 3])
    mutant(program, "N0 one larger", after_report("N0", "N0 = N0 + 1;"))
    mutant(program, "horizon 1% past T", after_report("T", "T = T * 1.01;"))
for program in ["markovmean", "markovdieout", "markovlimit"]:
    mutant(program, "horizon 1% short of T", after_report("T", "T = T * 0.99;"))
mutant("markovdieout", "size limit 1% smaller", after_report("L", "L = L - L / 100;"))
mutant("markovscaled", "sigma^2 1% larger in the normalisation", after_report("sigma2", "sigma2 = sigma2 * 1.01;"))
mutant("markovscaled", "m 1% larger in the normalisation", before(r"random_seed\(seed\);", "m = m * 1.01;"))
mutant("markovscaled", "linear growth halved by 2.02", replace(r"\* t\) / 2\b", "* t) / 2.02"),
       file="markov/markovscaled/normalising_growth.h")

mutant("twolawmean", "lambda 1% larger", after_report("lambda", "lambda = lambda * 1.01;"))
mutant("twolawmean", "K one larger", after_report("K", "K = K + 1;"))
mutant("twolawmean", "K one smaller", after_report("K", "K = K - 1;"))
law_mutants("twolawmean", "p", "p", [0, 2, 3])
law_mutants("twolawmean", "q", "q", [0, 2, 3])
mutant("twolawmean", "N0 one larger", after_report("N0", "N0 = N0 + 1;"))
mutant("twolawmean", "horizon 1% past T (grid at T)", after_report("T", "T = T * 1.01;"))
mutant("twolawmean", "horizon 1% short of T (grid at T)", after_report("T", "T = T * 0.99;"))

# Age-dependent programs: the lifetime exponent (of every lifetime, and of the initial
# generation apart), the law, N0, the horizon, and broodpath's childbirth rules.
for program in ["lifespanpath", "lifespanmean", "broodpath"]:
    mutant(program, "a 1% larger", replace(r"lifetime_law\(a\)", "lifetime_law(a * 1.01f)"))
    law_mutants(program, "model.law", "p", [0, 1, 2, 3])
mutant("lifespanpath", "initial generation's exponent 1% larger",
       replace(r"place_initial_individuals\(table, N, a\)", "place_initial_individuals(table, N, a * 1.01f)"))
mutant("lifespanmean", "initial generation's exponent 1% larger",
       replace(r"place_initial_individuals\(table, N0, a\)", "place_initial_individuals(table, N0, a * 1.01f)"))
mutant("broodpath", "initial generation's exponent 1% larger",
       before(r"const LifetimeLaw lifetime = lifetime_law\(a\);", "const LifetimeLaw initial = lifetime_law(a * 1.01f);"),
       replace(r"individual\.death = lifetime_variate\(lifetime\);", "individual.death = lifetime_variate(initial);"))
mutant("lifespanpath", "N0 one larger", after_report("N", "N = N + 1;"))
mutant("broodpath", "N0 one larger", after_report("N", "N = N + 1;"))
mutant("lifespanmean", "N0 one larger",
       replace(r"place_initial_individuals\(table, N0, a\)", "place_initial_individuals(table, N0 + 1, a)"),
       replace(r"std::int32_t n = N0;", "std::int32_t n = N0 + 1;"),
       replace(r"std::int32_t recorded = N0;", "std::int32_t recorded = N0 + 1;"))
for program in ["lifespanpath", "broodpath"]:
    mutant(program, "horizon 1% past T", replace(r"while \(t < T\b", "while (t < T * 1.01f"))
mutant("lifespanmean", "horizon 1% past T (grid at T)", replace(r"while \(t < T\b", "while (t < T * 1.01"))
mutant("lifespanmean", "horizon 1% short of T (grid at T)", replace(r"while \(t < T\b", "while (t < T * 0.99"))
mutant("broodpath", "children's childbirth ages 1% later", replace(r"\(U \+ U \+ 1\.0\) \* 0\.15\)", "(U + U + 1.0) * 0.1515)"))
mutant("broodpath", "initial childbirth share 1% later", replace(r"\(U \+ U \+ 1\.0\) \* 0\.2\)", "(U + U + 1.0) * 0.202)"))
mutant("broodpath", "initial childbirth cut 1% later", replace(r"\) < 0\.15\)", ") < 0.1515)"))

# Faults no run of the validation can see, with the reason.
KNOWN_MISSES = {
    "gainlossdieout: size limit 1% smaller":
        "the limit of 10^7 is out of reach of every set (Doob's bound below 1e-5): no sample meets it",
    "markovdieout: size limit 1% smaller":
        "the limit of 10^7 is out of reach of every set (Doob's bound below 1e-5): no sample meets it",
    "logisticpath: horizon 1% short of T":
        "every path reaches K = 10000 near t = 3, long before T = 10: the horizon never stops a path",
}

# ---- Running them ----


def run(command, cwd=None, env=None, timeout=None):
    return subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=timeout)


def copy_tree(source, target, build):
    skip = {os.path.realpath(build)}

    def ignore(folder, names):
        left_out = []
        for name in names:
            path = os.path.realpath(os.path.join(folder, name))
            if name in (".git", "node_modules", "__pycache__") or name.startswith("build") or path in skip:
                left_out.append(name)
        return left_out

    shutil.copytree(source, target, ignore=ignore, symlinks=True)


class Worker:
    """A scratch copy of the tree and its build, configured once, used by one thread."""

    def __init__(self, root, index, source, build):
        self.folder = os.path.join(root, f"worker{index}")
        self.source = os.path.join(self.folder, "source")
        self.build = os.path.join(self.folder, "build")
        self.bin = os.path.join(self.folder, "bin")
        copy_tree(source, self.source, build)
        configured = run(["cmake", "-S", self.source, "-B", self.build, "-DBUILD_TESTING=OFF",
                          "-DCMAKE_BUILD_TYPE=Release"])
        if configured.returncode != 0:
            raise RuntimeError("the scratch tree does not configure:\n" + configured.stdout[-3000:])
        # The mutated program beside links to the clean ones.
        os.makedirs(self.bin)
        self.clean_bin = os.path.join(build, "bin")
        for name in os.listdir(self.clean_bin):
            os.symlink(os.path.join(self.clean_bin, name), os.path.join(self.bin, name))
        self.linked = None

    def build_mutant(self, m):
        """Applies the fault, builds its program, and puts it in the bin folder. Returns
        None, or the reason it could not."""
        path = os.path.join(self.source, m["file"])
        with open(path) as f:
            original = f.read()
        text = original
        try:
            for edit in m["edits"]:
                text = edit(text)
        except AnchorLost as lost:
            return f"fault not applied: {lost} in {m['file']}"
        try:
            with open(path, "w") as f:
                f.write(text)
            built = run(["cmake", "--build", self.build, "--target", m["program"], "-j", "1"])
            if built.returncode != 0:
                errors = [line for line in built.stdout.splitlines() if "error" in line]
                return "fault does not build: " + (errors[0] if errors else built.stdout[-500:])
        finally:
            with open(path, "w") as f:
                f.write(original)
        target = os.path.join(self.bin, m["program"])
        os.remove(target)
        shutil.copy2(os.path.join(self.build, "bin", m["program"]), target)
        self.linked = m["program"]
        return None

    def restore(self):
        if self.linked:
            target = os.path.join(self.bin, self.linked)
            os.remove(target)
            os.symlink(os.path.join(self.clean_bin, self.linked), target)
            self.linked = None


def first_failure(output):
    """By which check a run failed: the first failing check line or gtest failure, in
    the order the run met them, else a teeth line that was not seen."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"\[check\] (.*?): expected .*FAILS", line)
        if m:
            return m.group(1)
        m = re.match(r".*/([\w.]+):(\d+): Failure$", line)
        if m:
            block = []
            for said in lines[i + 1:]:
                if not said.strip() or said.startswith("[") or said.endswith(": Failure"):
                    break
                block.append(" ".join(said.split()))
            # The message a test streams is the block's last line; a comparison without one
            # ends on its values, and is given whole.
            text = " ".join(block) if len(block) < 2 or block[-1].startswith("Which is") else block[-1]
            return f"{m.group(1)}:{m.group(2)}: {text}"[:200]
    for line in lines:
        if "NOT SEEN" in line:
            return line[:200]
    return None


def validate(build, program, bin_folder, timeout):
    binary, test_filter = VALIDATION[program]
    env = dict(os.environ)
    env.pop("VALIDATION_PERTURB", None)
    env.pop("VALIDATION_SALT", None)
    if bin_folder:
        env["SUITE_PROGRAM_DIR"] = bin_folder
    command = [os.path.join(build, "tests", "validation", binary), f"--gtest_filter={test_filter}",
               "--gtest_fail_fast"]
    try:
        done = run(command, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        return 1, f"the time limit of {timeout} s"
    failure = first_failure(done.stdout)
    if done.returncode != 0 and failure is None:
        failure = f"exit status {done.returncode}: " + done.stdout[-300:].replace("\n", " ")
    return done.returncode, failure


def find_places(source, chosen):
    """Applies every fault to its file in memory: each must find its place and change the
    text, so that a program reworked under a fault shows at once which fault lost it."""
    lost = 0
    for m in chosen:
        with open(os.path.join(source, m["file"])) as f:
            original = f.read()
        text = original
        try:
            for edit in m["edits"]:
                text = edit(text)
            if text == original:
                raise AnchorLost("the fault changes nothing")
        except AnchorLost as problem:
            lost += 1
            print(f"[place] {m['name']}: NOT FOUND: {problem} in {m['file']}")
    print(f"mutants: {len(chosen) - lost} of {len(chosen)} faults find their place")
    return 1 if lost else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build")
    parser.add_argument("--places", action="store_true",
                        help="only apply every fault to the source in memory: each must find its one place")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--only", default="", help="only the mutants whose name holds this text")
    parser.add_argument("--table", help="also write the table, in Markdown, to this file")
    parser.add_argument("--timeout", type=int, default=900)
    args = parser.parse_args()
    source = os.path.abspath(args.source)
    chosen = [m for m in MUTANTS if args.only in m["name"]]
    if args.places:
        return find_places(source, chosen)
    if not args.build:
        parser.error("--build is needed to run the mutants")
    build = os.path.abspath(args.build)
    for name in KNOWN_MISSES:
        if not any(m["name"] == name for m in MUTANTS):
            sys.exit(f"mutants: the known miss {name!r} names no mutant")
    if not chosen:
        sys.exit(f"mutants: no mutant's name holds {args.only!r}")
    programs = sorted({m["program"] for m in chosen})
    started = time.time()
    root = tempfile.mkdtemp(prefix="mutants-")
    jobs = max(1, min(args.jobs, len(chosen)))
    print(f"mutants: {len(chosen)} faults in {len(programs)} programs, {jobs} at a time, in {root}", flush=True)

    local = threading.local()
    workers = []
    lock = threading.Lock()

    def worker():
        if not hasattr(local, "worker"):
            with lock:
                index = len(workers)
                workers.append(None)
            local.worker = Worker(root, index, source, build)
        return local.worker

    def clean(program):
        status, failure = validate(build, program, None, args.timeout)
        return status, failure

    def one(m):
        w = worker()
        began = time.time()
        problem = w.build_mutant(m)
        if problem:
            return m, None, problem, time.time() - began
        status, failure = validate(build, m["program"], w.bin, args.timeout)
        w.restore()
        return m, status != 0, failure, time.time() - began

    failed = False
    results = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            baselines = {p: pool.submit(clean, p) for p in programs}
            futures = [pool.submit(one, m) for m in chosen]
            for program, future in baselines.items():
                status, failure = future.result()
                if status != 0:
                    print(f"[clean] {program}: its validation fails without a fault: {failure}", flush=True)
                    failed = True
            for future in concurrent.futures.as_completed(futures):
                m, caught, said, seconds = future.result()
                results.append((m, caught, said, seconds))
                state = "not applied" if caught is None else "caught" if caught else "NOT CAUGHT"
                print(f"[mutant] {m['name']} | {state} | {said or '-'} | {seconds:.0f} s", flush=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    order = {m["name"]: i for i, m in enumerate(MUTANTS)}
    results.sort(key=lambda r: order[r[0]["name"]])
    rows = []
    for m, caught, said, seconds in results:
        name = m["name"]
        if caught is None:
            failed = True
            verdict = "FAULT NOT APPLIED"
        elif caught:
            verdict = "caught"
            if name in KNOWN_MISSES:
                print(f"mutants: {name} is caught though listed as a known miss; its reason may be out of date")
        elif name in KNOWN_MISSES:
            verdict = "not caught (known)"
            said = KNOWN_MISSES[name]
        else:
            failed = True
            verdict = "NOT CAUGHT"
        rows.append((name, verdict, said or "-"))
    print()
    print("| mutant | result | by |")
    print("|---|---|---|")
    for row in rows:
        print("| " + " | ".join(cell.replace("|", "/") for cell in row) + " |")
    caught = sum(1 for r in rows if r[1] == "caught")
    print(f"\nmutants: {caught} of {len(rows)} caught in {time.time() - started:.0f} s with {jobs} at a time")
    if args.table:
        with open(args.table, "w") as f:
            f.write("| mutant | result | by |\n|---|---|---|\n")
            for row in rows:
                f.write("| " + " | ".join(cell.replace("|", "/") for cell in row) + " |\n")
    if failed:
        print("mutants: FAILED: a mutant is not caught, a fault was not applied, or a clean run failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
