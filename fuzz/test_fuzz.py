#!/usr/bin/env python3
"""Checks of the fuzzer's own verdicts: which streams the programs must refuse, and how
a run is judged, against small stand-in programs whose ending is known. The dialogues
come from the programs' --describe, so the suite must be built: the programs are taken
from FUZZ_BIN, or build/bin beside this folder."""

import os
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fuzz  # noqa: E402

BIN = os.environ.get("FUZZ_BIN", str(fuzz.TOP / "build" / "bin"))


def setUpModule():
    if not fuzz.load_descriptions(BIN):
        raise unittest.SkipTest(f"no program of the suite in {BIN}: build it first")


class MustRefuse(unittest.TestCase):
    # (program, answers, refused): the answers one line as a user would type them.
    CASES = [
        ("yulepath", "1 1 1 1", False),
        ("yulepath", "1 1 1 1 12abc 7", False),                # items after the seed are never read
        ("yulepath", "1 1 1", True),                            # too few answers
        ("yulepath", "1 1 1 1e5", True),                        # a seed in exponent form
        ("logisticpath", "10.5 1 1 1 1", True),                 # a fraction for the capacity
        ("yulepath", "1 1 12abc 1", True),
        ("yulepath", "1 1 0x10 1", True),                       # hex is a real form only
        ("yulepath", "1 1 +007 -0", False),
        ("yulepath", "1 1 1 -2147483648", False),
        ("yulepath", "1 1 2147483648 1", True),                 # beyond 32 bits
        ("gainlosspath", "1,5 1 1 1 1", True),
        ("gainlosspath", "0x10 0x1p-3 .5e1 1 1", False),       # forms strtod takes whole
        ("yulepath", "1. 1e0 1 1", False),
        ("yulepath", "1 INFINITY 1 1", True),
        ("gainlosspath", "1e 1 1 1 1", True),
        ("gainlosspath", "1 nan(7) 1 1 1", True),
        ("yulepath", "1 inf 1 1", True),                        # only the size limit would end it
        ("yulepath", "1 1e309 1 1", True),                      # strtod's overflow is infinite
        ("yulepath", "1 -inf 1 1", False),
        ("gainlosspath", "1 1 inf 1 1", False),                 # extinction ends it
        ("markovpath", "1 inf 0.5 0.25 1 1 1", True),
        ("markovpath", "1 1.5 -0.5 0 1 1 1", False),            # finite probabilities outside [0, 1]
        ("markovpath", "1 0 1e308 1e308 1 1 1", True),          # the mean overflows
        ("markovpath", "1 1e200 0 0 1 1 1", False),             # a finite mean, its variance unused
        ("markovlimit", "1 1e200 0 0 1 1 1 1", True),           # the variance overflows
        ("twolawmean", "10 1 0.25 0.5 0.25 -inf 0.5 0.25 1 1 1 1", True),
        ("markovmean", "1 0.25 0.5 0.25 0 1 1 1", True),        # grid times all 0
        ("markovmean", "1 0.25 0.5 0.25 -0 1 1 1", True),
        ("markovpath", "1 0.25 0.5 0.25 0 1 1", False),
        ("markovpath", "1 0.25 0.5 0.25 1e39 1 1", False),      # finite in double precision
        ("lifespanpath", "1 0.2 0.2 0.2 0.2 1e39 1 1", True),   # infinite in single precision
        ("broodpath", "1 0.2 0.2 0.2 0.2 -1e39 1 1", True),
        ("lifespanpath", "3.5e38 0.2 0.2 0.2 0.2 1 1 1", True),
        ("lifespanmean", "1 0.2 0.2 0.2 0.2 1 1 10 1", False),
        ("yulepath", "1 # rate\n1#time\n1 1", False),           # comments are no items
        ("yulepath", "1 1 1 # 1", True),
        ("yulepath", "#1 1 1 1", True),
    ]
    # The same items given as an --answers file or by name.
    WAYS = [
        ("yulepath", "1 1 1 1 12abc 7", "file", True),        # left over after the seed
        ("yulepath", "1 1 1 1 # more\n", "file", False),
        ("yulepath", "1 1 1", "named", True),                   # --seed missing
        ("markovpath", "1 1,5 0.5 0.25 1 1 1", "named", True),  # --law of four entries
        ("markovpath", "1 0.25 0.5 0.25 1 1 1", "named", False),
    ]

    def test_cases(self):
        for program, answers, refused in self.CASES:
            items = fuzz.stream_items(answers)
            with self.subTest(program=program, answers=answers):
                self.assertEqual(fuzz.must_refuse(program, items) is not None, refused,
                                 fuzz.must_refuse(program, items))

    def test_ways_in(self):
        for program, answers, way, refused in self.WAYS:
            items = fuzz.stream_items(answers)
            with self.subTest(program=program, answers=answers, way=way):
                self.assertEqual(fuzz.must_refuse(program, items, way) is not None, refused,
                                 fuzz.must_refuse(program, items, way))

    def test_commented_streams_keep_their_items(self):
        for index in range(200):
            rng = fuzz.random.Random(index)
            program = fuzz.PROGRAMS[index % len(fuzz.PROGRAMS)]
            items = fuzz.valid_stream(rng, program)
            self.assertEqual(fuzz.stream_items(fuzz.stream_text(rng, items, commented=True)), items)

    def test_random_valid_streams_may_run(self):
        # The fuzzer's valid streams are meant to run: if one of them were refused, its
        # limit stops would be reported as faults.
        for index in range(300):
            program = fuzz.PROGRAMS[index % len(fuzz.PROGRAMS)]
            items = fuzz.valid_stream(fuzz.random.Random(index), program)
            self.assertIsNone(fuzz.must_refuse(program, items), (program, items))


