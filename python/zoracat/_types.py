"""The value classes and exceptions of the zoracat package."""

from __future__ import annotations

import dataclasses
import types
from typing import Any, Dict, Mapping, Optional, Tuple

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


# ---- Product.cf(): the product as a CF variable ---------------------------

@dataclasses.dataclass(frozen=True, eq=False)
class CFVariable:
    """A product as the variable of a NetCDF file that follows the CF conventions
    (the library's zoracat_cf_variable_of).

    dtype     the NumPy dtype of the stored values (the variable's NetCDF type)
    attrs     the attributes other than the packing ones, read-only: str, or
              NumPy scalars and arrays of each attribute's exact type
    encoding  what Dataset.to_netcdf(encoding={name: ...}) takes: dtype,
              _FillValue (None when the type cannot hold one), and
              scale_factor and add_offset where the record packs
    problems  the names of what the record cannot say right ("fill_in_range",
              ...), empty when nothing

        v = root.product("Rrs_443", "MODISA").cf()
        xr.Dataset({"Rrs_443": (("y", "x"), values, v.attrs)}).to_netcdf(path, encoding={"Rrs_443": v.encoding})
    """

    dtype: Any
    attrs: Mapping[str, Any]
    encoding: Mapping[str, Any]
    problems: Tuple[str, ...]


# The attributes that xarray writes from a variable's encoding.
_ENCODING_ATTRIBUTES = ("_FillValue", "scale_factor", "add_offset")


def _cf(self: Any) -> CFVariable:
    """The product as a CF variable.  ArgumentError for a numbered pair read
    without a number (as Root.products() gives them): look its full name up;
    FormatError for a data type the library does not know."""
    dtype, attributes, problems = _zoracat._cf_variable(self)
    attrs: Dict[str, Any] = {}
    encoding: Dict[str, Any] = {"dtype": dtype, "_FillValue": None}
    for name, value in attributes:
        (encoding if name in _ENCODING_ATTRIBUTES else attrs)[name] = value
    return CFVariable(dtype, types.MappingProxyType(attrs), types.MappingProxyType(encoding), problems)


Product = dataclasses.make_dataclass(
    "Product",
    [("full_name", str)] + [(attribute, _TYPES[kind]) for attribute, _, kind in _zoracat.RECORD_FIELDS],
    namespace={"as_dict": _as_dict, "cf": _cf},
    frozen=True,
    slots=True,
)
Product.__module__ = __name__.rsplit(".", 1)[0]  # shown and pickled as zoracat.Product
Product.__doc__ = "One product/algorithm pair of the catalogue, as the library delivers it."
CFVariable.__module__ = Product.__module__  # shown as zoracat.CFVariable
