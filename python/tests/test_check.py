"""zoracat.check(): the library's data-root check, the findings zoracat check prints."""

import os
import subprocess

import pytest

import zoracat
from conftest import SAMPLE_ROOT, SOURCE_DIR

ROOTS = SOURCE_DIR / "tests" / "tool" / "roots"


def test_the_sample_root_checks_clean():
    check = zoracat.check(SAMPLE_ROOT)
    assert isinstance(check, zoracat.Check)
    assert (check.findings, check.errors, check.warnings, check.files_checked) == ((), 0, 0, 7)


@pytest.mark.parametrize("root", ["check_catalogue", "check_errors", "check_names", "check_characteristics"])
def test_the_findings_are_the_tool_s(root):
    tool = os.environ.get("ZORACAT_TOOL")
    if not tool:
        pytest.skip("the zoracat tool is not built")
    check = zoracat.check(ROOTS / root)
    printed = subprocess.run([tool, "check", "--data-root", str(ROOTS / root)], capture_output=True,
                             text=True).stdout.splitlines()
    assert [str(finding) for finding in check.findings] == printed[:-1]
    assert printed[-1].startswith(f"zoracat check: {check.errors} error")
    assert check.errors == sum(finding.severity == "error" for finding in check.findings) > 0
    assert all(finding.line is None or finding.line > 0 for finding in check.findings)


def test_what_cannot_be_checked(monkeypatch, tmp_path):
    with pytest.raises(zoracat.FileError):
        zoracat.check(tmp_path / "nothing")
    monkeypatch.delenv("ZORADATAROOT", raising=False)
    with pytest.raises(zoracat.ArgumentError):
        zoracat.check()
    monkeypatch.setenv("ZORADATAROOT", str(SAMPLE_ROOT))
    assert zoracat.check().files_checked == 7
