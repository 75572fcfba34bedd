"""One run of a program, or a sweep of many, with their files as numpy arrays."""

import collections.abc
import copy
import json
import math
import numbers
import os
import re
import shutil
import signal
import subprocess
import tempfile
import warnings
import weakref
from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

from ._faults import AnswerRefused, ProgramNotFound, RunFailed, RunRefused, RunStopped
from ._programs import bin_dir, describe

REPORT = "datax.dat"
RECORD = "run.json"


def _item_text(program, key, value):
    """One answer item as the program reads it. Reals keep every digit (repr reads back
    to the same double); text is handed over as it is, for the program to read."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{program}: answer {key!r} is a truth value, not a number")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    if isinstance(value, str):
        # One item of the answers file: a blank would split it, "#" would start a comment
        # and cut it short. Anything else (a NUL, a digit of another script) the program
        # reads and refuses in its own words.
        if value == "" or any(c.isspace() for c in value) or "#" in value:
            raise TypeError(f"{program}: answer {key!r} is {value!r}, which is not one item")
        return value
    raise TypeError(f"{program}: answer {key!r} is {value!r}, not a number")


def _answer_items(program, answer, value):
    """The items of one answer: one for a number, three or four for an offspring law."""
    if answer["kind"] != "law":
        return [_item_text(program, answer["key"], value)]
    if isinstance(value, str):
        value = value.split(",")
    # A law is a sequence of its probabilities in order: a mapping or a set has no order
    # the law's items could follow.
    if not isinstance(value, (collections.abc.Sequence, np.ndarray)):
        raise TypeError(f"{program}: answer {answer['key']!r} is an offspring law: give its "
                        f"{len(answer['items'])} probabilities {', '.join(answer['items'])} as a sequence")
    values = list(value)
    if len(values) != len(answer["items"]):
        raise TypeError(f"{program}: answer {answer['key']!r} takes {len(answer['items'])} probabilities "
                        f"({', '.join(answer['items'])}), not {len(values)}")
    return [_item_text(program, answer["key"], v) for v in values]


def _answer_lines(program, description, items, named):
    """The lines of the answer file: each answer's items, with its key as a comment."""
    answers = description["answers"]
    keys = [a["key"] for a in answers]
    if items and named:
        raise TypeError(f"{program}: give the answers either in the dialogue's order or by key, not both")
    if named:
        unknown = [k for k in named if k not in keys]
        if unknown:
            raise TypeError(f"{program}: unknown answer {unknown[0]!r} (its answers are {', '.join(keys)})")
        missing = [k for k in keys if k not in named]
        if missing:
            raise TypeError(f"{program}: missing answer {missing[0]!r} (its answers are {', '.join(keys)})")
        values = [named[k] for k in keys]
    else:
        if len(items) == 1 and isinstance(items[0], (list, tuple)) and len(answers) > 1:
            items = tuple(items[0])
        if len(items) != len(answers):
            raise TypeError(f"{program}: takes {len(answers)} answers ({', '.join(keys)}), not {len(items)}")
        values = list(items)
    return [" ".join(_answer_items(program, a, v)) + "  # " + a["key"] for a, v in zip(answers, values)]


# A refusal's line is "PROGRAM: WHERE: TEXT": WHERE is "-" (no single answer), one key, a
# law's item "KEY[i]", or several of these joined by "," in the order asked.
_WHERE = re.compile(r"(-|[A-Za-z0-9_]+(\[[0-9]+\])?(,[A-Za-z0-9_]+(\[[0-9]+\])?)*): ")
_PLACE = re.compile(r"([A-Za-z0-9_]+)(?:\[([0-9]+)\])?")


def _refused_place(description, message):
    """(keys, item, text) of a refusal's message without the program's name: the keys of
    the answers it names in the order asked ([] for "-"), the item of a law it names (or
    None) and its words; None when the message names no answers of the program."""
    found = _WHERE.match(message)
    if not found:
        return None
    text = message[found.end():]
    if found.group(1) == "-":
        return [], None, text
    keys = [answer["key"] for answer in description["answers"]]
    places = [_PLACE.fullmatch(place).groups() for place in found.group(1).split(",")]
    if any(key not in keys for key, _ in places):
        return None
    item = next((int(item) for _, item in places if item is not None), None)
    return [key for key, _ in places], item, text


