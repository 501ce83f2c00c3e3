"""zoracat: the product catalogue and sensor registry of a data root.

    import zoracat
    with zoracat.open("/path/to/data/root") as root:
        print(root.product("chlor_a", "MODISA").units)

A Root is one opened data root (zoracat.open(None) reads ZORADATAROOT).  Its
files are read on first need, once, and kept until it is closed; its calls
may be made from any number of threads at once.  Failures raise
zoracat.Error or one of its subclasses, with the library's message, path and
line; a call on a closed root raises ClosedError, a ValueError as well.
"""

import os

from . import _zoracat
from ._types import ArgumentError, Bands, CFVariable, ClosedError, Error, FileError, FormatError, NotFound
from ._types import Check, Finding, Product, Sensor, _check

_zoracat._bind(Product, Sensor, Bands, Error, NotFound, FileError, FormatError, ArgumentError, ClosedError)

from ._zoracat import Root, sensor, sensors  # noqa: E402  (needs the classes bound)

__version__: str = _zoracat.VERSION


def open(path: "str | os.PathLike[str] | bytes | None" = None) -> Root:
    """Opens the data root at path (None: the one ZORADATAROOT names) and reads its catalogue.

    Raises ArgumentError when path is None and ZORADATAROOT is unset or empty,
    FileError when the catalogue cannot be read, FormatError when it is not
    XML or has no products element.  The Root is also a context manager that
    closes it on exit.
    """
    return Root(path)

def check(path: "str | os.PathLike[str] | bytes | None" = None) -> Check:
    """Checks the data root at path (None: the one ZORADATAROOT names) as
    `zoracat check` does, with the same findings: every data file read as the
    library reads it, every problem at once.  Units are tested with UDUNITS-2
    where the package was built with it.  Raises ArgumentError when there is
    no data root to check, FileError when path is not a directory; what is
    wrong inside the root is a finding, not an exception.  Checks run one at
    a time (UDUNITS-2 is not thread-safe), without holding up other threads.
    """
    return _check(path)


__all__ = [
    "__version__",
    "open",
    "check",
    "Check",
    "Finding",
    "Root",
    "Bands",
    "Product",
    "CFVariable",
    "Sensor",
    "sensors",
    "sensor",
    "Error",
    "NotFound",
    "FileError",
    "FormatError",
    "ArgumentError",
    "ClosedError",
]
