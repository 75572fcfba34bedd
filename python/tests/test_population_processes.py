"""The Python package against the programs themselves: every bundled example's arrays
against the files parsed on their own, the files against a console run of the same
answers, and each fault as the exception it must raise."""

import os
import signal
import subprocess
import sys
import textwrap
import threading
import time
from pathlib import Path

import numpy as np
import pytest

import population_processes as pp
from population_processes._run import read_runs

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
BIN = pp.bin_dir()


def example_items(program):
    return (EXAMPLES / f"{program}.txt").read_text().split()


def answers_in_order(program, items):
    """The example's items grouped as the dialogue's answers (a law as a tuple)."""
    grouped, at = [], 0
    for answer in pp.describe(program)["answers"]:
        if answer["kind"] == "law":
            grouped.append(tuple(items[at:at + len(answer["items"])]))
            at += len(answer["items"])
        else:
            grouped.append(items[at])
            at += 1
    assert at == len(items), program
    return grouped


def console_run(program, items, folder):
    """The program run as a console program on its answers, in `folder`."""
    folder.mkdir()
    subprocess.run([str(BIN / program)], input=" ".join(items) + "\n", cwd=folder, capture_output=True,
                   text=True, check=True)
    return folder


def parsed_by_hand(path):
    """A file's numbers, line by line, each read with float()."""
    return [[float(v) for v in line.split()] for line in path.read_text().splitlines()]


def columns_of(array):
    """The columns of a file's array, whatever its shape: a structured array's fields,
    an (n, k) array's columns, or an (n,) array itself."""
    if array.dtype.names:
        return [array[name] for name in array.dtype.names]
    return [array] if array.ndim == 1 else [array[:, i] for i in range(array.shape[1])]


def test_the_catalogue_lists_every_program_with_its_own_description():
    listed = pp.programs()
    assert {p["family"] for p in listed} == {"birthdeath", "markov", "lifespan"}
    assert sorted(p["name"] for p in listed) == sorted(f.stem for f in EXAMPLES.glob("*.txt"))
    for entry in listed:
        described = pp.describe(entry["name"])
        assert (described["name"], described["family"], described["summary"]) == \
            (entry["name"], entry["family"], entry["summary"])
    assert [a["key"] for a in pp.describe("markovmean")["answers"]] == ["rate", "law", "T", "N0", "S", "seed"]


@pytest.mark.parametrize("program", sorted(f.stem for f in EXAMPLES.glob("*.txt")))
def test_every_example_gives_the_console_programs_bytes_and_its_numbers(program, tmp_path):
    items = example_items(program)
    run = pp.run(program, *answers_in_order(program, items))
    reference = console_run(program, items, tmp_path / "console")
    described = [f["name"] for f in pp.describe(program)["files"]]
    for name in described:
        assert (run.folder / name).read_bytes() == (reference / name).read_bytes(), name
    assert run.report == (reference / "datax.dat").read_text()
    assert [f["name"] for f in run.record["files"]] == [name for name in described if name != "run.json"]
    files = {f["name"]: f for f in pp.describe(program)["files"]}
    for name, array in run.files.items():
        rows = parsed_by_hand(reference / name)
        kinds = files[name]["column_kinds"]
        # A file of one kind is a plain array, one of mixed kinds a structured array
        # whose fields are its columns, by name.
        if len(set(kinds)) > 1:
            assert array.shape == (len(rows),) and list(array.dtype.names) == files[name]["columns"], name
        else:
            assert array.shape == ((len(rows),) if len(kinds) == 1 else (len(rows), len(kinds))), name
        for i, (column, kind) in enumerate(zip(columns_of(array), kinds)):
            assert column.dtype == (np.int64 if kind == "integer" else np.float64), (name, i)
            assert np.array_equal(column, np.array([row[i] for row in rows]), equal_nan=True), (name, i)
    # The answers come back from the run's record, as the program read them.
    for answer, given in zip(run.record["answers"], answers_in_order(program, items)):
        assert answer["item"] == (list(given) if isinstance(given, tuple) else given)


