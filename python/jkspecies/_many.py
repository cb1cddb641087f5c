"""jackknife_many(): many data sets of the same number of classes in one call."""

from __future__ import annotations

from typing import Optional, Sequence, Tuple, Union

import numpy as np

from . import _core
from ._columns import Column
from ._results import RESULT_COLUMNS
from ._settings import real_array, samples_of, settings, warn_call

_DTYPES = {"integer": np.int64, "number": np.float64, "text": object}

#: The columns of jackknife_many's records: those of Result but orders.
MANY_COLUMNS: Tuple[Column, ...] = RESULT_COLUMNS
#: The record type of jackknife_many's array.
MANY_DTYPE: np.dtype = np.dtype([(column.name, _DTYPES[column.kind]) for column in MANY_COLUMNS])
#: What stands in an integer field where the program's CSV cell is empty.
EMPTY_INTEGER: int = _core.EMPTY_INTEGER


def jackknife_many(
    S: Union[Sequence[float], np.ndarray],
    F: Union[Sequence[Sequence[float]], np.ndarray],
    *,
    alpha: Optional[float] = None,
    level: float = _core.DEFAULT_LEVEL,
    samples: Optional[int] = None,
) -> np.ndarray:
    """Estimates m data sets of t classes each in one call, without the GIL.

    S: the species seen in each data set, length m. F: an m x t matrix whose
    row i holds f_1 .. f_t of data set i (every column counts as a class, a
    trailing 0 included, as t does for the program). alpha, level and samples
    (the number of samples behind every data set) as for jackknife().

    Returns a numpy structured array of m records whose fields are those of
    Result but orders (MANY_DTYPE): S, t, n, samples, coefficients, f1, f2,
    selected_order, theta, estimate, se, lower, upper, chao, chao_se,
    chao_lower, chao_upper, ace, ace_se, ace_lower, ace_upper, level, alpha,
    status, message, warnings, and any column the program adds. Record i
    equals jackknife(F[i], S[i], samples=samples), bit for bit. Where the
    program's CSV leaves a cell empty a number field holds NaN and an integer
    field EMPTY_INTEGER (-1); a text field holds "" where empty. A data set
    whose computation fails keeps its record, with its status and message;
    where any data set has warnings or failed, the call gives one
    EstimationWarning that counts them and names the first by its row of F.
    The computation runs without the GIL, so that calls on several threads
    overlap, and stops at Ctrl-C
    (KeyboardInterrupt) within a few milliseconds. Raises TypeError for S or
    F that hold no numbers, ValueError for S or F of the wrong shape, and
    for the settings as jackknife() does.

    >>> many = jackknife_many([31, 30], [[20, 5, 3, 2, 1], [10, 6, 4, 3, 2]])
    >>> many["selected_order"].tolist(), many["estimate"].tolist()
    ([3, 1], [66.97507139314861, 40.0])
    >>> many["status"].tolist(), many["theta"].tolist()[1]
    (['ok', 'ok'], nan)
    """
    species = real_array(S, "S", 1)
    frequencies = real_array(F, "F", 2)
    if species.shape[0] != frequencies.shape[0]:
        raise ValueError(
            f"S has {species.shape[0]} data sets and F {frequencies.shape[0]} rows: "
            "one S per row of F"
        )
    chosen = settings(alpha, level)
    records = _core.empty_records(MANY_DTYPE, species.shape[0])
    warning = _core.fill_many(records, species, frequencies, *chosen, samples_of(samples))
    warn_call(warning, stacklevel=2)
    return records
