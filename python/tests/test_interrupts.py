"""Long calls compute without the GIL (another thread runs meanwhile) and
stop at Ctrl-C: SIGINT raises KeyboardInterrupt in the middle of the call,
well before it would have ended, and leaves no thread of the call running.
Each call runs in a process of its own, so that the signal cannot reach
pytest; a table's call there runs on one CPU (its affinity), so that it
takes long enough to be stopped."""

from __future__ import annotations

import json
import subprocess
import sys

import pytest

SCRIPT = r'''
import json, os, signal, sys, threading, time, warnings
kind = sys.argv[1]
if kind != "many":
    os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
import numpy as np
import jkspecies
warnings.simplefilter("ignore")

if kind == "many":
    n = 2_000_000
    S = np.broadcast_to(np.array(31.0), (n,))
    F = np.broadcast_to(np.array([20.0, 5, 3, 2, 1]), (n, 5))
    call = lambda: jkspecies.jackknife_many(S, F)
else:
    n = 1_000_000
    row = np.random.default_rng(1).poisson(2.0, size=60)
    table = np.broadcast_to(row, (n, 60))
    call = (lambda: jkspecies.abundance(table)) if kind == "abundance" else (
        lambda: jkspecies.incidence(table, np.arange(n) // 2))

# Whatever threads the libraries start (pandas' and numpy's pools) are
# started by a first small call.
call_small = jkspecies.abundance(np.ones((3, 3))) if kind != "many" else None

ticks = [0]
running = [True]
def tick():
    while running[0]:
        ticks[0] += 1
        time.sleep(0.001)
ticker = threading.Thread(target=tick)
ticker.start()
tasks = lambda: len(os.listdir("/proc/self/task"))
before = tasks()
state = {}
def fire():
    time.sleep(0.3)
    state["ticks"] = ticks[0] - state["ticks_at_start"]
    state["fired"] = time.perf_counter()
    os.kill(os.getpid(), signal.SIGINT)
state["ticks_at_start"] = ticks[0]
start = time.perf_counter()
firing = threading.Thread(target=fire)
firing.start()
try:
    call()
    outcome = {"finished": time.perf_counter() - start}
except KeyboardInterrupt:
    outcome = {"interrupted": time.perf_counter() - state["fired"],
               "ticks": state["ticks"]}
firing.join()
outcome["threads"] = tasks() - before
running[0] = False
ticker.join()
print(json.dumps(outcome))
'''


@pytest.mark.parametrize("kind", ["many", "abundance", "incidence"])
def test_ctrl_c_stops_a_long_call(kind):
    done = subprocess.run([sys.executable, "-c", SCRIPT, kind], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    outcome = json.loads(done.stdout)
    assert "interrupted" in outcome, f"the call ended before the signal: {outcome}"
    # Stopped before the call's end, and the thread beside it ran meanwhile.
    # How soon (0.2 s is the goal) is bench/README's figure, not a bound of a
    # test on a machine of any load.
    assert outcome["ticks"] > 0, outcome
    assert outcome["threads"] == 0, outcome
