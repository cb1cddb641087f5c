"""The settings of an estimation, checked by the core's own rules."""

from __future__ import annotations

import numbers
import warnings
from typing import Any, Optional, Tuple

from . import _core


class EstimationWarning(RuntimeWarning):
    """A data set whose computation failed: its status and message say why."""


def settings(alpha: Optional[float], level: float) -> Tuple[float, float]:
    """(alpha, level), alpha None for the program's default test level.

    Raises ValueError for a level the core does not take: each must lie
    strictly between 0 and 1.
    """
    chosen = _core.DEFAULT_ALPHA if alpha is None else float(alpha)
    if not _core.valid_alpha(chosen):
        raise ValueError(f"alpha = {alpha!r}: the test level lies strictly between 0 and 1")
    if not _core.valid_level(float(level)):
        raise ValueError(f"level = {level!r}: the confidence level lies strictly between 0 and 1")
    return chosen, float(level)


#: The largest number of samples the core takes.
_MOST_SAMPLES = 2**64 - 1


def samples_of(samples: Any) -> Optional[int]:
    """The number of samples K behind the frequencies as the core takes it:
    None for the limit form, or a whole number from 1 (an int, or numpy's).

    Raises ValueError for anything else (a bool, a float, 0, a negative
    number), as the program's --samples refuses it.
    """
    if samples is None:
        return None
    if isinstance(samples, bool) or not isinstance(samples, numbers.Integral):
        raise ValueError(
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
    if coefficients not in ("finite", "limit"):
        raise ValueError(f'coefficients = {coefficients!r}: "finite" or "limit"')
    return coefficients == "finite"


def warn_failed(name: str, status: str, message: str, stacklevel: int) -> None:
    """One warning for a data set whose computation failed, naming it."""
    if status != _core.STATUS_OK:
        warnings.warn(f"{name}: {status} {message}", EstimationWarning, stacklevel=stacklevel + 1)

