"""The README and the docs/ pages show nothing that does not run.

Every fenced block of a page is checked by its language:

- console: each "$ COMMAND" runs (in a scratch directory where data/ and
  tests/ are the source tree's and build/ is the build tree, the built tool
  first on PATH, no ZORADATAROOT), on a terminal, as a reader would run it; the lines shown
  after it are its output, where "..." inside a line stands for any text and
  a line of its own "..." for any number of lines.  A trailing "  # comment"
  is the reader's note, not part of the command.
- c: an excerpt of one of the example hosts under examples/ (which the tests
  build and run): its lines, in order, with "..." for lines left out.
- python: runs as it stands with the built package, in the same scratch
  directory, and must exit 0 (skipped without the package).
- any other language or none: text, not checked.

    doc_blocks.py SOURCE_DIR BUILD_DIR PYTHON_PATH_OR_EMPTY PAGE...
"""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile

source, build, python_path, pages = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
problems = []


def blocks(page):
    """(language, first line number, lines) of each fenced block."""
    language, start, lines = None, 0, []
    with open(page, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.rstrip("\n")
            if line.startswith("```"):
                if language is None:
                    language, start, lines = line[3:].strip(), number, []
                else:
                    yield language, start, lines
                    language = None
            elif language is not None:
                lines.append(line)


def on_terminal(command, directory, environment):
    """What the command writes to a terminal, standard error included, in the
    order a reader sees it."""
    controller, terminal = pty.openpty()
    process = subprocess.Popen(["sh", "-c", command], cwd=directory, env=environment, stdin=subprocess.DEVNULL,
                               stdout=terminal, stderr=terminal, close_fds=True)
    os.close(terminal)
    output = b""
    while True:
        ready, _, _ = select.select([controller], [], [], 60)
        if not ready:
            process.kill()
            break
        try:
            chunk = os.read(controller, 65536)
        except OSError:  # the terminal closed: the command is done
            break
        if not chunk:
            break
        output += chunk
    os.close(controller)
    process.wait()
    return output.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")


def line_pattern(shown):
    return re.compile("".join(".*" if part == "..." else re.escape(part)
                              for part in re.split(r"(\.\.\.)", shown.rstrip())) + r"\s*")


def matches(shown, actual):
    """Whether the shown lines are the actual output, "..." lines skipping any."""
    while actual and actual[-1].strip() == "":
        actual = actual[:-1]
    memo = {}

    def at(i, j):
        if (i, j) not in memo:
            if i == len(shown):
                result = j == len(actual)
            elif shown[i].strip() == "...":
                result = any(at(i + 1, k) for k in range(j, len(actual) + 1))
            else:
                result = j < len(actual) and line_pattern(shown[i]).fullmatch(actual[j]) is not None and at(i + 1, j + 1)
            memo[(i, j)] = result
        return memo[(i, j)]

    return at(0, 0)


def commands(lines):
    """(command, shown output) of each "$ " line of a console block."""
    current = None
    for line in lines:
        if line.startswith("$ "):
            if current:
                yield current
            current = (re.sub(r"\s{2,}#.*$", "", line[2:]).strip(), [])
        elif current:
            current[1].append(line)
    if current:
        yield current


def check_console(where, lines, scratch, environment):
    for command, shown in commands(lines):
        words = command.split()
        program = next(word for word in words if "=" not in word)  # past VAR=value
        if "/" in program:
            program = os.path.join(scratch, program)
        if shutil.which(program, path=environment["PATH"]) is None:
            print(f"{where}: {program} is not installed: `{command}` not run")
            continue
        actual = on_terminal(command, scratch, environment)
        if not matches(shown, actual):
            problems.append(f"{where}: `{command}` shows\n  " + "\n  ".join(shown) +
                            "\nbut writes\n  " + "\n  ".join(actual))


def check_c(where, lines):
    excerpt = [line.strip() for line in lines if line.strip()]
    examples = os.path.join(source, "examples")
    for name in sorted(os.listdir(examples)):
        if not name.endswith(".c"):
            continue
        with open(os.path.join(examples, name), encoding="utf-8") as text:
            host = [line.strip() for line in text]
        # Anywhere in the host: the excerpt between two gaps.
        if matches(["..."] + excerpt + ["..."], host):
            return
    problems.append(f"{where}: the C block is no excerpt of a host under examples/")


def check_python(where, lines, scratch, environment):
    if not python_path:
        print(f"{where}: the Python package is not built: block not run")
        return
    run = subprocess.run(["/usr/bin/python3", "-c", "\n".join(lines)], cwd=scratch, capture_output=True, text=True,
                         env=dict(environment, PYTHONPATH=python_path), timeout=120)
    if run.returncode != 0:
        problems.append(f"{where}: the Python block fails:\n{run.stderr}")


with tempfile.TemporaryDirectory() as scratch:
    for shared in ("data", "tests"):
        os.symlink(os.path.join(source, shared), os.path.join(scratch, shared))
    os.symlink(build, os.path.join(scratch, "build"))
    environment = {key: value for key, value in os.environ.items() if key != "ZORADATAROOT"}
    environment["PATH"] = os.path.join(build, "tools", "zoracat") + os.pathsep + environment.get("PATH", "")
    environment["HOME"] = scratch
    environment["LC_ALL"] = "C.UTF-8"
    for page in pages:
        shown_page = os.path.relpath(page, source)
        for language, start, lines in blocks(page):
            where = f"{shown_page}:{start}"
            if language == "console":
                check_console(where, lines, scratch, environment)
            elif language == "c":
                check_c(where, lines)
            elif language == "python":
                check_python(where, lines, scratch, environment)

for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