class RefusalPlaces(unittest.TestCase):
    def test_places_name_the_programs_answers_in_their_order(self):
        cases = [
            ("markovmean: law[1]: p(2) nan is outside its range", "law[1]"),
            ("markovmean: law: The offspring probabilities p(0) to p(4) have the mean inf", "law"),
            ("markovmean: S: Samples 0 is outside its range", "S"),
            ("markovmean: -: the time of a jump passed 1.79769e+308", "-"),
            ("twolawmean: p[2],q[0]: two items together", "p[2],q[0]"),
            ("markovmean: law[3]: p(4) is no item", None),
            ("markovmean: rate[0]: a rate has no items", None),
            ("markovmean: S,rate: out of order", None),
            ("markovmean: K: no such answer", None),
            ("markovmean: cannot read Samples: expected an integer", None),
            ("yulepath: T: another program's line", None),
        ]
        for line, where in cases:
            with self.subTest(line=line):
                program = "twolawmean" if line.startswith("twolawmean") else "markovmean"
                self.assertEqual(fuzz.refusal_place(program, line), where)
        # The item of each place in markovmean's stream: rate, p(0) p(2) p(3), T, N0, S, seed.
        self.assertEqual([fuzz.place_of_item("markovmean", i) for i in range(8)],
                         ["rate", "law[0]", "law[1]", "law[2]", "T", "N0", "S", "seed"])


def record_script(items, report_bytes=2):
    """Shell text that writes yulepath's run record for `items`, its report of
    `report_bytes` and its path of two bytes, as a stand-in run must."""
    answers = ", ".join(f'{{"item": "{item}"}}' for item in items)
    return ("""printf '{"program": "yulepath", "answers": [%s], "files": [{"name": "datax.dat", "bytes": %d}, """
            """{"name": "samplex.dat", "bytes": 2}]}' > run.json; """ % (answers, report_bytes))


RECORD = record_script(["1", "1", "1", "1"])


