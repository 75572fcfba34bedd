"""The ways a run can fail, as exceptions that carry the program's own one-line message."""


class Error(Exception):
    """A run that did not complete: `message` is the program's own line (without its
    name), `status` its exit status, `stderr` all it wrote to standard error."""

    def __init__(self, message, program=None, status=None, stderr=""):
        super().__init__(message)
        self.message = message
        self.program = program
        self.status = status
        self.stderr = stderr


class ProgramNotFound(Error, FileNotFoundError):
    """No folder of the suite's programs was found; the message says where it looked."""


class AnswerRefused(Error, ValueError):
    """The program refused an answer (exit status 2): `key` names it, `keys` every answer
    refused together (in the order asked, `key` the first), `item` the item of a law
    answer the refusal names (its index in the law's items) or None."""

    def __init__(self, message, keys, item=None, program=None, status=2, stderr=""):
        super().__init__(message, program, status, stderr)
        self.keys = list(keys)
        self.key = self.keys[0]
        self.item = item


class RunRefused(Error):
    """The program refused the run for another reason (exit status 2), for example a
    size that passed the largest a run can hold."""


class RunFailed(Error):
    """A file could not be written, or another run is writing in the folder (exit 1)."""


class RunStopped(Error):
    """The program was stopped by a signal: `signal` is its number."""

    def __init__(self, message, signal, program=None, status=None, stderr=""):
        super().__init__(message, program, status, stderr)
        self.signal = signal
