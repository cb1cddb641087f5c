"""The settings of an estimation, checked by the core's own rules."""

from __future__ import annotations

import warnings
from typing import Optional, Tuple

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


def warn_failed(name: str, status: str, message: str, stacklevel: int) -> None:
    """One warning for a data set whose computation failed, naming it."""
    if status != _core.STATUS_OK:
        warnings.warn(f"{name}: {status} {message}", EstimationWarning, stacklevel=stacklevel + 1)

