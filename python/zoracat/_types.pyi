# Type hints of zoracat._types (Product is built there from the extension's
# list of record fields).
from collections.abc import Iterator, Mapping
from typing import Any

import numpy
import numpy.typing

class Error(Exception):
    path: str | None
    line: int | None
    def __init__(self, message: str, path: str | None = ..., line: int | None = ...) -> None: ...

class NotFound(Error, KeyError):
    closest: tuple[str, ...]
    def __init__(
        self, message: str, path: str | None = ..., line: int | None = ..., closest: tuple[str, ...] = ...
    ) -> None: ...
class FileError(Error): ...
class FormatError(Error): ...
class ArgumentError(Error, ValueError): ...
class ClosedError(Error, ValueError): ...

class Sensor:
    id: int
    name: str
    instrument: str
    platform: str
    sensor_dir: str
    instrument_id: int
    subsensor_id: int
    subsensor_dir: str | None
    def __init__(
        self,
        id: int,
        name: str,
        instrument: str,
        platform: str,
        sensor_dir: str,
        instrument_id: int,
        subsensor_id: int,
        subsensor_dir: str | None,
    ) -> None: ...

Array = numpy.typing.NDArray[numpy.int32] | numpy.typing.NDArray[numpy.float32]

class Bands(Mapping[str, Array]):
    def __getitem__(self, name: str) -> Array: ...
    def __iter__(self) -> Iterator[str]: ...
    def __len__(self) -> int: ...
    @property
    def reflective_count(self) -> int: ...
    @property
    def emissive_count(self) -> int: ...
    @property
    def visible_count(self) -> int: ...
    @property
    def total_count(self) -> int: ...
    @property
    def count(self) -> int: ...  # reflective_count
    @property
    def count_ir(self) -> int: ...  # emissive_count
    @property
    def count_vis(self) -> int: ...  # visible_count
    @property
    def sensor(self) -> Sensor: ...
    @property
    def wavelengths(self) -> numpy.typing.NDArray[numpy.float32]: ...
    @property
    def _address(self) -> int: ...
    @staticmethod
    def names() -> list[str]: ...

class Product:
    full_name: str
    description: str | None
    units: str | None
    palette: str | None
    param_designator: str | None
    param_wave_min: int
    param_wave_max: int
    standard_name: str | None
    category: str | None
    data_type: str | None
    prefix: str | None
    suffix: str | None
    algorithm_name: str | None
    product_name: str | None
    cat_ix: int
    prod_ix: int
    rank: int
    fill_value: float
    valid_min: float
    valid_max: float
    display_scale: str | None
    display_min: float
    display_max: float
    scale_factor: float
    add_offset: float
    flag_values: str | None
    flag_meanings: str | None
    reference: str | None
    comment: str | None
    title_format: str | None
    def as_dict(self) -> dict[str, Any]: ...
    def cf(self) -> CFVariable: ...

class CFVariable:
    dtype: numpy.dtype[Any]
    attrs: Mapping[str, Any]  # str, or NumPy scalars/arrays of the attribute's type
    encoding: Mapping[str, Any]  # dtype, _FillValue, scale_factor, add_offset
    problems: tuple[str, ...]
    def __init__(
        self, dtype: numpy.dtype[Any], attrs: Mapping[str, Any], encoding: Mapping[str, Any], problems: tuple[str, ...]
    ) -> None: ...

class Finding:
    file: str
    line: int | None
    severity: str  # "error", "warning" or "note"
    message: str
    def __init__(self, file: str, line: int | None, severity: str, message: str) -> None: ...

class Check:
    findings: tuple[Finding, ...]
    errors: int
    warnings: int
    files_checked: int
    def __init__(self, findings: tuple[Finding, ...], errors: int, warnings: int, files_checked: int) -> None: ...
