"""The value classes and exceptions of the zoracat package."""

from __future__ import annotations

import dataclasses
from typing import Any, Dict, Optional

from . import _zoracat


class Error(Exception):
    """A failure of the library: its message, and the file and line it concerns.

    path is the file concerned, as opened (None when none applies); line its
    1-based line (None when none applies).
    """

    def __init__(self, message: str, path: Optional[str] = None, line: Optional[int] = None) -> None:
        super().__init__(message)
        self.path = path
        self.line = line


class NotFound(Error, LookupError):
    """No such product, suite, sensor or array name."""


class FileError(Error):
    """A needed file is missing, cannot be read, is not a regular file, or is too large."""


class FormatError(Error):
    """A file breaks its format."""


class ArgumentError(Error, ValueError):
    """An argument the library cannot take (a sensor ID without a data directory, for one)."""


@dataclasses.dataclass(frozen=True)
class Sensor:
    """One sensor of the compiled-in registry (None or -1 where the registry has none)."""

    id: int
    name: str
    instrument: str
    platform: str
    sensor_dir: str
    instrument_id: int
    subsensor_id: int
    subsensor_dir: Optional[str]


# Product: one product/algorithm pair as the library delivers it.  Its fields
# are the record's (the extension's RECORD_FIELDS, in record order) after
# full_name; a text the record holds as NULL is None.
_TYPES = {"str": Optional[str], "int": int, "float": float}
_RECORD_NAMES = {"full_name": "fullName"}
_RECORD_NAMES.update((attribute, record_name) for attribute, record_name, _ in _zoracat.RECORD_FIELDS)


def _as_dict(self: Any) -> Dict[str, Any]:
    """The fields under the record's own names (those of the catalogue and of
    `zoracat product --json`), fullName first."""
    return {record_name: getattr(self, attribute) for attribute, record_name in _RECORD_NAMES.items()}


Product = dataclasses.make_dataclass(
    "Product",
    [("full_name", str)] + [(attribute, _TYPES[kind]) for attribute, _, kind in _zoracat.RECORD_FIELDS],
    namespace={"as_dict": _as_dict},
    frozen=True,
    slots=True,
)
Product.__module__ = __name__.rsplit(".", 1)[0]  # shown and pickled as zoracat.Product
Product.__doc__ = "One product/algorithm pair of the catalogue, as the library delivers it."
