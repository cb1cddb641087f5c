"""One data set's results, and jackknife() that computes them.

Result and OrderRow are frozen dataclasses whose fields are the program's CSV
columns: Result those of ``--format=csv`` but data_set and title, with the
order rows in ``orders``; OrderRow those of ``--format=csv --orders`` that an
order has of its own.
"""

from __future__ import annotations

import dataclasses
import math
from typing import Any, Callable, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core
from ._columns import IDENTITY, ORDER_COLUMNS, ORDER_OWN, SUMMARY_COLUMNS, Column, describe
from ._columns import python_type
from ._settings import number, real_array, samples_of, settings, warn_call

RESULT_COLUMNS: Tuple[Column, ...] = tuple(c for c in SUMMARY_COLUMNS if c.name not in IDENTITY)
ORDER_ROW_COLUMNS: Tuple[Column, ...] = tuple(c for c in ORDER_COLUMNS if c.name in ORDER_OWN)


def _dataclass(name: str, columns: Sequence[Column], doc: str, extra: Sequence[Any] = ()) -> Any:
    """A frozen dataclass with a field per column, typed by its kind."""
    fields = [(column.name, python_type(column)) for column in columns] + list(extra)
    made = dataclasses.make_dataclass(name, fields, frozen=True)
    made.__module__ = "jkspecies"
    made.__doc__ = doc
    return made


OrderRow = _dataclass(
    "OrderRow",
    ORDER_ROW_COLUMNS,
    "The row of one order k, as ``jkspecies --format=csv --orders`` writes it:\n"
    "N_k (estimate), its standard error (se), the statistic T_k of the step to\n"
    "order k + 1 and its P_k (at most 1; the last order's T is 0 and P 1).\n\n"
    "Fields:\n" + describe(ORDER_ROW_COLUMNS),
)

Result = _dataclass(
    "Result",
    RESULT_COLUMNS,
    "The results of one data set: the columns of ``jkspecies --format=csv``\n"
    "but data_set and title, None where the program leaves a cell empty, and\n"
    "the rows of every order (none when the computation failed).\n\n"
    "status is \"ok\" or the failure's tag, message \"\" or its sentence,\n"
    "warnings \"\" or the data set's warnings joined by \"; \". chao and ace\n"
    "(with their se, lower and upper) are Chao's estimate and ACE (ICE with\n"
    "samples). A data set with no estimate to give (one sample, t = 0, no\n"
    "species) has None in selected_order, theta, estimate, se, lower and\n"
    "upper, and warnings that say why.\n\n"
    "Fields:\n" + describe(RESULT_COLUMNS) + "\n    orders: tuple[OrderRow, ...]",
    extra=[("orders", Tuple[OrderRow, ...])],
)


def _picker(
    columns: Sequence[Column], chosen: Sequence[Column]
) -> Callable[[Sequence[Any]], List[Any]]:
    """A function that takes the cells of `chosen` from a row of `columns`,
    text "" where empty."""
    at = {column.name: index for index, column in enumerate(columns)}
    positions = [at[column.name] for column in chosen]
    texts = [index for index, column in enumerate(chosen) if column.kind == "text"]

    def pick(cells: Sequence[Any]) -> List[Any]:
        values = [cells[position] for position in positions]
        for index in texts:
            if values[index] is None:
                values[index] = ""
        return values

    return pick


_result_values = _picker(SUMMARY_COLUMNS, RESULT_COLUMNS)
_order_values = _picker(ORDER_COLUMNS, ORDER_ROW_COLUMNS)


def result_of(summary: Sequence[Any], orders: Sequence[Sequence[Any]]) -> Result:
    """The Result of the cells of a summary row and of its order rows."""
    rows = tuple(OrderRow(*_order_values(cells)) for cells in orders)
    return Result(*_result_values(summary), rows)


def jackknife(
    f: Union[Sequence[float], np.ndarray],
    S: Optional[float] = None,
    *,
    alpha: Optional[float] = None,
    level: float = _core.DEFAULT_LEVEL,
    samples: Optional[int] = None,
) -> Result:
    """Estimates one data set from its frequencies f_1 .. f_t.

    f: f_i the number of species seen in exactly i samples (or caught exactly
    i times), any sequence of numbers or a 1-D numpy array; t = len(f), at
    most 50. S: the species seen, by default the sum of f (rounded once).
    alpha: the significance level of the tests between orders, None for the
    program's default (0.05 as it has always held it). level: the confidence
    level of the interval. samples: None for the coefficients' large-sample
    limit (N_1 = S + f_1), or the number of samples K (plots, quadrats,
    trapping occasions) behind f, for the finite form of K samples (N_1 = S +
    f_1 (K - 1) / K), as ``--samples=K``: at most K - 1 orders, f_K (the
    species seen in every sample) counting in S only, and a nonzero f_i for
    i > K a failure (DS-04).

    Returns a Result with exactly the values ``jkspecies --format=csv`` (and
    ``--orders``) gives for the same S and f, Chao1 and ACE (Chao2 and ICE
    with samples) among them. A computation that fails gives a Result with
    the failure's status and message (and no values), and an
    EstimationWarning; so does a value that is not finite (NaN, infinity),
    whose Result says DS-02, and a data set with warnings (its warnings
    field), such as one with no estimate to give. Raises TypeError for an f, S, alpha or level that
    holds no numbers (text, None), or samples that is no whole number;
    ValueError for an f that is not 1-D, an alpha or level not strictly
    between 0 and 1, or samples below 1.

    >>> result = jackknife([20, 5, 3, 2, 1], S=31)
    >>> result.selected_order, result.estimate, result.se
    (3, 66.97507139314861, 11.345374872365259)
    >>> result.orders[0]
    OrderRow(order=1, estimate=51.0, se=6.324555320336759, statistic=3.5032452487268526, p=0.0004597141896914216)
    >>> jackknife([18, 10, 6, 3, 2], S=108, samples=6).orders[0].estimate
    123.0
    """
    frequencies = real_array(f, "f", 1)
    species = math.fsum(frequencies.tolist()) if S is None else number(S, "S")
    summary, orders, warning = _core.estimate(
        species, frequencies, *settings(alpha, level), samples_of(samples)
    )
    warn_call(warning, stacklevel=2)
    return result_of(summary, orders)