def test_answers_by_key_and_in_order_give_the_same_files():
    by_key = pp.run("gainlosspath", birth_rate=0.0004, death_rate=0.0001, T=2000, N0=10, seed=3)
    in_order = pp.run("gainlosspath", [0.0004, 0.0001, 2000, 10, 3])
    for name in ("datax.dat", "samplex.dat"):
        assert (by_key.folder / name).read_bytes() == (in_order.folder / name).read_bytes()
    # The exact answers, which the report's fixed format rounds to 0.000.
    assert by_key.answers["birth_rate"] == 0.0004 and by_key.answers["death_rate"] == 0.0001
    assert "Birth rate =0.000" in by_key.report
    path = by_key.files["samplex.dat"]
    assert path.dtype.names == ("time", "size") and path["size"].dtype == np.int64
    # Answers of their own kinds: a rate a float though given as an int, a size an int.
    in_ints = pp.run("yulepath", birth_rate=1, T=1, N0=1, seed=617411863)
    assert in_ints.answers == {"birth_rate": 1.0, "T": 1.0, "N0": 1, "seed": 617411863}
    assert [type(v) for v in in_ints.answers.values()] == [float, float, int, int]


@pytest.mark.parametrize("answers, named", [
    ((), {"rate": 1, "law": (0.25, 0.5, 0.25), "T": 4, "N0": 5, "S": 10}),                 # no seed
    ((), {"rate": 1, "law": (0.25, 0.5, 0.25), "T": 4, "N0": 5, "S": 10, "seed": 1, "x": 2}),  # unknown
    ((), {"rate": 1, "law": (0.25, 0.5), "T": 4, "N0": 5, "S": 10, "seed": 1}),            # short law
    ((1, (0.25, 0.5, 0.25), 4, 5, 10), {}),                                                # too few
    ((), {"rate": True, "law": (0.25, 0.5, 0.25), "T": 4, "N0": 5, "S": 10, "seed": 1}),  # not a number
    ((), {"rate": 1, "law": (0.25, 0.5, 0.25), "T": "3#junk", "N0": 5, "S": 10, "seed": 1}),  # a comment
    ((), {"rate": 1, "law": {"p0": 0.25, "p2": 0.5, "p3": 0.25}, "T": 4, "N0": 5, "S": 10, "seed": 1}),  # a mapping
])
def test_answers_that_do_not_fit_are_a_type_error_before_anything_runs(answers, named, tmp_path):
    folder = tmp_path / "never"
    with pytest.raises(TypeError) as raised:
        pp.run("markovmean", *answers, folder=folder, **named)
    assert "markovmean" in str(raised.value)
    assert not folder.exists()


@pytest.mark.parametrize("program, named, keys, item, where", [
    ("markovmean", {"rate": 1, "law": (0.25, 0.5, 0.25), "T": 4, "N0": 5, "S": 0, "seed": 1}, ["S"], None, "S"),
    ("markovmean", {"rate": 1, "law": (0.25, 0.5, 0.25), "T": "soon", "N0": 5, "S": 3, "seed": 1}, ["T"], None, "T"),
    ("markovpath", {"rate": 1, "law": (0.25, "nan", 0.25), "T": 4, "N0": 5, "seed": 1}, ["law"], 1, "law[1]"),
    ("yulepath", {"birth_rate": 1, "T": 1, "N0": 0, "seed": 1}, ["T", "N0"], None, "T,N0"),
    ("markovmean", {"rate": 1, "law": (0.25, 0.5, 0.25), "T": "３", "N0": 5, "S": 3, "seed": 1}, ["T"], None, "T"),
])
def test_a_refused_answer_names_its_key_with_the_programs_own_line(program, named, keys, item, where, tmp_path):
    with pytest.raises(pp.AnswerRefused) as raised:
        pp.run(program, folder=tmp_path, **named)
    assert (raised.value.keys, raised.value.key, raised.value.item) == (keys, keys[0], item)
    assert raised.value.status == 2
    assert raised.value.stderr == f"{program}: {where}: {raised.value.message}\n"
    assert list(tmp_path.iterdir()) == []


def test_a_run_past_the_largest_size_is_refused_and_a_file_that_cannot_be_written_fails(tmp_path):
    with pytest.raises(pp.RunRefused) as refused:
        pp.run("yulepath", birth_rate=1, T=1, N0=2147483600, seed=1)
    assert refused.value.message.startswith("the population size passed 2147483647")
    (tmp_path / "samplex.dat").mkdir()
    with pytest.raises(pp.RunFailed) as failed:
        pp.run("yulepath", birth_rate=1, T=1, N0=1, seed=1, folder=tmp_path)
    assert "samplex.dat" in failed.value.message and failed.value.status == 1
    assert sorted(p.name for p in tmp_path.iterdir()) == ["samplex.dat"]


