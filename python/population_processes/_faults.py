"""The ways a run can fail, as exceptions that carry the program's own one-line message."""


class Error(Exception):
    """A run that did not complete: `message` is the program's own line (without its
    name), `status` its exit status, `stderr` all it wrote to standard error. Every
    fault below is one, so one ``except pp.Error`` catches them all.

    Example::

        >>> try:
        ...     pp.run("yulepath", birth_rate=1, T=1, N0=-1, seed=1)
        ... except pp.Error as fault:
        ...     print(fault.status, fault.message)
        2 Initial size of the process -1 is negative: it must be 0 or more
    """

    def __init__(self, message, program=None, status=None, stderr=""):
        super().__init__(message)
        self.message = message
        self.program = program
        self.status = status
        self.stderr = stderr


class ProgramNotFound(Error, FileNotFoundError):
    """No folder of the suite's programs was found; the message says where it looked.

    Example::

        >>> os.environ["POPULATION_PROCESSES_BIN"] = "/tmp"
        >>> pp.programs()
        Traceback (most recent call last):
        population_processes.ProgramNotFound: POPULATION_PROCESSES_BIN is /tmp, which holds no programs of the suite (no /share/population_processes/catalogue.json)
    """


class AnswerRefused(Error, ValueError):
    """The program refused an answer (exit status 2): `key` names it, `keys` every answer
    refused together (in the order asked, `key` the first), `item` the item of a law
    answer the refusal names (its index in the law's items) or None.

    Example::

        >>> try:
        ...     pp.run("markovpath", rate=1, law=(0.25, "nan", 0.25), T=4, N0=5, seed=1)
        ... except pp.AnswerRefused as refused:
        ...     print(refused.key, refused.item, refused.message)
        law 1 p(2) nan is outside its range: it must be a finite number
    """

    def __init__(self, message, keys, item=None, program=None, status=2, stderr=""):
        super().__init__(message, program, status, stderr)
        self.keys = list(keys)
        self.key = self.keys[0]
        self.item = item


class RunRefused(Error):
    """The program refused the run for another reason (exit status 2), for example a
    size that passed the largest a run can hold, or runsweep a plan.

    Example::

        >>> pp.run("yulepath", birth_rate=1, T=1, N0=2147483600, seed=1)
        Traceback (most recent call last):
        population_processes.RunRefused: the population size passed 2147483647, the largest size a run can hold
    """


class RunFailed(Error):
    """A file could not be written, or another run is writing in the folder (exit 1).

    Example::

        >>> os.makedirs("out/samplex.dat")
        >>> pp.run("yulepath", birth_rate=1, T=1, N0=1, seed=1, folder="out")
        Traceback (most recent call last):
        population_processes.RunFailed: cannot create samplex.dat: Is a directory
    """


class RunStopped(Error):
    """The program was stopped by a signal: `signal` is its number. The folder holds what
    it held before the run.

    Example::

        >>> try:
        ...     pp.run("markovmean", rate=1, law=(0.25, 0.25, 0.25), T=30, N0=5, S=100000, seed=1)
        ... except pp.RunStopped as stopped:    # after kill -TERM of the program
        ...     print(stopped.signal)
        15
    """

    def __init__(self, message, signal, program=None, status=None, stderr=""):
        super().__init__(message, program, status, stderr)
        self.signal = signal
