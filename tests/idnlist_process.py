"""idnlist run as a child process, and Python's csv and json modules reading its records back:
what the tests of records, unique and --field share. The test that runs sets IDNLIST.
"""
import csv
import io
import json
import os
import subprocess

IDNLIST = None
# CTest says IDNLIST_ICU=OFF for a build without ICU, whose check and --uts46 refuse to run.
ICU = os.environ.get("IDNLIST_ICU") != "OFF"
FIELDS = ["file", "line", "column", "input", "ascii", "unicode", "status", "message"]


def run(args, stdin=b"", cwd=None):
    done = subprocess.run([IDNLIST] + args, input=stdin, capture_output=True, cwd=cwd,
                          timeout=120)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def read_csv(out):
    # RFC 4180 rows end in CR LF; newline="" lets the reader see them, and the breaks in quotes.
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
    assert rows[0] == FIELDS, rows[0]
    return [dict(zip(FIELDS, row)) for row in rows[1:]]


def read_jsonl(out):
    assert not out.startswith(b"\xef\xbb\xbf")
    records = [json.loads(line) for line in out.decode("utf-8").splitlines()]
    for record in records:
        assert list(record) == FIELDS, list(record)
    return records


def unescape_tsv(field):
    out, j = [], 0
    while j < len(field):
        if field[j] == "\\":
            out.append({"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}[field[j + 1]])
            j += 2
        else:
            out.append(field[j])
            j += 1
    return "".join(out)


def read_tsv(out):
    lines = out.decode("utf-8").split("\n")
    assert lines[-1] == ""
    assert lines[0].split("\t") == FIELDS
    return [dict(zip(FIELDS, (unescape_tsv(f) for f in line.split("\t")))) for line in lines[1:-1]]


READERS = {"csv": read_csv, "jsonl": read_jsonl, "tsv": read_tsv}


def short(record):
    """A record without its file, with numbers as text whatever the format."""
    return tuple("" if record[f] is None else str(record[f]) for f in FIELDS[1:])
