"""jkspecies: the jackknife estimate of the number of species in a community,
or of the size of a closed population, from frequency counts, with the
numbers of the jkspecies program, bit for bit (the same C++ core computes
them).

- jackknife(f, S): one data set from its frequencies f_1 .. f_t -> Result;
  samples=K for the coefficients of K samples (the program's --samples=K).
- jackknife_many(S, F): many data sets of t classes in one call, without the
  GIL -> a numpy structured array.
- incidence(table, group) and abundance(table, group): tables of samples or
  sites by species, DataFrames or 2-D arrays -> a DataFrame with the program's
  CSV columns (orders=True: its --orders table); incidence in the finite
  form of each data set's samples, as the program (coefficients="limit" for
  the large-sample limit). These need pandas.

A data set whose computation fails is no exception: its result holds the
failure's status and message. Each call gives at most one
EstimationWarning, counting the data sets with warnings or failures and
naming the first; the texts of each are in its warnings column. Input that
is no data (a table cell that is not a count, a group column that is not
there, a level outside (0, 1)) raises ValueError.
"""

from __future__ import annotations

from ._columns import ORDER_COLUMNS, SUMMARY_COLUMNS, Column
from ._core import DEFAULT_ALPHA, DEFAULT_LEVEL, MAX_CLASSES
from ._many import EMPTY_INTEGER, MANY_DTYPE, jackknife_many
from ._results import OrderRow, Result, jackknife
from ._settings import EstimationWarning
from ._tables import abundance, incidence

__all__ = [
    "Column",
    "DEFAULT_ALPHA",
    "DEFAULT_LEVEL",
    "EMPTY_INTEGER",
    "EstimationWarning",
    "MANY_DTYPE",
    "MAX_CLASSES",
    "ORDER_COLUMNS",
    "OrderRow",
    "Result",
    "SUMMARY_COLUMNS",
    "abundance",
    "incidence",
    "jackknife",
    "jackknife_many",
]


def _version() -> str:
    """The installed distribution's version."""
    from importlib.metadata import PackageNotFoundError, version

    try:
        return version("jkspecies")
    except PackageNotFoundError:
        return "unknown"


__version__: str = _version()
