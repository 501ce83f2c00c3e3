"""zoracat: the product catalogue and sensor registry of a data root.

    import zoracat
    with zoracat.open("/path/to/data/root") as root:
        print(root.product("chlor_a", "MODISA").units)

A Root is one opened data root (zoracat.open(None) reads ZORADATAROOT).  Its
files are read on first need, once, and kept until it is closed; its calls
may be made from any number of threads at once.  Failures raise
zoracat.Error or one of its subclasses, with the library's message, path and
line.
"""

import os

from . import _zoracat
from ._types import ArgumentError, CFVariable, Error, FileError, FormatError, NotFound, Product, Sensor

_zoracat._bind(Product, Sensor, Error, NotFound, FileError, FormatError, ArgumentError)

from ._zoracat import Bands, Root, sensor, sensors  # noqa: E402  (needs the classes bound)

__version__: str = _zoracat.VERSION



def open(path: "str | os.PathLike[str] | bytes | None" = None) -> Root:
    """Opens the data root at path (None: the one ZORADATAROOT names) and reads its catalogue.

    Raises ArgumentError when path is None and ZORADATAROOT is unset or empty,
    FileError when the catalogue cannot be read, FormatError when it is not
    XML or has no products element.  The Root is also a context manager that
    closes it on exit.
    """
    return Root(path)

__all__ = [
    "__version__",
    "open",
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
]
