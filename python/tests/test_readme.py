"""The Python examples of README.md's "From Python" print what it shows."""

from __future__ import annotations

import contextlib
import io
import re

import pytest

from conftest import SOURCE_DIR

pytest.importorskip("pandas")


def test_the_readme_examples_print_what_it_shows(monkeypatch):
    readme = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    section = readme[readme.index("\n## From Python\n"):]
    section = section[: section.index("\n## ", 1)]
    blocks = re.findall(r"^```(\w+)\n(.*?)^```$", section, re.MULTILINE | re.DOTALL)
    pairs = [(code, shown) for (kind, code), (next_kind, shown) in zip(blocks, blocks[1:])
             if kind == "python" and next_kind == "text"]
    assert len(pairs) == 2
    monkeypatch.chdir(SOURCE_DIR)
    namespace: dict = {}
    for code, shown in pairs:
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            exec(compile(code, "README.md", "exec"), namespace)
        assert printed.getvalue() == shown
