"""The package's interface: frozen results whose fields follow the program's
columns, type hints and docstrings on everything public, a py.typed marker."""

from __future__ import annotations

import dataclasses
import inspect
import typing
from importlib import resources

import pytest

import jkspecies

PUBLIC_FUNCTIONS = [jkspecies.jackknife, jkspecies.jackknife_many, jkspecies.incidence,
                    jkspecies.abundance]


def test_result_fields_follow_the_summary_columns():
    names = [f.name for f in dataclasses.fields(jkspecies.Result)]
    columns = [c.name for c in jkspecies.SUMMARY_COLUMNS if c.name not in ("data_set", "title")]
    assert names == columns + ["orders"]
    # The fields the package documents, in the program's order.
    assert names[:26] == ["S", "t", "n", "samples", "coefficients", "f1", "f2", "selected_order",
                          "theta", "estimate", "se", "lower", "upper", "chao", "chao_se",
                          "chao_lower", "chao_upper", "ace", "ace_se", "ace_lower", "ace_upper",
                          "level", "alpha", "status", "message", "warnings"]
    assert [f.name for f in dataclasses.fields(jkspecies.OrderRow)] == [
        "order", "estimate", "se", "statistic", "p"]
    assert jkspecies.MANY_DTYPE.names == tuple(columns)


def test_results_are_frozen():
    result = jkspecies.jackknife([20, 5, 3, 2, 1], 31)
    with pytest.raises(dataclasses.FrozenInstanceError):
        result.estimate = 0.0
    with pytest.raises(dataclasses.FrozenInstanceError):
        result.orders[0].p = 0.0
    assert hash(result) == hash(jkspecies.jackknife([20, 5, 3, 2, 1], 31))


def test_type_hints_follow_the_kinds():
    hints = typing.get_type_hints(jkspecies.Result)
    assert hints["S"] == typing.Optional[float]
    assert hints["selected_order"] == typing.Optional[int]
    assert hints["status"] is str
    assert hints["warnings"] is str
    assert hints["chao"] == typing.Optional[float]
    assert hints["orders"] == typing.Tuple[jkspecies.OrderRow, ...]
    assert typing.get_type_hints(jkspecies.jackknife)["return"] is jkspecies.Result


def test_everything_public_has_type_hints_and_a_docstring():
    for name in jkspecies.__all__:
        thing = getattr(jkspecies, name)
        if callable(thing) and not isinstance(thing, type):
            assert thing.__doc__ and len(thing.__doc__) > 200, name
            signature = inspect.signature(thing)
            assert signature.return_annotation is not inspect.Signature.empty, name
            for parameter in signature.parameters.values():
                assert parameter.annotation is not inspect.Parameter.empty, (name, parameter)
        elif isinstance(thing, type):
            assert thing.__doc__, name
    assert jkspecies.__doc__


def test_signatures():
    def shape(function):
        return [(p.name, p.kind.name, p.default) for p in
                inspect.signature(function).parameters.values()]

    empty = inspect.Parameter.empty
    assert shape(jkspecies.jackknife) == [
        ("f", "POSITIONAL_OR_KEYWORD", empty), ("S", "POSITIONAL_OR_KEYWORD", None),
        ("alpha", "KEYWORD_ONLY", None), ("level", "KEYWORD_ONLY", 0.95),
        ("samples", "KEYWORD_ONLY", None)]
    assert shape(jkspecies.incidence)[:3] == [
        ("table", "POSITIONAL_OR_KEYWORD", empty), ("group", "POSITIONAL_OR_KEYWORD", None),
        ("samples", "KEYWORD_ONLY", "rows")]
    assert ("coefficients", "KEYWORD_ONLY", "finite") in shape(jkspecies.incidence)
    assert ("samples", "KEYWORD_ONLY", None) in shape(jkspecies.jackknife_many)
    assert shape(jkspecies.abundance)[:2] == [
        ("table", "POSITIONAL_OR_KEYWORD", empty), ("group", "POSITIONAL_OR_KEYWORD", None)]
    assert shape(jkspecies.jackknife_many)[:2] == [
        ("S", "POSITIONAL_OR_KEYWORD", empty), ("F", "POSITIONAL_OR_KEYWORD", empty)]


def test_the_package_is_marked_typed():
    assert resources.files("jkspecies").joinpath("py.typed").is_file()
    assert resources.files("jkspecies").joinpath("_core.pyi").is_file()


def test_the_default_test_level_is_the_programs():
    assert jkspecies.DEFAULT_ALPHA.hex() == "0x1.999999fffffffp-5"
    assert jkspecies.DEFAULT_LEVEL == 0.95
    explicit = jkspecies.jackknife([20, 5, 3, 2, 1], 31, alpha=jkspecies.DEFAULT_ALPHA)
    assert explicit == jkspecies.jackknife([20, 5, 3, 2, 1], 31)


def test_results_pickle_and_compare():
    import pickle

    result = jkspecies.jackknife([20, 5, 3, 2, 1], 31)
    assert pickle.loads(pickle.dumps(result)) == result
    assert repr(result).startswith(
        "Result(S=31.0, t=5.0, n=5, samples=None, coefficients='limit', f1=20.0, f2=5.0, "
        "selected_order=3, ")