def _message(program, stderr):
    """The program's own last line on standard error, without its name."""
    lines = [line for line in stderr.splitlines() if line.strip()]
    line = lines[-1] if lines else ""
    prefix = program + ": "
    return line[len(prefix):] if line.startswith(prefix) else line


def _raise_for(program, description, status, stderr):
    message = _message(program, stderr)
    if status < 0 or status >= 128:
        number = -status if status < 0 else status - 128
        raise RunStopped(message or f"{program} was stopped by signal {number}", number, program, status, stderr)
    if status == 1:
        raise RunFailed(message, program, status, stderr)
    if status == 2:
        place = _refused_place(description, message)
        if place is None:
            raise RunRefused(message, program, status, stderr)
        keys, item, text = place
        if keys:
            raise AnswerRefused(text, keys, item, program, status, stderr)
        raise RunRefused(text, program, status, stderr)
    raise RunFailed(message or f"{program} ended with status {status}", program, status, stderr)


def _communicate(process):
    """Waits for the child; Ctrl-C stops it first (it leaves its folder as it was) and
    is then raised as KeyboardInterrupt."""
    try:
        return process.communicate()
    except KeyboardInterrupt:
        process.send_signal(signal.SIGINT)
        process.communicate()
        raise


_DTYPES = {"integer": np.int64, "real": np.float64}


def read_table(path, columns, kinds):
    """A result file's numbers, exactly as written (a staircase path keeps its two lines
    per jump), each column of the kind the program's description gives it: int64 for
    integers (sizes), float64 for reals. A file of one kind is an (n, k) array, or (n,)
    for one value per line; a file whose columns differ in kind (a path's real times and
    integer sizes) is an (n,) structured array with a field per column, named as the
    description names the columns. Every line must hold the same number of values."""
    text = Path(path).read_text(encoding="ascii")
    lines = text.splitlines()
    widths = {len(line.split()) for line in lines}
    if len(widths) > 1:
        raise ValueError(f"{path}: lines of {sorted(widths)} values")
    width = widths.pop() if widths else max(1, len(columns))
    if len(kinds) != width:
        kinds = ["real"] * width
    # Every integer the programs write (a 32-bit size) is exact as a double.
    values = np.array(text.split(), dtype=float).reshape(-1, width)
    if len(set(kinds)) > 1:
        table = np.empty(len(values), dtype=[(name, _DTYPES[kind]) for name, kind in zip(columns, kinds)])
        for i, name in enumerate(columns):
            table[name] = values[:, i]
        return table
    values = values.astype(_DTYPES[kinds[0]])
    return values[:, 0] if width == 1 else values


@dataclass(repr=False)
class Series:
    """One series of a picture: its role (sample, theory or band), how plotrun draws it
    (its look: line, steps, dashed, points, boxes, area, cells, line_points,
    dashed_points or error_bars), its label, the names of its columns (x, y, or x, low,
    high for a band) and its points, one row each.

    Example::

        >>> run = pp.run("markovmean", rate=1, law=(0.25, 0.5, 0.25), T=4, N0=5, S=10000, seed=7)
        >>> band = run.series("averagex.dat").of("band")[0]
        >>> band
        <Series band '99 % band of the mean of S = 10000 samples': 301 points of x, low, high>
        >>> band["high"][:2]
        array([5.        , 5.05911522])
    """
    role: str
    label: str
    columns: list
    data: np.ndarray
    look: str = "line"
    group: int = 0

    def __getitem__(self, column):
        return self.data[:, self.columns.index(column)]

    def __repr__(self):
        return f"<Series {self.role} {self.label!r}: {len(self.data)} points of {', '.join(self.columns)}>"


