# Type hints of zoracat._types (Product is built there from the extension's
# list of record fields).
from typing import Any, Dict, Mapping, Optional, Tuple

import numpy

class Error(Exception):
    path: Optional[str]
    line: Optional[int]
    def __init__(self, message: str, path: Optional[str] = ..., line: Optional[int] = ...) -> None: ...

class NotFound(Error, LookupError): ...
class FileError(Error): ...
class FormatError(Error): ...
class ArgumentError(Error, ValueError): ...

class Sensor:
    id: int
    name: str
    instrument: str
    platform: str
    sensor_dir: str
    instrument_id: int
    subsensor_id: int
    subsensor_dir: Optional[str]
    def __init__(
        self,
        id: int,
        name: str,
        instrument: str,
        platform: str,
        sensor_dir: str,
        instrument_id: int,
        subsensor_id: int,
        subsensor_dir: Optional[str],
    ) -> None: ...

class Product:
    full_name: str
    description: Optional[str]
    units: Optional[str]
    palette: Optional[str]
    param_designator: Optional[str]
    param_wave_min: int
    param_wave_max: int
    standard_name: Optional[str]
    category: Optional[str]
    data_type: Optional[str]
    prefix: Optional[str]
    suffix: Optional[str]
    algorithm_name: Optional[str]
    product_name: Optional[str]
    cat_ix: int
    prod_ix: int
    rank: int
    fill_value: float
    valid_min: float
    valid_max: float
    display_scale: Optional[str]
    display_min: float
    display_max: float
    scale_factor: float
    add_offset: float
    flag_values: Optional[str]
    flag_meanings: Optional[str]
    reference: Optional[str]
    comment: Optional[str]
    title_format: Optional[str]
    def as_dict(self) -> Dict[str, Any]: ...
    def cf(self) -> CFVariable: ...

class CFVariable:
    dtype: numpy.dtype[Any]
    attrs: Mapping[str, Any]  # str, or NumPy scalars/arrays of the attribute's type
    encoding: Mapping[str, Any]  # dtype, _FillValue, scale_factor, add_offset
    problems: Tuple[str, ...]
    def __init__(
        self, dtype: numpy.dtype[Any], attrs: Mapping[str, Any], encoding: Mapping[str, Any], problems: Tuple[str, ...]
    ) -> None: ...
