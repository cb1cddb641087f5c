# The extension jkspecies._core (python/src/module.cpp), for type checkers.
from typing import Any, List, Optional, Sequence, Tuple

import numpy as np

DEFAULT_ALPHA: float
DEFAULT_LEVEL: float
MAX_CLASSES: int
STATUS_OK: str
EMPTY_INTEGER: int
DATA_SET: str
TITLE: str
STATUS: str
MESSAGE: str
ALPHA: str
SUMMARY_COLUMNS: List[Tuple[str, str]]
ORDER_COLUMNS: List[Tuple[str, str]]

def valid_alpha(alpha: float) -> bool: ...
def valid_level(level: float) -> bool: ...
def estimate(
    S: float, f: np.ndarray, alpha: float, level: float, samples: Optional[int]
) -> Tuple[Tuple[Any, ...], List[Tuple[Any, ...]]]: ...
def first_invalid_cell(table: np.ndarray) -> Optional[Tuple[int, int]]: ...
def incidence(
    table: np.ndarray, codes: np.ndarray, titles: Sequence[str], alpha: float, level: float,
    orders: bool, finite: bool,
) -> List[Tuple[Any, ...]]: ...
def abundance(
    table: np.ndarray, codes: np.ndarray, titles: Sequence[str], alpha: float, level: float,
    orders: bool,
) -> List[Tuple[Any, ...]]: ...
def empty_records(dtype: np.dtype, count: int) -> np.ndarray: ...
def estimate_many(
    S: np.ndarray, F: np.ndarray, alpha: float, level: float, samples: Optional[int]
) -> List[Tuple[str, Any]]: ...
