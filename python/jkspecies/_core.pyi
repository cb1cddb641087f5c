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
WARNINGS: str
SUMMARY_COLUMNS: List[Tuple[str, str]]
ORDER_COLUMNS: List[Tuple[str, str]]
ORDER_OWN_COLUMNS: List[str]

def valid_alpha(alpha: float) -> bool: ...
def valid_level(level: float) -> bool: ...
def estimate(
    S: float, f: np.ndarray, alpha: float, level: float, samples: Optional[int]
) -> Tuple[Tuple[Any, ...], List[Tuple[Any, ...]], Optional[str]]: ...
class Tally:
    @property
    def invalid(self) -> Optional[Tuple[int, int]]: ...
    @property
    def data_sets(self) -> int: ...

def tally_array(
    table: np.ndarray, samples_axis: int, codes: np.ndarray, data_sets: int, incidence: bool
) -> Tally: ...
def tally_lines(
    lines: List[np.ndarray], length: int, lines_are_samples: bool, codes: np.ndarray,
    data_sets: int, incidence: bool, samples_are_rows: bool,
) -> Tally: ...
def tally_sparse(
    indptr: np.ndarray, indices: np.ndarray, data: np.ndarray, lines: int, length: int,
    lines_are_samples: bool, codes: np.ndarray, data_sets: int, incidence: bool,
    samples_are_rows: bool,
) -> Tally: ...
def estimate_tally(
    tally: Tally, titles: Sequence[str], alpha: float, level: float, orders: bool, finite: bool,
    species: Optional[Sequence[Any]] = None, species_at: Optional[Sequence[int]] = None,
    last_name: Optional[str] = None, last: str = "", other: str = "", grouped: bool = False,
) -> Tuple[List[Tuple[str, str, np.ndarray, Optional[np.ndarray]]], Optional[str]]: ...
def empty_records(dtype: np.dtype, count: int) -> np.ndarray: ...
def fill_many(
    records: np.ndarray, S: np.ndarray, F: np.ndarray, alpha: float, level: float,
    samples: Optional[int],
) -> Optional[str]: ...
def shortest_text(value: float) -> str: ...