@dataclass
class Mark:
    """A vertical line across a picture, at x, with its label (the time T of a path).

    Example::

        >>> pp.run("yulepath", birth_rate=1, T=3, N0=5, seed=1).series("samplex.dat").marks
        [Mark(x=3.0, label='T = 3')]
    """
    x: float
    label: str


@dataclass(repr=False)
class Picture:
    """What plotrun draws for one file: title and subtitle (the answers), axis labels,
    the ranges the data make sensible, series, marks and notes.

    Example::

        >>> run = pp.run("markovmean", rate=1, law=(0.25, 0.5, 0.25), T=4, N0=5, S=10000, seed=7)
        >>> picture = run.series("averagex.dat")
        >>> picture
        <Picture averagex.dat 'markovmean: the mean size of the Markov branching process': 3 series, 0 notes>
        >>> [s.role for s in picture.series]
        ['band', 'sample', 'theory']
    """
    file: str
    title: str = ""
    subtitle: str = ""
    xlabel: str = ""
    ylabel: str = ""
    x_range: tuple = (math.nan, math.nan)
    y_range: tuple = (math.nan, math.nan)
    log_y: bool = False
    box_width: float = 1.0
    empty: str = ""
    series: list = field(default_factory=list)
    marks: list = field(default_factory=list)
    notes: list = field(default_factory=list)

    def of(self, role):
        """The series of one role: "sample", "theory" or "band".

        Example::

            >>> picture.of("theory")
            [<Series theory 'theoretical mean N_0 e^{(m-1)λt}, m = 1.75, from the exact answers of run.json': 301 points of x, y>]
        """
        return [s for s in self.series if s.role == role]

    def __repr__(self):
        notes = f"{len(self.notes)} note{'' if len(self.notes) == 1 else 's'}"
        return f"<Picture {self.file} {self.title!r}: {len(self.series)} series, {notes}>"


def _number(value):
    return math.nan if value is None else float(value)


def _series_of(drawn):
    """A Series from one series of plotrun --series --json."""
    if "high" in drawn:
        columns = ["x", "low", "high"]
        values = [drawn["x"], drawn["y"], drawn["high"]]
    else:
        columns = ["x", "y"]
        values = [drawn["x"], drawn["y"]]
    data = np.array([[_number(v) for v in column] for column in values], dtype=float).T.reshape(-1, len(columns))
    return Series(drawn["role"], drawn["label"], columns, data, drawn["look"], drawn.get("group", 0))


def pictures_of(text):
    """`plotrun --series --json` output: a dict of file name -> Picture. A note on the
    folder as a whole (a file of an older run left out) goes to the Picture of the file
    it names, as in the tables of ``plotrun --series``."""
    drawing = json.loads(text)
    pictures = {}
    for drawn in drawing["pictures"]:
        picture = Picture(drawn["file"], drawn["title"], drawn["subtitle"], drawn["x_label"], drawn["y_label"],
                          tuple(_number(v) for v in drawn["x_range"]), tuple(_number(v) for v in drawn["y_range"]),
                          drawn["log_y"], _number(drawn["box_width"]), drawn["empty"])
        picture.notes = list(drawn["notes"]) + ([drawn["empty"]] if drawn["empty"] else [])
        for series in drawn["series"]:
            if series["role"] == "mark":
                picture.marks.append(Mark(_number(series["x"][0]), series["label"]))
            else:
                picture.series.append(_series_of(series))
        pictures[picture.file] = picture
    for note in drawing["notes"]:
        name = note.split(" ")[0]
        pictures.setdefault(name, Picture(name)).notes.append(note)
    return pictures


def _remove(folder):
    shutil.rmtree(folder, ignore_errors=True)


def _answer_value(answer, value):
    """An answer's value as the program used it: an int for an integer answer, a float
    for a real one, a list of floats for a law."""
    if answer["kind"] == "integer":
        return int(value)
    if answer["kind"] == "law":
        return [float(v) for v in value]
    return float(value)


