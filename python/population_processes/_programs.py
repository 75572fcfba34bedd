"""Where the suite's programs are, and what they say about themselves."""

import copy
import functools
import json
import os
from pathlib import Path

from ._faults import ProgramNotFound

# Beside every folder of the suite's programs (bin/) lies the catalogue of their
# descriptions, in an installation as in a build folder.
CATALOGUE = Path("share") / "population_processes" / "catalogue.json"


def _is_suite_bin(folder):
    return folder.is_dir() and (folder.parent / CATALOGUE).is_file()


@functools.lru_cache(maxsize=None)
def _find_bin(setting, path, here):
    looked = []
    if setting:
        # A relative folder is taken from the caller's folder, never from a run's.
        folder = Path(here, setting)
        if _is_suite_bin(folder):
            return folder
        raise ProgramNotFound(f"POPULATION_PROCESSES_BIN is {setting}, which holds no programs of the suite "
                              f"(no {folder.parent / CATALOGUE})")
    # An installed package lies at PREFIX/lib/python3/dist-packages/population_processes.
    beside = Path(__file__).resolve().parents[4] / "bin"
    if _is_suite_bin(beside):
        return beside
    looked.append(str(beside))
    for entry in path.split(os.pathsep):
        if entry and _is_suite_bin(Path(here, entry)):
            return Path(here, entry)
    looked.append("PATH")
    raise ProgramNotFound("the suite's programs were not found: set POPULATION_PROCESSES_BIN to their folder "
                          f"(looked in POPULATION_PROCESSES_BIN, {', '.join(looked)})")


def bin_dir():
    """The folder of the suite's programs, as a whole path: POPULATION_PROCESSES_BIN (a
    relative one from the current folder), the bin/ beside the installed package, or the
    first folder on PATH that holds them.

    Example::

        >>> pp.bin_dir()
        PosixPath('/usr/bin')
    """
    return _find_bin(os.environ.get("POPULATION_PROCESSES_BIN", ""), os.environ.get("PATH", ""), os.getcwd())


def _catalogue(folder=None):
    with open((folder or bin_dir()).parent / CATALOGUE, encoding="utf-8") as catalogue:
        return json.load(catalogue)


def programs():
    """The suite's programs, in the catalogue's order: a list of dicts with their name,
    family and summary.

    Example::

        >>> pp.programs()[0]
        {'name': 'yulepath', 'family': 'birthdeath', 'summary': 'one sample path of the simple pure birth process'}
    """
    return [{"name": d["name"], "family": d["family"], "summary": d["summary"]} for d in _catalogue()]


@functools.lru_cache(maxsize=None)
def _describe(folder, program):
    """The program's entry of the catalogue: the same description its --describe writes,
    so the program need not be started to give it."""
    descriptions = {d["name"]: d for d in _catalogue(folder)}
    if program not in descriptions:
        raise ProgramNotFound(f"{program!r} is not one of the suite's programs ({', '.join(sorted(descriptions))})")
    return descriptions[program]


def describe(program):
    """The program's own description (``PROGRAM --describe``): its answers with key,
    prompt and kind, its files with their columns and the kinds of these, its exit
    statuses.

    Example::

        >>> [a["key"] for a in pp.describe("markovmean")["answers"]]
        ['rate', 'law', 'T', 'N0', 'S', 'seed']
        >>> pp.describe("yulepath")["files"][1]["column_kinds"]
        ['real', 'integer']
    """
    return copy.deepcopy(_describe(bin_dir(), program))
