"""Each exception, from small broken data roots: the class of its status, with
the library's message, path and line."""

import os
import subprocess
import sys

import pytest

import zoracat

PRODUCT = """<product name="{name}">
    <category>Test</category>{extra}
    <algorithm><description>{name} test product</description></algorithm>
  </product>"""


def catalogue(*products):
    return "<?xml version=\"1.0\"?>\n<products>\n  " + "\n  ".join(products) + "\n</products>\n"


GOOD = catalogue(PRODUCT.format(name="chl", extra=""),
                 PRODUCT.format(name="Rrs", extra="\n    <paramDesignator>visible</paramDesignator>"))
SEAWIFS_BANDS = "Nbands = 2\nLambda(1) = 443\nLambda(2) = 555\n"


def test_no_data_root(monkeypatch):
    monkeypatch.delenv("ZORADATAROOT", raising=False)
    with pytest.raises(zoracat.ArgumentError) as caught:
        zoracat.open()
    assert isinstance(caught.value, ValueError) and caught.value.path is None and caught.value.line is None


@pytest.mark.parametrize("files, error, line", [
    ({}, zoracat.FileError, None),
    ({"common/product.xml": "<products>\n<product name='x'>\n</products>\n"}, zoracat.FormatError, 3),
    ({"common/product.xml": "<?xml version='1.0'?>\n<catalogue/>\n"}, zoracat.FormatError, None),
])
def test_open_fails_on_the_catalogue(make_root, files, error, line):
    root_dir = make_root(files)
    with pytest.raises(error) as caught:
        zoracat.open(root_dir)
    assert caught.value.path == str(root_dir / "common" / "product.xml")
    assert caught.value.line == line  # None where no line applies
    assert str(caught.value)


def test_faulty_pair_is_a_format_error_where_the_walk_meets_it(make_root):
    faulty = PRODUCT.format(name="bad", extra="\n    <paramDesignator>bogus</paramDesignator>")
    root = zoracat.open(make_root({"common/product.xml": catalogue(PRODUCT.format(name="chl", extra=""),
                                                                     faulty,
                                                                     PRODUCT.format(name="sst", extra=""))}))
    assert root.product("chl", 0).full_name == "chl"  # before the faulty entry
    for call in (root.products, lambda: root.product("sst", 0)):
        with pytest.raises(zoracat.FormatError) as caught:
            call()
        assert caught.value.path.endswith("common/product.xml")
        assert caught.value.line == 9  # the illegal paramDesignator
    root.close()


def test_band_questions_of_a_lookup(make_root):
    root = zoracat.open(make_root({"common/product.xml": GOOD, "seawifs/zelta_sensor_info.dat": SEAWIFS_BANDS,
                                   "octs/zelta_sensor_info.dat": "# no count\nLambda(1) = 443\n"}))
    assert root.product("Rrs_443", "SeaWiFS").prod_ix == 443
    with pytest.raises(zoracat.NotFound):
        root.product("Rrs_490", "SeaWiFS")
    # no band file: the answer is "cannot tell", not "not found"
    with pytest.raises(zoracat.FileError) as caught:
        root.product("Rrs_443", "CZCS")
    assert caught.value.path.endswith("zelta_sensor_info.dat")
    with pytest.raises(zoracat.FormatError) as caught:
        root.bands("OCTS")
    assert caught.value.path.endswith("octs/zelta_sensor_info.dat")
    # a sensor ID outside the registry, whatever the name
    for name in ("Rrs_443", "chl"):
        with pytest.raises(zoracat.ArgumentError):
            root.product(name, 38)
    assert root.product("chl", -1).full_name == "chl"  # no sensor: unnumbered names ask none
    root.close()


@pytest.mark.parametrize("keywords, error", [
    (None, zoracat.FileError),
    ("<GCMDKeywords><suite name='SST'>", zoracat.FormatError),
    ("<other/>", zoracat.FormatError),
])
def test_keyword_file_errors(make_root, keywords, error):
    files = {"common/product.xml": GOOD}
    if keywords is not None:
        files["common/GCMDKeywords.xml"] = keywords
    root = zoracat.open(make_root(files))
    with pytest.raises(error) as caught:
        root.keywords("SST")
    assert caught.value.path.endswith("common/GCMDKeywords.xml")
    root.close()