class Run:
    """A run that ended well: the program's answers as it read them (from run.json), its
    report, what it showed on the console and on standard error, the notes it wrote
    there (each also given as a warning), and its files as arrays.

    Example::

        >>> run = pp.run("markovlimit", rate=1, law=(0.25, 0.5, 0.25), T=1, N0=5, S=10, seed=7)
        >>> run
        <Run markovlimit in /tmp/markovlimit-wwkym8ua: distx.dat>
        >>> run.answers["rate"], run.answers["seed"]
        (1.0, 7)
        >>> run.files["distx.dat"][:4]
        array([18, 12,  5, 11])
    """

    def __init__(self, program, description, folder, console, stderr, keep):
        self.program = program
        self.description = description
        self.folder = Path(folder)
        self.console = console
        self.stderr = stderr
        record_path = self.folder / RECORD
        self.record = json.loads(record_path.read_text(encoding="utf-8"))
        kinds = {a["key"]: a for a in description["answers"]}
        self.answers = {a["key"]: _answer_value(kinds[a["key"]], a["value"]) if a["key"] in kinds else a["value"]
                        for a in self.record["answers"]}
        self.notes = list(self.record.get("notes", []))
        for note in self.notes:
            warnings.warn(note, RuntimeWarning, stacklevel=3)
        self.report = (self.folder / REPORT).read_text(encoding="ascii")
        files = {f["name"]: f for f in description["files"]}
        written = [f["name"] for f in self.record["files"]]
        self.files = {name: read_table(self.folder / name, files[name]["columns"], files[name].get("column_kinds", []))
                      for name in written if name not in (REPORT, RECORD) and name in files}
        self._finalizer = None if keep else weakref.finalize(self, _remove, str(self.folder))

    def series(self, file):
        """The series plotrun would draw for one of the run's files (samples, theory,
        bands and notes), as a Picture.

        Example::

            >>> run.series("distx.dat")
            <Picture distx.dat 'markovlimit: sizes at T of the samples alive at T': 3 series, 0 notes>
        """
        pictures = series(self.folder)
        if file not in pictures:
            raise KeyError(f"plotrun draws no picture of {file} (it draws {', '.join(pictures) or 'none'})")
        return pictures[file]

    def as_pandas(self):
        """The files as pandas data frames, their columns named and of their kinds (pandas
        is needed: Debian's python3-pandas).

        Example::

            >>> run.as_pandas()["distx.dat"].dtypes
            size    int64
            dtype: object
        """
        try:
            import pandas
        except ImportError:
            raise ImportError("as_pandas needs pandas, which this python lacks "
                              "(Debian: apt-get install python3-pandas); run.files holds the same numbers") from None
        names = {f["name"]: f["columns"] for f in self.description["files"]}
        frames = {}
        for name, table in self.files.items():
            if table.dtype.names:
                frames[name] = pandas.DataFrame(table)
                continue
            columns = names.get(name) or [f"column {i + 1}" for i in range(1 if table.ndim == 1 else table.shape[1])]
            frames[name] = pandas.DataFrame(table.reshape(len(table), -1), columns=columns)
        return frames

    def __repr__(self):
        return f"<Run {self.program} in {self.folder}: {', '.join(self.files)}>"


def series(folder):
    """What plotrun draws for a run's folder or a sweep's (``plotrun --series --json``): a
    dict of picture name -> Picture, with its samples, theory, bands, marks and notes.

    Example::

        >>> table = pp.sweep("outbreakfate", "{1,2} 1 1 50 200 {spread 2}", folder="curve")
        >>> pp.series("curve")["extinct_share"]
        <Picture extinct_share 'outbreakfate: share of the samples that died out against the infection rate b': 5 series, 1 note>
    """
    return pictures_of(_plotrun_series(folder))


def _plotrun_series(folder):
    done = subprocess.run([str(bin_dir() / "plotrun"), "--series", "--json", str(folder)], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, check=False)
    if done.returncode != 0:
        _raise_for("plotrun", {"answers": []}, done.returncode, done.stderr)
    return done.stdout