def test_no_programs_where_the_setting_points_says_where_it_looked(tmp_path, monkeypatch):
    monkeypatch.setenv("POPULATION_PROCESSES_BIN", str(tmp_path))
    with pytest.raises(pp.ProgramNotFound) as raised:
        pp.run("yulepath", 1, 1, 1, 1)
    assert str(tmp_path) in str(raised.value)


LONG_RUN = {"rate": 1, "law": (0.25, 0.25, 0.25), "T": 30, "N0": 5, "S": 100000, "seed": 1}


def test_a_run_stopped_by_a_signal_leaves_its_folder_as_it_was(tmp_path):
    pp.run("markovmean", rate=1, law=(0.25, 0.5, 0.25), T=1, N0=5, S=3, seed=1, folder=tmp_path)
    before = {p.name: p.read_bytes() for p in tmp_path.iterdir()}

    def stop_the_child():
        for _ in range(200):
            for entry in Path("/proc").iterdir():
                try:
                    if entry.name.isdigit() and (entry / "comm").read_text().strip() == "markovmean" and \
                            (entry / "stat").read_text().split()[3] == str(os.getpid()):
                        time.sleep(0.2)
                        os.kill(int(entry.name), signal.SIGTERM)
                        return
                except OSError:
                    pass
            time.sleep(0.02)

    stopper = threading.Thread(target=stop_the_child)
    stopper.start()
    with pytest.raises(pp.RunStopped) as raised:
        pp.run("markovmean", folder=tmp_path, **LONG_RUN)
    stopper.join()
    assert raised.value.signal == signal.SIGTERM
    assert {p.name: p.read_bytes() for p in tmp_path.iterdir()} == before


