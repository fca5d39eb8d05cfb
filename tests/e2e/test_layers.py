"""The layers of src/ (doc/architecture.md): a folder includes only the
folders before it in LAYERS, or itself, and no folder holds more than a
fifth of the code's lines."""

import pathlib
import re

SRC = pathlib.Path(__file__).resolve().parents[2] / "src"

# Lowest first.
LAYERS = ["base", "text", "os", "files", "terminal", "core", "field", "line", "sources",
          "graph", "figure", "sinks", "view", "batch", "cli"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def code_files():
    return sorted(p for p in SRC.rglob("*") if p.suffix in (".h", ".cc"))


def test_every_folder_has_a_layer():
    folders = {p.relative_to(SRC).parts[0] for p in code_files()}
    assert folders <= set(LAYERS), sorted(folders - set(LAYERS))


def test_no_include_runs_up_a_layer():
    rank = {name: i for i, name in enumerate(LAYERS)}
    upward = []
    for path in code_files():
        folder = path.relative_to(SRC).parts[0]
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            if rank.get(target, len(LAYERS)) > rank.get(folder, -1):
                upward.append(f"{path.relative_to(SRC)} -> {target}/")
    assert upward == []


def test_no_folder_holds_more_than_a_fifth():
    lines = {}
    for path in code_files():
        folder = path.relative_to(SRC).parts[0]
        lines[folder] = lines.get(folder, 0) + path.read_text(errors="replace").count("\n")
    total = sum(lines.values())
    assert {f: n for f, n in lines.items() if n * 5 > total} == {}
