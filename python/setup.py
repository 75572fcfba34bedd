"""The package's build; its metadata is in pyproject.toml. It stops at once, saying so,
when the python it is installed into lacks numpy, which every call of the package needs
(pip's own message would come later, or be about something else)."""

import os
import sys

from setuptools import setup

# pip's isolated build runs this file with a build environment of its own on PYTHONPATH;
# the python the package goes into is then another one, and pip installs numpy into it.
isolated = "pip-build-env-" in os.environ.get("PYTHONPATH", "")
if not isolated:
    try:
        import numpy  # noqa: F401
    except ImportError:
        sys.exit(f"population_processes needs numpy, which {sys.executable} lacks: use Debian's python3 with "
                 "python3-numpy (apt-get install python3-numpy), for a virtual environment "
                 "/usr/bin/python3 -m venv --system-site-packages ENV")
setup()