def test_ctrl_c_stops_the_child_and_raises_keyboard_interrupt(tmp_path):
    script = textwrap.dedent(f"""
        import population_processes as pp, sys
        try:
            pp.run("markovmean", folder={str(tmp_path)!r}, **{LONG_RUN!r})
        except KeyboardInterrupt:
            print("interrupted")
            sys.exit(0)
        print("ran to its end")
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
    time.sleep(1.0)
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=60)
    assert out.strip() == "interrupted"
    assert list(tmp_path.iterdir()) == []


def test_a_temporary_folder_goes_with_its_run_and_a_named_one_stays(tmp_path):
    run = pp.run("yulepath", 1, 1, 1, 1)
    folder = run.folder
    assert folder.is_dir()
    del run
    assert not folder.exists()
    kept = pp.run("yulepath", 1, 1, 1, 1, folder=tmp_path / "kept")
    assert (tmp_path / "kept" / "samplex.dat").is_file() and kept.folder == tmp_path / "kept"


def test_series_are_what_plotrun_draws():
    run = pp.run("markovmean", rate=1, law=(0.25, 0.5, 0.25), T=2, N0=5, S=400, seed=7)
    picture = run.series("averagex.dat")
    roles = {s.role for s in picture.series}
    assert roles == {"sample", "theory", "band"}
    theory = picture.of("theory")[0]
    # E n(t) = N0 e^((m - 1) t) with m = 2 (0.5) + 3 (0.25) = 1.75: the theory drawn.
    assert np.allclose(theory.data[:, 1], 5 * np.exp(0.75 * theory.data[:, 0]), rtol=1e-3)
    samples = picture.of("sample")[0]
    assert len(samples.data) > 100
    assert np.isin(samples.data[:, 1], run.files["averagex.dat"][:, 1]).all()
    band = picture.of("band")[0]
    assert (band["low"] <= band["high"]).all()
    # The looks, ranges and labels of plotrun's own drawing come with the points.
    assert (samples.look, theory.look, band.look) == ("line", "dashed", "area")
    assert picture.x_range == (0.0, 2.0) and picture.y_range[1] >= samples["y"].max()
    assert picture.xlabel == "time t" and "N_0 = 5" in picture.subtitle


def test_a_path_is_marked_at_its_time_T():
    run = pp.run("yulepath", birth_rate=1, T=3, N0=5, seed=617411863)
    picture = run.series("samplex.dat")
    assert [m.x for m in picture.marks] == [3.0]
    assert picture.marks[0].label
    assert {s.role for s in picture.series} == {"sample", "theory"}
    assert picture.of("sample")[0].look in ("line", "steps")


def test_a_sweep_is_its_runs_table(tmp_path):
    plan = "# b d n0 N S seed\n{1,2} 1 1 50 200 {spread 2}\n"
    table = pp.sweep("outbreakfate", plan=plan, jobs=2, folder=tmp_path / "kept")
    assert table.shape == (4,)
    share = pp.series(tmp_path / "kept")["extinct_share"]
    assert {s.role for s in share.series} == {"sample", "theory", "band"}
    assert sorted(share.of("sample")[0]["y"]) == sorted(table["extinct_share"])
    assert list(table["run"]) == [1, 2, 3, 4]
    assert list(table["status"]) == [0, 0, 0, 0]
    (tmp_path / "plan.txt").write_text(plan)
    subprocess.run([str(BIN / "runsweep"), "outbreakfate", str(tmp_path / "plan.txt"), str(tmp_path / "out")],
                   check=True, capture_output=True)
    lines = (tmp_path / "out" / "runs.tsv").read_text().splitlines()
    header = lines[0].split("\t")
    assert list(table.dtype.names) == header
    assert header[:8] == ["run", "birth_rate", "death_rate", "N0", "N", "S", "seed", "status"]
    for row, line in zip(table, lines[1:]):
        for name, cell in zip(header, line.split("\t")):
            value = row[name]
            assert (np.isnan(value) if cell == "" else float(cell) == float(value)), (name, cell, value)


def test_a_sweep_written_before_the_keys_reads_with_them(tmp_path):
    """runs.tsv once named its answers from their names (p0 for a law's item); such a
    sweep's table comes back with the keys' names."""
    (tmp_path / "program.txt").write_text("markovlimit\n")
    (tmp_path / "runs.tsv").write_text(
        "run\trate_of_an_exponential_life_time\tp0\tp2\tp3\ttime_to_be_observed\tinitial_population_size\t"
        "samples\trandom_number_seed\tstatus\tsurvivors\tsurvivor_share\tsurvivor_mean_size\n"
        "1\t1\t0.5\t0.25\t0\t0.5\t2\t100\t7\t0\t90\t0.9\t2.1\n")
    table = read_runs(tmp_path / "runs.tsv")
    assert list(table.dtype.names) == ["run", "rate", "law0", "law2", "law3", "T", "N0", "S", "seed", "status",
                                       "survivors", "survivor_share", "survivor_mean_size"]
    assert table["law2"][0] == 0.25 and table["seed"][0] == 7
    # Where an answer's name gave its key already (birth_rate), the others are renamed all the same.
    (tmp_path / "program.txt").write_text("outbreakfate\n")
    (tmp_path / "runs.tsv").write_text(
        "run\tbirth_rate\tdeath_rate\tinitial_size_of_the_process\ttotal_population_size\tsamples\t"
        "random_number_seed\tstatus\textinct\textinct_share\textinct_mean_time\tepidemic\tepidemic_share\t"
        "epidemic_mean_time\n1\t2\t1\t1\t50\t200\t9\t0\t100\t0.5\t1.5\t100\t0.5\t3\n")
    table = read_runs(tmp_path / "runs.tsv")
    assert list(table.dtype.names)[:8] == ["run", "birth_rate", "death_rate", "N0", "N", "S", "seed", "status"]


@pytest.mark.parametrize("runs, survivors", [
    # Every run complete: the count int64, the share float64 though written "1" in every run.
    (["1\t1\t0.5\t0.25\t0\t0.5\t2\t100\t7\t0\t100\t1\t2"], np.int64),
    # A failed run defines no headline: its count is NaN in a float64 column.
    (["1\t1\t0.5\t0.25\t0\t0.5\t2\t100\t7\t0\t100\t1\t2", "2\t1\t0.5\t0.25\t0\t0.5\t2\t100\t8\t1\t\t\t"],
     np.float64),
])
def test_a_sweeps_headlines_take_their_kinds_from_the_description(tmp_path, runs, survivors):
    (tmp_path / "program.txt").write_text("markovlimit\n")
    (tmp_path / "runs.tsv").write_text(
        "run\trate\tlaw0\tlaw2\tlaw3\tT\tN0\tS\tseed\tstatus\tsurvivors\tsurvivor_share\tsurvivor_mean_size\n" +
        "".join(line + "\n" for line in runs))
    table = read_runs(tmp_path / "runs.tsv")
    kinds = {column["name"]: column["kind"] for column in pp.describe("markovlimit")["headline_columns"]}
    assert kinds == {"survivors": "integer", "survivor_share": "real", "survivor_mean_size": "real"}
    assert table.dtype["survivors"] == survivors and table["survivors"][0] == 100
    assert table.dtype["survivor_share"] == np.float64 and table.dtype["survivor_mean_size"] == np.float64
    assert table.dtype["seed"] == np.int64 and table.dtype["status"] == np.int64
    assert len(runs) == 1 or np.isnan(table["survivors"][1])


def test_a_relative_programs_folder_is_taken_from_the_callers_folder(tmp_path, monkeypatch):
    monkeypatch.chdir(BIN.parent)
    monkeypatch.setenv("POPULATION_PROCESSES_BIN", BIN.name)
    run = pp.run("yulepath", 1, 1, 1, 1, folder=tmp_path / "run")
    assert pp.bin_dir().is_absolute() and (tmp_path / "run" / "samplex.dat").is_file()
    monkeypatch.chdir(tmp_path)
    with pytest.raises(pp.ProgramNotFound):
        pp.run("yulepath", 1, 1, 1, 1)
    del run


def test_a_sweeps_integer_columns_are_int64_and_its_faults_name_the_users_plan(tmp_path):
    table = pp.sweep("outbreakfate", plan="{1,2} 1 1 50 200 {spread 2}\n")
    kinds = {name: table.dtype[name] for name in ("run", "N0", "S", "seed", "status", "extinct", "birth_rate",
                                                  "extinct_share")}
    assert [k == np.int64 for k in kinds.values()] == [True] * 6 + [False] * 2, kinds
    with pytest.raises(pp.RunRefused) as raised:
        pp.sweep("outbreakfate", plan="{1,2} 1 1 50 200\n")
    assert raised.value.message.startswith("the plan, line 1, item 6: missing") and "pp-plan" not in raised.value.stderr
    plan = tmp_path / "my-plan.txt"
    plan.write_text("# b d n0 N S seed\n1 1 1 50 {spread x}\n")
    with pytest.raises(pp.RunRefused) as raised:
        pp.sweep("outbreakfate", plan=plan)
    assert raised.value.message.startswith(f"{plan}, line 2")


def test_pictures_and_series_show_themselves_in_a_line_and_pandas_is_named_where_missing(monkeypatch):
    run = pp.run("markovmean", rate=1, law=(0.25, 0.5, 0.25), T=1, N0=5, S=20, seed=7)
    picture = run.series("averagex.dat")
    assert repr(picture).startswith("<Picture averagex.dat 'markovmean: ") and "\n" not in repr(picture)
    assert repr(picture.of("band")[0]).endswith(": 301 points of x, low, high>")
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError, match=r"apt-get install python3-pandas"):
        run.as_pandas()


def test_a_law_that_is_no_probability_law_runs_with_its_note():
    with pytest.warns(RuntimeWarning, match="not a probability law") as told:
        run = pp.run("markovmean", rate=1, law=(0.7, 0.5, 0.25), T=1, N0=5, S=20, seed=7)
    assert run.notes == [str(w.message) for w in told] and len(run.notes) == 1
    assert run.stderr == run.notes[0] + "\n" and run.notes[0].startswith("markovmean: the remainder p(4) = -0.45")
    picture = run.series("averagex.dat")
    assert [s.role for s in picture.series] == ["sample"]
    assert any("is not a probability law" in note for note in picture.notes)


def test_without_numpy_the_import_says_what_to_install():
    script = "import sys; sys.modules['numpy'] = None; import population_processes"
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode != 0 and "apt-get install python3-numpy" in done.stderr.splitlines()[-1]


def test_help_on_every_public_call_shows_an_example():
    calls = [getattr(pp, name) for name in pp.__all__] + [pp.Run.series, pp.Run.as_pandas, pp.Picture.of]
    assert [c.__name__ for c in calls if "Example::" not in (c.__doc__ or "")] == []
