#!/usr/bin/env python3
"""Checks of the fuzzer's own verdicts: which streams the programs must refuse, and how
a run is judged, against small stand-in programs whose ending is known."""

import os
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fuzz  # noqa: E402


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
    ]

    def test_cases(self):
        for program, answers, refused in self.CASES:
            with self.subTest(program=program, answers=answers):
                self.assertEqual(fuzz.must_refuse(program, answers.split()) is not None, refused,
                                 fuzz.must_refuse(program, answers.split()))

    def test_random_valid_streams_may_run(self):
        # The fuzzer's valid streams are meant to run: if one of them were refused, its
        # limit stops would be reported as faults.
        for index in range(300):
            program = fuzz.PROGRAMS[index % len(fuzz.PROGRAMS)]
            items = fuzz.valid_stream(fuzz.random.Random(index), program)
            self.assertIsNone(fuzz.must_refuse(program, items), (program, items))


class Verdicts(unittest.TestCase):
    WALL = 1.5

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="fuzz-test-")

    def tearDown(self):
        fuzz.shutil.rmtree(self.folder, ignore_errors=True)

    def verdict(self, script, answers="1 1 1 1", program="yulepath"):
        """The kind of fault the fuzzer finds in a stand-in `program` that runs `script`."""
        path = os.path.join(self.folder, program)
        with open(path, "w") as f:
            f.write("#!/bin/sh\ncat > /dev/null\n" + script + "\n")
        os.chmod(path, stat.S_IRWXU)
        run = fuzz.run_dialogue(path, program, answers + "\n", 1, self.WALL, 1 << 20, self.folder)
        return fuzz.judge(program, answers.split(), run, self.WALL)[0]

    def test_endings(self):
        both = "echo 1 > datax.dat; echo 1 > samplex.dat; "
        cases = [
            (both + "exit 0", None),
            ("exit 2", None),
            ("kill -SEGV $$", "crash"),
            ("kill -ABRT $$", "crash"),
            ("exit 3", "exit status"),
            ("exec sleep 30", "hang"),
            ("while :; do :; done", "limit"),
            ("kill -XFSZ $$", "limit"),
            ("echo inf > datax.dat; echo 1 > samplex.dat", None),
            ("echo nan > datax.dat; echo 1 > samplex.dat", "nan or inf"),
            ("echo 1 > datax.dat; echo '0.1 -inf' > samplex.dat", "nan or inf"),
            ("echo 1 > datax.dat; echo 'NaN' > samplex.dat", "nan or inf"),
            ("echo 1 > datax.dat; exit 1", "files left"),
            ("echo 1 > .datax.tmp; exit 2", "files left"),
            (both + "echo 1 > .samplex.tmp", "wrong files"),
            ("echo 1 > datax.dat", "wrong files"),
            (both + "echo 'x.cpp:3: runtime error: signed overflow' >&2", "sanitizer"),
        ]
        for script, kind in cases:
            with self.subTest(script=script):
                self.assertEqual(self.verdict(script), kind)

    def test_streams_it_must_refuse(self):
        both = "echo 1 > datax.dat; echo 1 > samplex.dat; "
        named = "echo 'cannot read the seed: found \"1e5\"' >&2; exit 2"
        for script, kind in [(named, None), (both + "exit 0", "not refused"), ("exit 1", "not refused"),
                             ("while :; do :; done", "not refused"),
                             ("echo 'cannot read the seed: found \"e5\"' >&2; exit 2", "refusal message"),
                             ("exit 2", "refusal message")]:
            with self.subTest(script=script):
                self.assertEqual(self.verdict(script, answers="1 1 1 1e5"), kind)

    def test_refusals_of_values_name_no_item(self):
        # An answer that reads well but cannot be used is refused after the dialogue, by
        # a message of the program's own wording.
        self.assertIsNone(self.verdict("exit 2", answers="1 nan 1 1"))
        self.assertIsNone(self.verdict("exit 2", answers="1 nan 12abc 1"))

    def test_scratch_folders_are_removed(self):
        self.verdict("echo 1 > datax.dat; mkdir sub; echo 1 > sub/x; exit 1")
        self.assertEqual(os.listdir(self.folder), ["yulepath"])


if __name__ == "__main__":
    unittest.main()