def run(program, *answers, folder=None, **named):
    """Runs one of the suite's programs on its answers, given by key (``rate=1``, an
    offspring law as a sequence ``law=(0.25, 0.5, 0.25)``) or in the dialogue's order,
    and returns the Run. Without `folder` the run goes into a fresh temporary folder,
    removed when the Run is dropped; a folder named is kept, and the program's folder
    rules hold there (a folder where another run is writing is RunFailed).

    Example::

        >>> run = pp.run("yulepath", birth_rate=1, T=1, N0=1, seed=1)
        >>> run.files["samplex.dat"][:3]
        array([(0.   , 1), (0.001, 1), (0.001, 2)],
              dtype=[('time', '<f8'), ('size', '<i8')])
        >>> pp.run("yulepath", 1, 1, 1, 1).answers
        {'birth_rate': 1.0, 'T': 1.0, 'N0': 1, 'seed': 1}
        >>> pp.run("yulepath", birth_rate=1, T=1, N0=-1, seed=1)
        Traceback (most recent call last):
        population_processes.AnswerRefused: Initial size of the process -1 is negative: it must be 0 or more
    """
    description = copy.deepcopy(describe(program))
    lines = _answer_lines(program, description, answers, named)
    keep = folder is not None
    target = Path(folder) if keep else Path(tempfile.mkdtemp(prefix=f"{program}-"))
    target.mkdir(parents=True, exist_ok=True)
    try:
        with tempfile.TemporaryDirectory(prefix="pp-answers-") as scratch:
            answer_file = Path(scratch) / "answers.txt"
            answer_file.write_text("\n".join(lines) + "\n", encoding="utf-8")
            process = subprocess.Popen([str(bin_dir() / program), "--answers", str(answer_file)], cwd=target,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True)
            console, stderr = _communicate(process)
        # The answers file is the package's own: a message names the answers instead.
        stderr = stderr.replace(str(answer_file), "the answers")
        if process.returncode != 0:
            _raise_for(program, description, process.returncode, stderr)
        return Run(program, description, target, console, stderr, keep)
    except BaseException:
        if not keep:
            _remove(target)
        raise


def _plan_text(plan):
    if isinstance(plan, str):
        return plan if plan.endswith("\n") else plan + "\n"
    return "".join(line + "\n" for line in plan)


def _runs_columns(answer):
    """The runs.tsv columns of one answer: its key, and a law's items the key and the
    entry's digit (law0, q2)."""
    if answer["kind"] != "law":
        return [answer["key"]]
    return [answer["key"] + item[item.index("(") + 1] for item in answer["items"]]


def _former_runs_columns(answer):
    """The names runsweep gave the same columns before it named them by key: the
    answer's name in lower case with "_" (random_number_seed), a law's items their letter
    and digit (p0)."""
    if answer["kind"] == "law":
        return ["".join(c for c in item if c.isalnum()) for item in answer["items"]]
    words = "".join(c.lower() if c.isalnum() else " " for c in answer["name"]).split()
    return ["_".join(words)]


def _sweep_description(folder):
    """The description of the sweep's program (its program.txt), or one with no answers
    and no headline columns where it is unknown."""
    try:
        program = (Path(folder) / "program.txt").read_text(encoding="utf-8").strip()
        return describe(program)
    except (OSError, ProgramNotFound):
        return {"answers": [], "headline_columns": []}


def _keyed_header(header, answers):
    """A header of a sweep written before runs.tsv named its answers by key, with the
    keys' names; any other header as it is."""
    if not answers:
        return header
    renamed = {}
    for answer in answers:
        renamed.update(zip(_former_runs_columns(answer), _runs_columns(answer)))
    keys = {column for answer in answers for column in _runs_columns(answer)}
    return [name if name in keys else renamed.get(name, name) for name in header]


_WHOLE = re.compile(r"[+-]?[0-9]+")


