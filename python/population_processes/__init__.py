"""The suite's programs and sweeps from Python, with their results as numpy arrays.

Every run is the suite's own program, run in a folder of its own: this package simulates
nothing and computes no theory. It gives the program its answers, reads the files the
program wrote (as listed in the run's run.json) and turns their numbers into arrays;
the theory and the bands of a picture come from ``plotrun --series``.

    import population_processes as pp
    run = pp.run("markovmean", rate=1, law=(0.25, 0.5, 0.25), T=4, N0=5, S=10000, seed=7)
    run.files["averagex.dat"]           # an (n, 2) array: time, mean size
    run.series("averagex.dat")          # what plotrun draws for it: samples, theory, band
"""

try:
    import numpy  # noqa: F401  (every call hands back numpy arrays)
except ImportError:
    import sys
    raise ImportError(f"population_processes needs numpy, which {sys.executable} lacks: use Debian's python3 with "
                      "python3-numpy (apt-get install python3-numpy), for a virtual environment "
                      "/usr/bin/python3 -m venv --system-site-packages ENV") from None

from ._programs import bin_dir, describe, programs
from ._faults import AnswerRefused, Error, ProgramNotFound, RunFailed, RunRefused, RunStopped
from ._run import Mark, Picture, Run, Series, run, series, sweep

__all__ = [
    "AnswerRefused", "Error", "Mark", "Picture", "ProgramNotFound", "Run", "RunFailed", "RunRefused", "RunStopped",
    "Series", "bin_dir", "describe", "programs", "run", "series", "sweep",
]
