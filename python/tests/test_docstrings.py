"""The examples in the docstrings of everything public run and print what
they show (doctest)."""

from __future__ import annotations

import doctest

import pytest

import jkspecies

pytest.importorskip("pandas")
pytest.importorskip("scipy")

DOCUMENTED = [jkspecies.jackknife, jkspecies.jackknife_many, jkspecies.incidence,
              jkspecies.abundance]


@pytest.mark.parametrize("function", DOCUMENTED, ids=[f.__name__ for f in DOCUMENTED])
def test_the_docstring_examples_run(function):
    tests = doctest.DocTestFinder().find(function, function.__name__,
                                         globs=dict(vars(jkspecies)))
    examples = sum(len(test.examples) for test in tests)
    assert examples >= 2, f"{function.__name__} has no examples"
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    for test in tests:
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
