"""The value classes, the band mapping and the exceptions of the zoracat package."""

from __future__ import annotations

import dataclasses
import types
from collections.abc import Iterator, Mapping
from typing import Any, Dict, Optional, Tuple

import numpy

from . import _zoracat

_PACKAGE = __name__.rsplit(".", 1)[0]  # shown and pickled as zoracat.X, not zoracat._types.X


class Error(Exception):
    """A failure of the library: its message, and the file and line it concerns.

    path is the file concerned, as opened (None when none applies); line its
    1-based line (None when none applies).
    """

    def __init__(self, message: str, path: Optional[str] = None, line: Optional[int] = None) -> None:
        super().__init__(message)
        self.path = path
        self.line = line

    # The message as it stands (KeyError, a base of NotFound, would quote it).
    __str__ = Exception.__str__


class NotFound(Error, KeyError):
    """No such product, suite, sensor name or array name.

    A KeyError too, as a mapping's missing key is (Bands is a mapping).
    closest holds the closest names the library suggests for a missed
    product or sensor name (as `zoracat product` says "closest:"; the message
    names them too), closest first; empty where there are none.
    """

    def __init__(self, message: str, path: Optional[str] = None, line: Optional[int] = None,
                 closest: Tuple[str, ...] = ()) -> None:
        super().__init__(message, path, line)
        self.closest = tuple(closest)


class FileError(Error):
    """A needed file is missing, cannot be read, is not a regular file, or is too large."""


class FormatError(Error):
    """A file breaks its format."""


class ArgumentError(Error, ValueError):
    """An argument the library cannot take (a sensor ID outside the registry or without a data directory)."""


class ClosedError(Error, ValueError):
    """A call on a closed Root (or on one that no zoracat.open opened), as a closed file raises ValueError."""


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


_ARRAY_NAMES = tuple(_zoracat.array_names())
_ARRAY_NAME_SET = frozenset(_ARRAY_NAMES)


class Bands(Mapping):
    """One sensor's band characteristics, from Root.bands(sensor).

    A read-only mapping of array name ("Lambda", "Fobar", "Tau_r", ...: every
    name of Bands.names(), in that order) to the array, a read-only NumPy view
    of the library's memory that keeps its root alive: int32 for "Bindx",
    "iwave" and "Lambda", float32 for the others, one element per band
    (total_count).  len() is the number of arrays; the numbers of bands are
    reflective_count, emissive_count, visible_count and total_count.  Two
    Bands are equal when they hold the same arrays with the same values.
    """

    __slots__ = ("_bands",)

    def __init__(self, *args: Any, **kwargs: Any) -> None:
        raise TypeError("Bands are made by Root.bands(sensor)")

    def __getattr__(self, name: str) -> Any:
        # Reached for an unset slot: a Bands that Root.bands() did not make.
        if name == "_bands":
            raise ValueError("this Bands was not made by Root.bands(sensor): it holds no bands")
        raise AttributeError(f"'Bands' object has no attribute {name!r}")

    def __getitem__(self, name: str) -> numpy.ndarray:
        """The array of that name; NotFound (a KeyError) for a name that is not an array's."""
        return self._bands.array(name, self)

    def __iter__(self) -> Iterator[str]:
        self._bands  # a Bands that Root.bands() did not make has no arrays to name
        return iter(_ARRAY_NAMES)

    def __len__(self) -> int:
        """The number of arrays (not of bands: see total_count)."""
        self._bands
        return len(_ARRAY_NAMES)

    def __contains__(self, name: object) -> bool:
        self._bands
        return name in _ARRAY_NAME_SET

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Mapping):
            return NotImplemented
        if self is other:
            return True
        if set(self.keys()) != set(other.keys()):
            return False
        return all(numpy.array_equal(self[name], other[name], equal_nan=True) for name in self)

    __hash__ = None  # type: ignore[assignment]  # equal by value, as a mapping

    def __repr__(self) -> str:
        return (f"<zoracat.Bands {self.sensor.name}: {self.reflective_count} reflective, "
                f"{self.emissive_count} emissive bands>")

    @property
    def reflective_count(self) -> int:
        """The number of reflective bands ("Nbands")."""
        return self._bands.count("Nbands")

    @property
    def emissive_count(self) -> int:
        """The number of emissive bands ("NbandsIR")."""
        return self._bands.count("NbandsIR")

    @property
    def visible_count(self) -> int:
        """The number of visible bands ("NbandsVIS"), among the reflective ones."""
        return self._bands.count("NbandsVIS")

    @property
    def total_count(self) -> int:
        """Every band, reflective and emissive: the length of each array."""
        return self._bands.length

    @property
    def count(self) -> int:
        """The reflective bands: an alias of reflective_count."""
        return self.reflective_count

    @property
    def count_ir(self) -> int:
        """The emissive bands: an alias of emissive_count."""
        return self.emissive_count

    @property
    def count_vis(self) -> int:
        """The visible bands: an alias of visible_count."""
        return self.visible_count

    @property
    def sensor(self) -> Sensor:
        """The sensor these bands are of."""
        return _zoracat.sensor(self._bands.sensor_id)

    @property
    def wavelengths(self) -> numpy.ndarray:
        """The float wavelengths: the array "fwave"."""
        return self["fwave"]

    @staticmethod
    def names() -> list[str]:
        """Every array name, in the order the mapping gives them."""
        return list(_ARRAY_NAMES)

    @property
    def _address(self) -> int:
        return self._bands.address


# Product: one product/algorithm pair as the library delivers it.  Its fields
# are the record's (the extension's RECORD_FIELDS, in record order) after
# full_name; a text the record holds as NULL is None.
_TYPES = {"str": Optional[str], "int": int, "float": float}
_RECORD_NAMES = {"full_name": "fullName"}
_RECORD_NAMES.update((attribute, record_name) for attribute, record_name, _ in _zoracat.RECORD_FIELDS)


def _as_dict(self: Any) -> Dict[str, Any]:
    """The fields under the record's own names (those of the catalogue and of
    `zoracat product --json` and `zoracat products --json`), fullName first."""
    return {record_name: getattr(self, attribute) for attribute, record_name in _RECORD_NAMES.items()}


# ---- zoracat.check(): the findings of the data-root check ---------------

@dataclasses.dataclass(frozen=True)
class Finding:
    """One finding of the data-root check, as `zoracat check` prints it.

    file is relative to the data root ("common/product.xml"), line 1-based
    (None where no line applies), severity "error", "warning" or "note".
    """

    file: str
    line: Optional[int]
    severity: str
    message: str

    def __str__(self) -> str:
        where = self.file if self.line is None else f"{self.file}:{self.line}"
        return f"{where}: {self.severity}: {self.message}"


@dataclasses.dataclass(frozen=True)
class Check:
    """The findings of zoracat.check(path), in report order, with their totals."""

    findings: Tuple[Finding, ...]
    errors: int
    warnings: int
    files_checked: int


def _check(path: Any) -> Check:
    findings, errors, warnings, files = _zoracat._check(path)
    return Check(tuple(Finding(*finding) for finding in findings), errors, warnings, files)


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
Product.__doc__ = "One product/algorithm pair of the catalogue, as the library delivers it."

for _class in (Error, NotFound, FileError, FormatError, ArgumentError, ClosedError, Sensor, Bands, CFVariable, Product,
               Finding, Check):
    _class.__module__ = _PACKAGE
