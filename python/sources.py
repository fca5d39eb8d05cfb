"""Prints the program's library sources (src/**/*.cc but the entry point),
one per line relative to the repository root, for meson.build."""
import pathlib

root = pathlib.Path(__file__).resolve().parents[1]
for path in sorted((root / "src").rglob("*.cc")):
    rel = path.relative_to(root).as_posix()
    if rel != "src/cli/main.cc":
        print(rel)
