"""Fixtures of the zoracat package's tests: the sample data root, small
broken roots, and the C interface of the same libzoracat through ctypes."""

import ctypes
import pathlib

import pytest

import zoracat

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
SAMPLE_ROOT = SOURCE_DIR / "data" / "sample"


@pytest.fixture
def sample():
    with zoracat.open(SAMPLE_ROOT) as root:
        yield root


@pytest.fixture
def make_root(tmp_path):
    """Writes a small data root: {relative path: text} under a fresh directory."""

    def make(files):
        for name, text in files.items():
            path = tmp_path / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return tmp_path

    return make


# ---- the C interface of the libzoracat that the extension loaded -----------

class ErrorStruct(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int), ("line", ctypes.c_int32),
                ("path", ctypes.c_char * 4096), ("message", ctypes.c_char * 1024)]


_TEXT, _INT, _REAL = ctypes.c_void_p, ctypes.c_int32, ctypes.c_double
_free = ctypes.CDLL(None).free
_free.argtypes = [ctypes.c_void_p]


class RecordStruct(ctypes.Structure):
    """productInfo_str, written out from the header (not from the extension's table)."""
    _fields_ = [("description", _TEXT), ("units", _TEXT), ("palette", _TEXT), ("paramDesignator", _TEXT),
                ("paramWaveMin", _INT), ("paramWaveMax", _INT), ("standardName", _TEXT), ("category", _TEXT),
                ("dataType", _TEXT), ("prefix", _TEXT), ("suffix", _TEXT), ("algorithmName", _TEXT),
                ("productName", _TEXT), ("cat_ix", _INT), ("prod_ix", _INT), ("rank", _INT),
                ("fillValue", _REAL), ("validMin", _REAL), ("validMax", _REAL), ("displayScale", _TEXT),
                ("displayMin", _REAL), ("displayMax", _REAL), ("scaleFactor", _REAL), ("addOffset", _REAL),
                ("flag_values", _TEXT), ("flag_meanings", _TEXT), ("reference", _TEXT), ("comment", _TEXT),
                ("titleFormat", _TEXT)]

    def as_dict(self, full_name):
        values = {"fullName": full_name}
        for name, kind in self._fields_:
            value = getattr(self, name)
            values[name] = (None if value is None else ctypes.string_at(value).decode()) if kind is _TEXT else value
        return values

    def release_texts(self):
        for name, kind in self._fields_:
            if kind is _TEXT:
                _free(getattr(self, name))


def loaded_library_path():
    """The libzoracat file mapped into this process (the one the extension uses)."""
    for line in pathlib.Path("/proc/self/maps").read_text().splitlines():
        if "/libzoracat.so" in line:
            return line.split()[-1]
    raise AssertionError("libzoracat is not loaded")


class CInterface:
    """The handle interface called straight through ctypes."""

    def __init__(self):
        self.lib = lib = ctypes.CDLL(loaded_library_path())
        lib.zoracat_open.restype = ctypes.c_void_p
        lib.zoracat_open.argtypes = [ctypes.c_char_p, ctypes.POINTER(ErrorStruct)]
        lib.zoracat_close.argtypes = [ctypes.c_void_p]
        lib.zoracat_find_product.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                                             ctypes.POINTER(RecordStruct), ctypes.POINTER(ErrorStruct)]
        lib.zoracat_pair_count.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t),
                                           ctypes.POINTER(ErrorStruct)]
        lib.zoracat_get_pair.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(RecordStruct),
                                         ctypes.POINTER(ErrorStruct)]
        lib.zoracat_load_bands.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32,
                                           ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ErrorStruct)]
        lib.zoracat_bands_array.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p),
                                            ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ErrorStruct)]
        lib.initProductInfo.argtypes = [ctypes.POINTER(RecordStruct)]
        lib.getProductNameFull.restype = ctypes.c_char_p
        lib.getProductNameFull.argtypes = [ctypes.POINTER(RecordStruct)]
        lib.zoracatVersion.restype = ctypes.c_char_p

    def open(self, path):
        error = ErrorStruct()
        root = self.lib.zoracat_open(str(path).encode(), ctypes.byref(error))
        assert root, error.message
        return root

    def _record(self, call):
        record = RecordStruct()
        self.lib.initProductInfo(ctypes.byref(record))
        try:
            status = call(ctypes.byref(record), None)
            if status != 0:
                return status
            return record.as_dict(self.lib.getProductNameFull(ctypes.byref(record)).decode())
        finally:
            record.release_texts()

    def find_product(self, root, name, sensor_id):
        return self._record(lambda record, error: self.lib.zoracat_find_product(
            root, name.encode(), sensor_id, record, error))

    def pairs(self, root):
        count = ctypes.c_size_t()
        assert self.lib.zoracat_pair_count(root, ctypes.byref(count), None) == 0
        return [self._record(lambda record, error: self.lib.zoracat_get_pair(root, index, record, error))
                for index in range(count.value)]

    def bands_array(self, root, sensor_id, name):
        """(address, length) of a band array."""
        bands = ctypes.c_void_p()
        assert self.lib.zoracat_load_bands(root, sensor_id, 0, ctypes.byref(bands), None) == 0
        data, length = ctypes.c_void_p(), ctypes.c_int32()
        assert self.lib.zoracat_bands_array(bands, name.encode(), ctypes.byref(data), ctypes.byref(length),
                                            None) == 0
        return data.value, length.value


@pytest.fixture(scope="session")
def c_interface():
    return CInterface()