def test_exception_hierarchy():
    for cls in (zoracat.NotFound, zoracat.FileError, zoracat.FormatError, zoracat.ArgumentError, zoracat.ClosedError):
        assert issubclass(cls, zoracat.Error)
    assert issubclass(zoracat.NotFound, KeyError) and issubclass(zoracat.NotFound, LookupError)
    assert issubclass(zoracat.ArgumentError, ValueError) and issubclass(zoracat.ClosedError, ValueError)
    error = zoracat.FormatError("broken", "/x/common/product.xml", 3)
    assert (str(error), error.path, error.line) == ("broken", "/x/common/product.xml", 3)
    assert str(zoracat.NotFound('no suite "x"')) == 'no suite "x"'  # not quoted, as KeyError would


def test_exceptions_read_as_the_package_s(sample):
    for cls in (zoracat.Error, zoracat.NotFound, zoracat.FileError, zoracat.FormatError, zoracat.ArgumentError,
                zoracat.ClosedError, zoracat.Sensor, zoracat.Product, zoracat.Bands, zoracat.Root,
                zoracat.CFVariable):
        assert f"{cls.__module__}.{cls.__qualname__}" == f"zoracat.{cls.__name__}"
    # the traceback's last line, as the interpreter prints it
    script = "import sys, zoracat\nzoracat.open(sys.argv[1]).product('nothing', 'MODISA')\n"
    run = subprocess.run([sys.executable, "-c", script, str(sample.path)], capture_output=True, text=True)
    assert run.stderr.splitlines()[-1].startswith('zoracat.NotFound: no product "nothing" for sensor "MODISA"')


@pytest.mark.parametrize("sensor, said", [("MODISA", 'sensor "MODISA"'), ("modisa", 'sensor "modisa"'),
                                          (7, "sensor ID 7")])
def test_not_found_says_the_sensor_as_given(sample, sensor, said):
    with pytest.raises(zoracat.NotFound) as caught:
        sample.product("Rrs_444", sensor)
    assert str(caught.value).startswith(f'no product "Rrs_444" for {said}; closest: ')
    assert caught.value.line is None


def test_errors_without_a_line_have_none(sample):
    with pytest.raises(zoracat.FileError) as caught:
        sample.bands("MODIST")
    assert caught.value.line is None and caught.value.path.endswith("zelta_sensor_info.dat")


@pytest.mark.parametrize("name, sensor, closest", [("Kd_490", "MODISA", ("Kd_488", "Kd_469", "Kd_443")),
                                                    ("chlor_aa", 0, ("chlor_a",)), ("zzzzzz", 7, ())])
def test_not_found_names_the_closest_names(sample, name, sensor, closest):
    with pytest.raises(zoracat.NotFound) as caught:
        sample.product(name, sensor)
    assert caught.value.closest == closest
    assert str(caught.value).endswith("; closest: " + ", ".join(closest) if closest else str(sensor))


def test_closest_names_as_the_tool_says_them(sample):
    tool = os.environ.get("ZORACAT_TOOL")
    if not tool:
        pytest.skip("the zoracat tool is not built")
    run = subprocess.run([tool, "product", "Kd_490", "--sensor", "MODISA", "--data-root", str(sample.path)],
                         capture_output=True, text=True)
    with pytest.raises(zoracat.NotFound) as caught:
        sample.product("Kd_490", "MODISA")
    assert run.stderr.strip().endswith("; closest: " + ", ".join(caught.value.closest))


def test_an_unknown_sensor_name_names_the_closest_sensors(sample):
    for call in (lambda: zoracat.sensor("seawif"), lambda: sample.product("chlor_a", "MODISB")):
        with pytest.raises(zoracat.NotFound, match="unknown sensor") as caught:
            call()
        assert caught.value.closest and all(zoracat.sensor(name) for name in caught.value.closest)
        assert str(caught.value).endswith("; closest: " + ", ".join(caught.value.closest))