def _column(cells, kind):
    """One column of runs.tsv: int64 for an integer column (an integer answer, a count),
    float64 for a real one and for an integer column with an empty value (a value the run
    does not define, every headline of a failed run), which is NaN; text where a value is
    no number."""
    if kind == "integer" and all(_WHOLE.fullmatch(c) for c in cells):
        return np.array([int(c) for c in cells], dtype=np.int64)
    try:
        return np.array([float(c) if c != "" else math.nan for c in cells], dtype=float)
    except ValueError:
        return np.array(cells, dtype=str)


def read_runs(path):
    """runsweep's runs.tsv as a numpy record array: one field per column, named by the
    header (the answers by their keys, also for a sweep written before runs.tsv named them
    so). The run's number, its status, the integer answers (sizes, samples, the seed) and
    the headlines the program's description gives as integers (the counts: extinct,
    epidemic, survivors) are int64, the rest float64; a value the run does not define (an
    empty field) makes its column float64, with NaN."""
    with open(path, encoding="utf-8") as table:
        header = table.readline().rstrip("\n").split("\t")
        rows = [line.rstrip("\n").split("\t") for line in table if line.strip()]
    description = _sweep_description(Path(path).parent)
    answers = description["answers"]
    header = _keyed_header(header, answers)
    kinds = {"run": "integer", "status": "integer"}
    for answer in answers:
        for column in _runs_columns(answer):
            kinds[column] = "integer" if answer["kind"] == "integer" else "real"
    for column in description.get("headline_columns", []):
        kinds[column["name"]] = column["kind"]
    columns = [_column([row[i] for row in rows], kinds.get(name)) for i, name in enumerate(header)]
    return np.rec.fromarrays(columns, names=header) if rows else np.rec.fromarrays(
        [np.array([], dtype=float) for _ in header], names=header)


def sweep(program, plan, jobs=None, folder=None, retry_failed=False):
    """Runs runsweep over a plan (its text, a list of its lines, or the path of a plan
    file as a pathlib.Path) and returns its runs.tsv as a numpy record array. Without
    `folder` the sweep's folder is temporary and removed once the table is read. A fault
    in the plan names its line and item, in the plan file given or in "the plan".

    Example::

        >>> table = pp.sweep("outbreakfate", "{0.5:3:0.25} 1 1 100 1000 {spread 4}", jobs=4)
        >>> table[["birth_rate", "seed", "extinct", "extinct_share"]][:2]
        rec.array([(0.5,  617411863, 1000, 1.), (0.5, 1696644201, 1000, 1.)], dtype=...)
        >>> table.dtype["seed"], table.dtype["extinct_share"]
        (dtype('int64'), dtype('float64'))
        >>> pp.sweep("outbreakfate", "{1,2} 1 1 50 200")
        Traceback (most recent call last):
        population_processes.RunRefused: the plan, line 1, item 6: missing: the program reads 6 answers, this line gives 5 (item 6 is seed)
    """
    keep = folder is not None
    target = Path(folder) if keep else Path(tempfile.mkdtemp(prefix=f"{program}-sweep-")) / "sweep"
    try:
        with tempfile.TemporaryDirectory(prefix="pp-plan-") as scratch:
            if isinstance(plan, os.PathLike):
                plan_file, shown = Path(plan), str(plan)
            else:
                plan_file, shown = Path(scratch) / "plan.txt", "the plan"
                plan_file.write_text(_plan_text(plan), encoding="utf-8")
            command = [str(bin_dir() / "runsweep"), program, str(plan_file), str(target)]
            if jobs is not None:
                command += ["--jobs", str(int(jobs))]
            if retry_failed:
                command.append("--retry-failed")
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True)
            _, stderr = _communicate(process)
        stderr = stderr.replace(str(plan_file), shown)
        runs = target / "runs.tsv"
        # Exit 1 with runs.tsv written means some run failed: its status column says which.
        if process.returncode != 0 and not (process.returncode == 1 and runs.is_file()):
            _raise_for("runsweep", {"answers": []}, process.returncode, stderr)
        return read_runs(runs)
    finally:
        if not keep:
            _remove(target.parent)