class Verdicts(unittest.TestCase):
    WALL = 1.5

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="fuzz-test-")

    def tearDown(self):
        fuzz.shutil.rmtree(self.folder, ignore_errors=True)

    def verdict(self, script, answers="1 1 1 1", program="yulepath", way="stdin"):
        """The kind of fault the fuzzer finds in a stand-in `program` that runs `script`."""
        path = os.path.join(self.folder, program)
        with open(path, "w") as f:
            f.write("#!/bin/sh\ncat > /dev/null\n" + script + "\n")
        os.chmod(path, stat.S_IRWXU)
        items = fuzz.stream_items(answers)
        run = fuzz.run_dialogue(path, program, answers + "\n", 1, self.WALL, 1 << 20, self.folder, way, items)
        return fuzz.judge(program, items, run, self.WALL, way=way)[0]

    def test_endings(self):
        both = "echo 1 > datax.dat; echo 1 > samplex.dat; " + RECORD
        cases = [
            (both + "exit 0", None),
            (both + "echo 'yulepath: 3 samples were abandoned' >&2", None),
            (both + "echo '3 samples were abandoned' >&2", "message prefix"),
            ("echo 1 > datax.dat; echo 1 > samplex.dat; echo '{}' > run.json", "wrong record"),
            ("echo 1 > datax.dat; echo 12 > samplex.dat; " + RECORD, "wrong record"),
            ("echo 1 > datax.dat; echo 1 > samplex.dat; " + record_script(["1", "1", "1", "2"]), "wrong record"),
            ("echo 'yulepath: T: Time to be simulated 1 is outside its range' >&2; exit 2", None),
            ("echo 'yulepath: T,N0: Initial size of the process 0 gives a birth rate of 0' >&2; exit 2", None),
            ("echo 'yulepath: -: the population size passed 2147483647' >&2; exit 2", None),
            ("exit 2", "refusal place"),
            ("echo 'yulepath: Time to be simulated 1 is outside its range' >&2; exit 2", "refusal place"),
            ("echo 'yulepath: S: Samples 0 is outside its range' >&2; exit 2", "refusal place"),
            ("echo 'yulepath: N0,T: Initial size of the process 0 gives a birth rate of 0' >&2; exit 2",
             "refusal place"),
            ("echo 'yulepath: T[1]: Time to be simulated 1 is outside its range' >&2; exit 2", "refusal place"),
            ("echo 'yulepath: T: ' >&2; exit 2", "refusal place"),
            ("kill -SEGV $$", "crash"),
            ("kill -ABRT $$", "crash"),
            ("exit 3", "exit status"),
            ("exec sleep 30", "hang"),
            ("while :; do :; done", "limit"),
            ("kill -XFSZ $$", "limit"),
            ("echo inf > datax.dat; echo 1 > samplex.dat; " + record_script(["1"] * 4, 4), None),
            ("echo nan > datax.dat; echo 1 > samplex.dat; " + RECORD, "nan or inf"),
            ("echo 1 > datax.dat; echo '0.1 -inf' > samplex.dat; " + RECORD, "nan or inf"),
            ("echo 1 > datax.dat; echo 'NaN' > samplex.dat; " + RECORD, "nan or inf"),
            ("echo 1 > datax.dat; exit 1", "files left"),
            ("echo 1 > .datax.tmp; echo 'yulepath: -: the population size passed 2147483647' >&2; exit 2",
             "files left"),
            (both + "echo 1 > .samplex.tmp", "wrong files"),
            ("echo 1 > datax.dat; " + RECORD, "wrong files"),
            (both + "echo 'x.cpp:3: runtime error: signed overflow' >&2", "sanitizer"),
        ]
        for script, kind in cases:
            with self.subTest(script=script):
                self.assertEqual(self.verdict(script), kind)

    def test_streams_it_must_refuse(self):
        both = "echo 1 > datax.dat; echo 1 > samplex.dat; " + RECORD
        named = "echo 'yulepath: seed: cannot read the seed: found \"1e5\"' >&2; exit 2"
        for script, kind in [(named, None), (both + "exit 0", "not refused"), ("exit 1", "not refused"),
                             ("while :; do :; done", "not refused"),
                             ("echo 'yulepath: seed: cannot read the seed: found \"e5\"' >&2; exit 2",
                              "refusal message"),
                             ("echo 'yulepath: N0: cannot read the seed: found \"1e5\"' >&2; exit 2", "refusal place"),
                             ("echo 'yulepath: -: cannot read the seed: found \"1e5\"' >&2; exit 2", "refusal place"),
                             ("echo 'cannot read the seed: found \"1e5\"' >&2; exit 2", "message prefix"),
                             ("exit 2", "refusal place")]:
            with self.subTest(script=script):
                self.assertEqual(self.verdict(script, answers="1 1 1 1e5"), kind)

    def test_ways_in_reach_the_program(self):
        # The stand-in sees the file or the keys: it runs only when they came.
        both = "echo 1 > datax.dat; echo 1 > samplex.dat; " + RECORD
        self.assertIsNone(self.verdict('[ "$1" = --answers ] && [ -f "$2" ] || exit 3; ' + both, way="file"))
        self.assertIsNone(self.verdict('[ "$*" = "--birth_rate 1 --T 1 --N0 1 --seed 1" ] || exit 3; ' + both,
                                       way="named"))
        self.assertEqual(self.verdict("exit 0", answers="1 1 1 1 7", way="file"), "not refused")

    def test_refusals_of_values_name_no_item(self):
        # An answer that reads well but cannot be used is refused after the dialogue, by
        # a message of the program's own wording.
        refused = "echo 'yulepath: T: Time to be simulated nan is outside its range' >&2; exit 2"
        self.assertIsNone(self.verdict(refused, answers="1 nan 1 1"))
        self.assertIsNone(self.verdict(refused, answers="1 nan 12abc 1"))

    def test_scratch_folders_are_removed(self):
        self.verdict("echo 1 > datax.dat; mkdir sub; echo 1 > sub/x; exit 1")
        self.assertEqual(os.listdir(self.folder), ["yulepath"])


if __name__ == "__main__":
    unittest.main()
