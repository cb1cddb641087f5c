"""Times jkspecies.jackknife called in a Python loop against one call of
jkspecies.jackknife_many on the same data sets, and checks that both give the
same values. Run it with the package installed (see README.md, "From
Python"):

    python bench/python_module.py [DATA_SETS] [CLASSES]

Data sets of falling frequency profiles (Poisson counts of mean 20 / i for
class i) from a fixed seed; S is the sum of the frequencies plus up to 9.
Each way is timed five times and the best time counts. Last, four threads
each call jackknife_many on the same data at once, against four calls one
after another: as the computation runs without the GIL, the threads overlap.
"""

from __future__ import annotations

import sys
import threading
import time
import warnings
from typing import Callable, List

import numpy as np

import jkspecies


def best_time(run: Callable[[], object], rounds: int = 5) -> float:
    times: List[float] = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main() -> None:
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    classes = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    rng = np.random.default_rng(18)
    F = rng.poisson(20.0 / np.arange(1, classes + 1), size=(count, classes)).astype(np.float64)
    S = F.sum(axis=1) + rng.integers(0, 10, size=count)
    warnings.simplefilter("ignore", jkspecies.EstimationWarning)

    def loop() -> List[object]:
        return [jkspecies.jackknife(F[i], S[i]) for i in range(count)]

    many = jkspecies.jackknife_many(S, F)
    results = loop()
    estimates = np.array([np.nan if r.estimate is None else r.estimate for r in results])
    assert np.array_equal(estimates, many["estimate"], equal_nan=True)

    looped = best_time(loop)
    batched = best_time(lambda: jkspecies.jackknife_many(S, F))
    print(f"{count} data sets of {classes} classes")
    print(f"jackknife in a loop: {looped:.3f} s, {looped / count * 1e6:.2f} us per data set")
    print(f"jackknife_many:      {batched:.3f} s, {batched / count * 1e6:.2f} us per data set")
    print(f"jackknife_many is {looped / batched:.1f} times as fast")

    def four_threads() -> None:
        threads = [threading.Thread(target=jkspecies.jackknife_many, args=(S, F)) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    sequential = best_time(lambda: [jkspecies.jackknife_many(S, F) for _ in range(4)])
    threaded = best_time(four_threads)
    print(f"jackknife_many 4 times: {sequential:.3f} s one after another, {threaded:.3f} s "
          f"in 4 threads at once")


if __name__ == "__main__":
    main()
