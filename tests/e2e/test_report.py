"""The report pass driven through a real pseudo-terminal: the report on disk,
the exit code, and what the reading rules process."""
import pytest

D2 = b"   2S  1/2     2P  3/2"


def cp866(text):
    return text.encode("cp866")


def run_answering_keys(run_on_terminal, workdir, data, keys_max=10):
    """Runs zeeman on `data`, answering every key wait (output, then a pause)
    with a key; returns (exit status, report lines or None)."""
    workdir.write_input(data)
    run = run_on_terminal()
    for _ in range(keys_max):
        run.drain(0.3)
        if not run.alive():
            break
        run.send(b"x")
    status = run.wait_exit()
    report = workdir.report()
    if report is None:
        return status, None
    assert report == b"" or report.endswith(b"\r\n")
    return status, report.split(b"\r\n")[:-1]


def test_format_error_in_first_line_gives_two_lines(run_on_terminal, workdir):
    status, lines = run_answering_keys(
        run_on_terminal, workdir, b"   2S  1/2     2P  X/2\r\n" + D2 + b"\r\n\r\n")
    assert status == 0
    assert lines == [b"   2S  1/2     2P  X/2",
                     cp866("- ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ")]


@pytest.mark.parametrize("name,data,processed", [
    ("empty file", b"", 0),
    ("data line without a following line", D2, 0),
    ("data line with CR LF, then nothing", D2 + b"\r\n", 0),
    ("data line followed by Ctrl-Z", D2 + b"\r\n\x1a\r\n", 0),
    ("Ctrl-Z inside the line", b"   2S  1/2 \x1a    2P  3/2\r\n\r\n", 0),
    ("LF-only line ends read as one line", D2 + b"\n" + D2 + b"\n\n", 0),
    ("19 characters end the pass", D2[:19] + b"\r\n" + D2 + b"\r\n\r\n", 0),
    ("20 characters are processed", b"   3P  1       3S  1\r\n\r\n", 1),
    ("22 characters, then a short line", D2 + b"\r\nend\r\n" + D2 + b"\r\n\r\n", 1),
    ("two transitions", D2 + b"\r\n" + D2 + b"\r\n\r\n", 2),
])
def test_reading_rules(run_on_terminal, workdir, name, data, processed):
    status, lines = run_answering_keys(run_on_terminal, workdir, data)
    assert status == 0, name
    assert lines.count(b"=" * 39) == 2 * processed, name
    if processed:
        assert lines[-1] == b"", name


# ---- warnings on standard error --------------------------------------------

WARN = b"zeeman: KAPTST.DAT: warning: "


@pytest.mark.parametrize("name,data,warning,status", [
    ("LF-only line ends", D2 + b"\n" + D2 + b"\n\n",
     b"the lines end with a line feed alone, without a carriage return, so the file "
     b"was read as one single line and nothing was processed; convert it with "
     b"sed -i 's/$/\\r/' KAPTST.DAT and make sure it ends with an empty line", 0),
    ("last data line without a following line", D2 + b"\r\n" + D2 + b"\r\n",
     b"line 2 was not processed because no line follows it; add an empty line after it", 0),
    ("blank line in the middle", D2 + b"\r\n\r\n" + D2 + b"\r\n" + D2 + b"\r\n\r\n",
     b"reading stopped at line 2, which has fewer than 20 characters; "
     b"2 lines with text after it were not read", 0),
    ("format error", D2 + b"\r\n   2S  1/2     2P  X/2\r\n" + D2 + b"\r\n\r\n",
     b"the report ends at line 2: its level designations (columns 1-10 and 13-22) are "
     b"not in the expected format; no later line was read and nothing is displayed", 0),
])
def test_each_warning_once_and_the_report_unchanged(run_plain, workdir, name, data,
                                                   warning, status):
    workdir.write_input(data)
    done = run_plain()
    assert done.returncode == status, name
    # One line, once: the display pass reads the same lines and says nothing.
    assert done.stderr == WARN + warning + b"\n", name
    report = workdir.report()
    processed = report.count(b"=" * 39 + b"\r\nJL=")
    assert processed == {"LF-only line ends": 0}.get(name, 1), name


@pytest.mark.parametrize("name,data", [
    ("worked example", D2 + b"\r\n" + D2 + b"\r\n\r\n"),
    ("ends with several empty lines", D2 + b"\r\n\r\n\r\n  \r\n"),
    ("ends with a short line", D2 + b"\r\nend\r\n"),
    ("empty file", b""),
])
def test_a_normal_run_prints_no_warning(run_plain, workdir, name, data):
    workdir.write_input(data)
    done = run_plain()
    assert done.returncode == 0, name
    assert done.stderr == b"", name


def test_warning_stands_on_the_terminal_before_the_first_pattern(run_on_terminal, workdir):
    workdir.write_input(D2 + b"\r\n" + D2 + b"\r\n")
    run = run_on_terminal()
    # The pattern's screen may cover the line at once: it is looked for in
    # what the terminal was sent, before the graphics screen is entered.
    warned = run.wait_bytes(WARN + b"line 2 was not processed")
    entered = run.wait_bytes(b"\x1b[?1049h")
    assert warned < entered
    run.drain(0.3)
    run.send(b"x")
    assert run.wait_exit() == 0
    assert run.raw.count(WARN) == 1
