"""The interpreter exits cleanly while daemon threads are inside calls of the
package: at exit such a thread ends where it takes the GIL back, and that
must not abort the process ("terminate called without an active
exception")."""

import subprocess
import sys

from conftest import SAMPLE_ROOT

# Twelve daemon threads calling without end, most of the time inside calls
# that run without the GIL, some inside the Python code that calls run (a
# class's __init__: a Sensor's, an exception's); the main thread returns once
# all of them have run a while.
SCRIPT = """
import sys, threading, time, zoracat
root = zoracat.open(sys.argv[1])
started = threading.Barrier(13)

def loop(index):
    started.wait()
    while True:
        bands = root.bands(0)
        bands["Fobar"], bands.sensor
        root.product("chlor_a", "SeaWiFS")
        try:
            root.product("nothing", "SeaWiFS")
        except zoracat.NotFound:
            pass
        zoracat.sensor(index)
        if index % 4 == 0:
            root.products()

for index in range(12):
    threading.Thread(target=loop, args=(index,), daemon=True).start()
started.wait()
time.sleep(0.05)
"""


def test_exit_with_daemon_threads_inside_calls():
    failures = []
    for run in range(20):
        result = subprocess.run([sys.executable, "-c", SCRIPT, str(SAMPLE_ROOT)], capture_output=True, text=True,
                                timeout=60)
        if result.returncode != 0 or result.stderr:
            failures.append((run, result.returncode, result.stderr[-300:]))
    assert not failures
