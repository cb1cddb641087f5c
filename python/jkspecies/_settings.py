"""The settings of an estimation, checked by the core's own rules."""

from __future__ import annotations

import numbers
import warnings
from typing import Any, Optional, Tuple

import numpy as np

from . import _core


class EstimationWarning(RuntimeWarning):
    """Data sets of a call that have warnings or whose computation failed:
    one warning a call, counting them and naming the first; each one's
    warnings, status and message columns say the rest."""


def shown(value: Any) -> str:
    """A value as an error message names it: short, never a whole Series or
    array printed out."""
    try:
        import pandas

        if isinstance(value, pandas.Series):
            return f"a Series {value.name!r} of {len(value)} values"
        if isinstance(value, pandas.DataFrame):
            return f"a DataFrame of shape {value.shape}"
        if isinstance(value, pandas.Index):
            return f"an Index of {len(value)} values"
    except ImportError:
        pass
    if isinstance(value, np.ndarray):
        return f"an array of shape {value.shape} and dtype {value.dtype}"
    if isinstance(value, (list, tuple)) and len(value) > 8:
        return f"a {type(value).__name__} of {len(value)} values"
    text = repr(value)
    return text if len(text) <= 60 else text[:57] + "..."


def is_number(value: Any) -> bool:
    """Whether value is a real number: an int or a float, numpy's too, not a
    bool and not text."""
    return isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_))


def number(value: Any, name: str) -> float:
    """value as a float; TypeError naming the argument for anything that is
    not a real number (text, None, a bool)."""
    if not is_number(value):
        raise TypeError(f"{name} must be a number, not {shown(value)}")
    return float(value)


def settings(alpha: Any, level: Any) -> Tuple[float, float]:
    """(alpha, level), alpha None for the program's default test level.

    Raises TypeError for an alpha or level that is no number (text, None for
    the level), and ValueError for one the core does not take: each must lie
    strictly between 0 and 1.
    """
    chosen = _core.DEFAULT_ALPHA if alpha is None else number(alpha, "alpha")
    if not _core.valid_alpha(chosen):
        raise ValueError(f"alpha = {alpha!r}: the test level lies strictly between 0 and 1")
    if level is None or not is_number(level):
        raise TypeError(
            f"level must be a number strictly between 0 and 1 (the confidence level of the "
            f"interval), not {shown(level)}"
        )
    if not _core.valid_level(float(level)):
        raise ValueError(f"level = {level!r}: the confidence level lies strictly between 0 and 1")
    return chosen, float(level)


def real_array(values: Any, name: str, ndim: int) -> np.ndarray:
    """values as an array of doubles of `ndim` dimensions: numbers only (ints
    and floats, numpy's too); TypeError naming the first element that is not
    one (text, None, a bool), ValueError for the wrong shape."""
    if isinstance(values, (str, bytes)):
        raise TypeError(f"{name} must hold numbers, not {shown(values)}")
    try:
        array = np.asarray(values)
    except ValueError as error:  # ragged lists
        raise ValueError(f"{name} must be a {ndim}-D array of numbers: {error}") from None
    if array.dtype.kind == "O":
        for at, item in np.ndenumerate(array):
            if not is_number(item):
                place = at[0] if len(at) == 1 else at
                raise TypeError(f"{name}[{place}] is {shown(item)}: {name} must hold numbers")
    elif array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must hold numbers, not values of dtype {array.dtype}")
    if array.ndim != ndim:
        raise ValueError(f"{name} must have {ndim} dimension(s), not the shape {array.shape}")
    return array.astype(np.float64, copy=False)


#: The largest number of samples the core takes.
_MOST_SAMPLES = 2**64 - 1


def samples_of(samples: Any) -> Optional[int]:
    """The number of samples K behind the frequencies as the core takes it:
    None for the limit form, or a whole number from 1 (an int, or numpy's).

    Raises TypeError for anything but a whole number (a bool, a float, text)
    and ValueError for one below 1, as the program's --samples refuses them.
    """
    if samples is None:
        return None
    if isinstance(samples, (bool, np.bool_)) or not isinstance(samples, numbers.Integral):
        raise TypeError(
            f"samples = {samples!r}: the number of samples behind the frequencies is a whole "
            "number from 1, or None"
        )
    if not 1 <= int(samples) <= _MOST_SAMPLES:
        raise ValueError(
            f"samples = {samples!r}: the number of samples behind the frequencies is a whole "
            "number from 1"
        )
    return int(samples)


def form_of(coefficients: str) -> bool:
    """Whether coefficients, "finite" or "limit", asks for the finite form.

    Raises ValueError for any other value.
    """
    if not isinstance(coefficients, str) or coefficients not in ("finite", "limit"):
        raise ValueError(f'coefficients = {coefficients!r}: "finite" or "limit"')
    return coefficients == "finite"


def warn_call(text: Optional[str], stacklevel: int) -> None:
    """The call's one EstimationWarning, where the extension gives one:
    `stacklevel` as for warnings.warn, counted from the function that calls
    this one."""
    if text is not None:
        warnings.warn(text, EstimationWarning, stacklevel=stacklevel + 1)

