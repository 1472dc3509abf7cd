#!/usr/bin/env python3
"""idnlist --format=tsv|csv|jsonl through the real program, its records read back by Python's csv
and json modules; idnlist unique; and one field of a CSV or TSV table (--field).

    tests/idnlist_records_test.py IDNLIST
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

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


class Records(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, data):
        with open(os.path.join(self.folder.name, name), "wb") as f:
            f.write(data)
        return name

    def records(self, fmt, args, stdin=b""):
        status, out, err = run(args + ["--format=" + fmt], stdin, cwd=self.folder.name)
        return status, READERS[fmt](out), err

    def each_format(self, args, stdin=b""):
        """Runs in every record format and checks they all say the same; returns one of them."""
        results = [self.records(fmt, args, stdin) for fmt in READERS]
        for fmt, (status, records, err) in zip(READERS, results):
            with self.subTest(fmt):
                self.assertEqual(status, results[0][0])
                self.assertEqual([short(r) for r in records], [short(r) for r in results[0][1]])
                self.assertEqual(err, results[0][2])
        return results[1]  # jsonl, where a missing message is None

    def test_names_in_both_directions(self):
        CASES = [
            # args, input, the records as (line, column, input, ascii, unicode, status, message)
            (["encode"], "bücher.de\n\n  \t例子.com  \nexample.org\n",
             [("1", "1", "bücher.de", "xn--bcher-kva.de", "bücher.de", "ok", ""),
              ("3", "4", "例子.com", "xn--fsqu00a.com", "例子.com", "ok", ""),
              ("4", "1", "example.org", "example.org", "example.org", "ok", "")]),
            (["decode"], "xn--bcher-kva.de\r\nmünchen.de\r\n",
             [("1", "1", "xn--bcher-kva.de", "xn--bcher-kva.de", "bücher.de", "ok", ""),
              ("2", "1", "münchen.de", "xn--mnchen-3ya.de", "münchen.de", "ok", "")]),
            # Encode passes an ACE label on as it stands; its Unicode form cannot be had.
            (["encode"], "xn--zz!.de\n",
             [("1", "1", "xn--zz!.de", "xn--zz!.de", "", "ok", "")]),
            (["encode", "-t"], "0.0.0.0 bücher.de # see http://例子.com/x\nno names here\n",
             [("1", "9", "bücher.de", "xn--bcher-kva.de", "bücher.de", "ok", ""),
              ("1", "32", "例子.com", "xn--fsqu00a.com", "例子.com", "ok", "")]),
            (["decode", "--text"], "a@xn--bcher-kva.de, xn--fsqu00a.com\n",
             [("1", "3", "xn--bcher-kva.de", "xn--bcher-kva.de", "bücher.de", "ok", ""),
              ("1", "21", "xn--fsqu00a.com", "xn--fsqu00a.com", "例子.com", "ok", "")]),
        ]
        for args, text, want in CASES:
            with self.subTest(args=args, text=text):
                status, records, err = self.each_format(args, text.encode())
                self.assertEqual((status, err), (0, ""))
                self.assertEqual([short(r) for r in records], want)
                self.assertTrue(all(r["file"] == "(standard input)" for r in records))
                self.assertTrue(all(isinstance(r["line"], int) for r in records))
                self.assertTrue(all(r["message"] is None for r in records))

    def test_decode_gives_the_encoded_form_of_what_it_decoded(self):
        # ACE names that are their own ASCII form, and some that encode back to another one:
        # written in upper case, with nothing to decode, holding a wide full stop, long.
        names = ["xn--bcher-kva.de", "XN--BCHER-KVA.DE", "xn--Bcher-kva.de", "xn--bcher-KVA.de",
                 "Xn--fsqu00a.com", "xn--abc-.de", "xn--a-b-.de", "ab--cd.xn--fsqu00a",
                 "xn--ab-r13a.de", "xn--" + "x" * 60 + "-3hg.de", "xn--" + "a-" * 40 + "ssa",
                 "xn--zz!.de", "b\u00fccher.xn--mnchen-3ya.de", "xn--fsqu00a..com."]
        status, records, err = self.records(
            "jsonl", ["decode", "-k"], "".join(n + "\n" for n in names).encode())
        self.assertEqual(status, 1)
        for record in records:
            with self.subTest(record["input"]):
                if record["status"] != "ok":
                    self.assertEqual((record["ascii"], record["unicode"]), ("", ""))
                    continue
                done, out, _ = run(["encode"], (record["unicode"] + "\n").encode())
                self.assertEqual((done, record["ascii"]), (0, out.decode().rstrip("\n")))

    def test_a_failing_name_ends_the_records_unless_keep_going(self):
        text = "bücher.de\nxn--zz!.de\nmünchen.de\n".encode()
        failed = ("2", "1", "xn--zz!.de", "", "", "failed", "invalid digit character '!'")
        CASES = [
            (["decode"], [("1", "1", "bücher.de", "xn--bcher-kva.de", "bücher.de", "ok", ""),
                          failed]),
            (["decode", "-k"], [("1", "1", "bücher.de", "xn--bcher-kva.de", "bücher.de", "ok", ""),
                                failed,
                                ("3", "1", "münchen.de", "xn--mnchen-3ya.de", "münchen.de", "ok",
                                 "")]),
        ]
        for args, want in CASES:
            with self.subTest(args=args):
                status, records, err = self.each_format(args, text)
                self.assertEqual(status, 1)
                self.assertEqual([short(r) for r in records], want)
                self.assertEqual(err, "idnlist: (standard input):2: invalid digit character '!' "
                                      "in \"xn--zz!.de\"\n")
        # In text, the record of the failing name is the last; the names before it stay.
        status, records, err = self.each_format(
            ["decode", "-t"], b"xn--bcher-kva.de xn--zz!.de xn--fsqu00a.com\nxn--fsqu00a.com\n")
        self.assertEqual(status, 1)
        self.assertEqual([r["status"] for r in records], ["ok", "failed"])
        self.assertIn(":1:18: ", err)

    @unittest.skipUnless(ICU, "idnlist built without ICU")
    def test_check_gives_both_forms_and_the_findings(self):
        status, records, err = self.each_format(
            ["check", "-k"], "аррӏе.com\nxn--bcher-kva.de\nexample.com\nxn--zz!.de\n".encode())
        self.assertEqual(status, 1)
        self.assertEqual([(r["input"], r["ascii"], r["unicode"], r["status"]) for r in records], [
            ("аррӏе.com", "xn--80ak6aa92e.com", "аррӏе.com", "flagged"),
            ("xn--bcher-kva.de", "xn--bcher-kva.de", "bücher.de", "clean"),
            ("example.com", "example.com", "example.com", "clean"),
            ("xn--zz!.de", "", "", "failed"),
        ])
        self.assertIn("Cyrillic", records[0]["message"])
        self.assertIn(records[0]["message"], err)  # as the warning on standard error gives it
        self.assertIsNone(records[1]["message"])

    def test_fields_holding_separators_quotes_and_escapes_read_back_whole(self):
        # -t takes a name as far as name characters go; one name a line takes the line whole.
        # Only a CSV field can bring line breaks into a record: its name fails, and says so.
        hostile = 'a,b"c\\d\te.de'
        CASES = [
            # args, input, the record's input, ascii, status
            (["encode"], hostile + "\n", hostile, hostile, "ok"),
            (["encode", "-k", "--csv", "--field=2"], '1,"x\r\ny,\\""z\t.de",w\n',
             'x\r\ny,\\"z\t.de', "", "failed"),
            (["encode", "-k", "--csv", "--field=2"], '1,"x\ry.de"\n', "x\ry.de", "", "failed"),
        ]
        for args, text, name, ascii, said in CASES:
            for fmt in READERS:
                with self.subTest(fmt, args=args, text=text):
                    status, records, err = self.records(fmt, args, text.encode())
                    self.assertEqual(status, 0 if said == "ok" else 1)
                    self.assertEqual([(r["input"], r["ascii"], r["status"]) for r in records],
                                     [(name, ascii, said)])
        status, out, err = run(["encode", "--format=tsv"], (hostile + "\n").encode())
        self.assertIn(b'a,b"c\\\\d\\te.de', out)
        status, out, err = run(["encode", "-k", "--csv", "--field=2", "--format=tsv"],
                               b'1,"x\r\ny\\z",w\n')
        self.assertIn(b"\tx\\r\\ny\\\\z\t", out)

    def test_several_files_and_standard_input_under_one_header(self):
        first = self.write("first.txt", "bücher.de\n".encode())
        second = self.write("second, \"quoted\".txt", "\n例子.com\n".encode())
        for fmt in READERS:
            with self.subTest(fmt):
                status, records, err = self.records(
                    fmt, ["encode", first, "-", second], "münchen.de\n".encode())
                self.assertEqual(status, 0)
                self.assertEqual([(r["file"], str(r["line"]), r["ascii"]) for r in records], [
                    ("first.txt", "1", "xn--bcher-kva.de"),
                    ("(standard input)", "1", "xn--mnchen-3ya.de"),
                    ('second, "quoted".txt', "2", "xn--fsqu00a.com"),
                ])

    def test_line_numbers_hold_across_chunks(self):
        # Far more than one chunk of input, with blank lines and CR LF: each record must still
        # say its own line, as the workers number the lines of chunks converted out of order.
        lines = []
        for j in range(120000):
            lines.append("" if j % 7 == 3 else f"n{j}-bücher.de")
        text = "\r\n".join(lines).encode() + b"\r\n"
        want = [(j + 1, name) for j, name in enumerate(lines) if name]
        # Chunks of records are cut in pieces, between lines and never inside a CR LF.
        for args in (["encode"], ["encode", "-t"]):
            with self.subTest(args=args):
                status, out, err = run(args + ["--format=jsonl"], text)
                self.assertEqual((status, err), (0, ""))
                records = read_jsonl(out)
                self.assertEqual([(r["line"], r["input"]) for r in records], want)

    def test_a_cr_lf_cut_at_a_pause_adds_no_line_to_the_records(self):
        # Input that pauses after a CR gets its answer at once; the LF that follows belongs to
        # that CR, and in text it is written as a line break, but records hold no text.
        for args in (["encode", "-t"], ["encode", "--csv", "--field=2"]):
            with self.subTest(args=args):
                # The with closes the pipes, the one to read from too.
                with subprocess.Popen([IDNLIST] + args + ["--format=jsonl"],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE) as child:
                    child.stdin.write("1,bücher.de\r".encode())
                    child.stdin.flush()
                    first = child.stdout.readline()  # waits for the answer to the paused line
                    child.stdin.write("\n2,例子.com\n".encode())
                    child.stdin.close()
                    rest = child.stdout.read()
                    self.assertEqual(child.wait(timeout=60), 0)
                records = read_jsonl(first + rest)
                self.assertEqual([(r["line"], r["ascii"]) for r in records],
                                 [(1, "xn--bcher-kva.de"), (2, "xn--fsqu00a.com")])

    @unittest.skipUnless(ICU, "idnlist built without ICU")
    def test_standards_mode(self):
        status, out, err = run(["--uts46", "encode", "--format=jsonl"], b"B\xc3\xbccher.DE\n")
        record = read_jsonl(out)[0]
        self.assertEqual((record["ascii"], record["unicode"]), ("xn--bcher-kva.de", "bücher.de"))

    def test_bad_arguments(self):
        for args, said in [
            (["encode", "--format=xml"], "unknown format 'xml' (use text, tsv, csv or jsonl)"),
            (["encode", "--format"], "--format needs a value"),
            (["encode", "--text=yes"], "unknown option '--text=yes'"),
        ]:
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, out), (2, b""))
                self.assertIn(said, err)
        # Text stays the default, and --format text names it.
        self.assertEqual(run(["encode", "--format", "text"], "bücher.de\n".encode())[1],
                         b"xn--bcher-kva.de\n")


class Unique(unittest.TestCase):
    def test_each_name_once_in_either_form_or_case(self):
        CASES = [
            # args, input, output, dropped, of them only in another form or case
            ([], "Bücher.DE\nbücher.de\nxn--bcher-kva.de\nexample.com\nbücher.de\nEXAMPLE.COM\n"
                 "  bücher.de  \n\nexample.org\n",
             "Bücher.DE\nexample.com\nexample.org\n", 5, 3),
            # Plain Punycode keeps the case of the characters outside ASCII: Ü is not ü.
            ([], "BÜCHER.de\nbücher.de\n", "BÜCHER.de\nbücher.de\n", 0, 0),
            (["--uts46"], "BÜCHER.de\nbücher.de\nxn--bcher-kva.DE\nｂücher.de\n", "BÜCHER.de\n", 3, 3),
            ([], "a.de\na.de\na.de\n", "a.de\n", 2, 0),
        ]
        for args, text, want, dropped, otherwise in CASES:
            if "--uts46" in args and not ICU:
                continue
            with self.subTest(args=args, text=text):
                status, out, err = run(["unique"] + args, text.encode())
                self.assertEqual((status, out.decode()), (0, want))
                self.assertEqual(err, f"idnlist: {dropped} name{'' if dropped == 1 else 's'} dropped "
                                      f"as written before, {otherwise} of them only in another "
                                      "form or case\n")

    @unittest.skipUnless(ICU, "idnlist built without ICU")
    def test_across_files_and_with_failing_names(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "first.txt"), "wb") as f:
                f.write("bücher.de\nxn--zz!.de\n".encode())
            status, out, err = run(["unique", "--uts46", "first.txt", "-"],
                                   "xn--bcher-kva.de\nexample.com\n".encode(), cwd=folder)
            self.assertEqual((status, out), (1, "bücher.de\n".encode()))
            self.assertIn("first.txt:2: ", err)
            status, out, err = run(["unique", "--uts46", "-k", "first.txt", "-"],
                                   "xn--bcher-kva.de\nexample.com\n".encode(), cwd=folder)
            self.assertEqual((status, out), (1, "bücher.de\nexample.com\n".encode()))
            self.assertIn("1 name dropped", err)

    def test_many_names_in_many_chunks(self):
        # Keys are weighed in input order, chunk after chunk: the first of each name stays.
        names = [f"n{j % 50000}.bücher.de" for j in range(150000)]
        ascii_upper = lambda name: "".join(c.upper() if c.isascii() else c for c in name)
        text = "\n".join(ascii_upper(name) if j >= 50000 else name for j, name in enumerate(names))
        status, out, err = run(["unique"], text.encode())
        self.assertEqual(status, 0)
        self.assertEqual(out.decode().splitlines(), names[:50000])
        self.assertIn("100000 names dropped as written before, 50000 of them", err)

    def test_messages_stand_between_the_names_over_many_chunks(self):
        # Where one pipe shows both, each failing line's message stands after the names before it
        # and before those after it, however far behind the reader the names are weighed.
        lines = ["xn--zz!.de" if j % 9973 == 0 else f"n{j % 40000}.example"
                 for j in range(1, 120001)]
        done = subprocess.run([IDNLIST, "unique", "--uts46", "-k"], input="\n".join(lines).encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if b"without ICU" in done.stdout:
            self.skipTest("built without ICU")
        want, seen = [], set()
        for number, line in enumerate(lines, 1):
            if line.startswith("xn--zz"):
                want.append(f"idnlist: (standard input):{number}: ")
            elif line not in seen:
                seen.add(line)
                want.append(line)
        got = done.stdout.decode().splitlines()
        self.assertEqual(done.returncode, 1)
        self.assertEqual(len(got), len(want) + 1)
        for j, (line, start) in enumerate(zip(got, want)):
            if not line.startswith(start) or (start == line) != (not start.startswith("idnlist:")):
                self.fail(f"line {j + 1}: {line!r}, not {start!r}")
        self.assertEqual(got[-1], "idnlist: 79988 names dropped as written before, 0 of them only "
                                  "in another form or case")

    def test_refuses_what_it_does_not_do(self):
        for args, said in [(["-t"], "unique takes one name a line"),
                           (["--zone"], "unique takes one name a line"),
                           (["--format=csv"], "unique takes one name a line"),
                           # Both once did what -k does.
                           (["--on-error=keep"], "unique writes no failing name"),
                           (["-k", "--on-error=empty"], "unique writes no failing name")]:
            with self.subTest(args=args):
                status, out, err = run(["unique"] + args)
                self.assertEqual((status, out), (2, b""))
                self.assertIn(said, err)
        status, out, err = run(["unique", "--on-error=skip"], b"a.de\na.de\n")
        self.assertEqual((status, out), (0, b"a.de\n"))


TABLE = ('id,host,note\r\n'
         '1,bücher.de,"a, b. c. 例子.com"\r\n'
         '2,"  münchen.de ","say ""hi"",\nover two lines"\r\n'
         '3\r\n'
         '4,,empty\r\n'
         '5,"a""b.例子",x\r\n')


class Field(unittest.TestCase):
    def test_converts_one_field_and_keeps_every_other_byte(self):
        CASES = [
            (["encode", "--csv", "--field=host"], TABLE,
             'id,host,note\r\n'
             '1,xn--bcher-kva.de,"a, b. c. 例子.com"\r\n'
             '2,"  xn--mnchen-3ya.de ","say ""hi"",\nover two lines"\r\n'
             '3\r\n'
             '4,,empty\r\n'
             '5,"a""b.xn--fsqu00a",x\r\n'),
            # By number the first row is a row like the others: "host" encodes to itself.
            (["encode", "--csv", "--field=2"], TABLE.replace("id,host", "id,bücher.de"),
             None),
            (["decode", "--csv", "--field", "1", "--separator=;"],
             "xn--bcher-kva.de;xn--fsqu00a.com\n\"xn--mnchen-3ya.de;\";x\n",
             "bücher.de;xn--fsqu00a.com\n\"münchen.de;\";x\n"),
            # TSV has no quotes: a row is a line.
            (["encode", "--tsv", "--field=name"], "n\tname\tnote\n1\tbücher.de\t\"q\n2\t例子.com\tq\"\n",
             "n\tname\tnote\n1\txn--bcher-kva.de\t\"q\n2\txn--fsqu00a.com\tq\"\n"),
        ]
        for args, text, want in CASES:
            with self.subTest(args=args):
                status, out, err = run(args, text.encode())
                self.assertEqual((status, err), (0, ""))
                if want is None:
                    self.assertTrue(out.decode().startswith("id,xn--bcher-kva.de,note\r\n"))
                    continue
                self.assertEqual(out.decode(), want)
                if "--csv" in args and "--separator=;" not in args:
                    # What Python's csv reader reads is the table it read before, one field apart.
                    before = list(csv.reader(io.StringIO(text, newline="")))
                    after = list(csv.reader(io.StringIO(out.decode(), newline="")))
                    self.assertEqual([row[:1] + row[2:] for row in before],
                                     [row[:1] + row[2:] for row in after])

    def test_failing_fields(self):
        text = 'id,host\n1,xn--bcher-kva.de\n2,"xn--zz!.de"\n3,"bad"x,\n4,xn--fsqu00a.com\n'
        status, out, err = run(["decode", "--csv", "--field=host"], text.encode())
        self.assertEqual((status, out.decode()), (1, "id,host\n1,bücher.de\n"))
        self.assertEqual(err, "idnlist: (standard input):3: field 2: invalid digit character '!' "
                              "in \"xn--zz!.de\"\n")
        status, out, err = run(["decode", "-k", "--csv", "--field=host"], text.encode())
        self.assertEqual((status, out.decode()),
                         (1, 'id,host\n1,bücher.de\n2,"xn--zz!.de"\n3,"bad"x,\n4,例子.com\n'))
        self.assertIn(":4: field 2: the field goes on after its closing quote", err)

    def test_a_quote_never_closed_fails_its_row(self):
        # Such a quote runs to the end of the input: every row after it is inside its field. Those
        # rows once came out unconverted with exit status 0, and a closing quote was added to a
        # name the quote opened.
        head = "a,b,c\n1,bücher.de,x\n"
        converted = "a,b,c\n1,xn--bcher-kva.de,x\n"
        rest = '2,münchen.de,"never closed\n3,例子.com,y\n'
        CASES = [
            # args, input, output, the message after "(standard input):"
            ([], head + rest, converted, "3: field 2: the opening quote of field 3 is never closed"),
            (["-k"], head + rest, converted + rest, "3: field 2: the opening quote of field 3 "),
            # Where its fields end is not known: none is emptied.
            (["--on-error=empty"], head + rest, converted + rest, "3: field 2: the opening quote"),
            (["--on-error=skip"], head + rest, converted, "3: field 2: the opening quote"),
            # In the field converted, at the end of the input; a doubled quote closes nothing.
            (["-k"], head + '2,"münchen.de', converted + '2,"münchen.de',
             "3: field 2: its opening quote is never closed"),
            (["-k"], head + '2,"a""', converted + '2,"a""', "3: field 2: its opening quote"),
            # In a row too short to have the field, and in the header.
            (["-k"], head + '"2\n3,例子.com\n', converted + '"2\n3,例子.com\n',
             "3: field 2: the opening quote of field 1 is never closed"),
            (["-k", "--field=a"], 'a,"b\n1,bücher.de\n', 'a,"b\n1,bücher.de\n',
             '1: field 1: the opening quote of field 2 is never closed in ""b"'),
        ]
        for args, text, want, said in CASES:
            with self.subTest(args=args, text=text):
                field = [] if any(a.startswith("--field") for a in args) else ["--field=2"]
                status, out, err = run(["encode", "--csv"] + field + args, text.encode())
                self.assertEqual((status, out.decode()), (1, want))
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn("idnlist: (standard input):" + said, err)
        # A quote closed at the very end of the input is no such quote.
        self.assertEqual(run(["encode", "--csv", "--field=2"], '1,"bücher.de"'.encode())[:2],
                         (0, b'1,"xn--bcher-kva.de"'))
        status, out, err = run(["encode", "-k", "--csv", "--field=2", "--format=jsonl"],
                               (head + rest).encode())
        self.assertEqual(status, 1)
        self.assertEqual([(r["line"], r["column"], r["status"], r["input"]) for r in read_jsonl(out)],
                         [(1, 3, "ok", "b"), (2, 3, "ok", "bücher.de"),
                          (3, 14, "failed", '"never closed\n3,例子.com,y\n')])

    def test_bytes_that_are_not_utf8_end_the_table_at_their_line(self):
        # In the field converted, in a field before or after it, and on the second line of a
        # row whose quoted field holds a line break: the rows before are written, and the message
        # names the line of the bad byte. (It once named the line before.)
        head = b"1,a.de,x\n2,b\xc3\xbc.de,y\n"
        CASES = [
            (b"3,c\xff.de,z\n", "line 3, byte 23"),
            (b"3\xff,c.de,z\n", "line 3, byte 21"),
            (b"3,c.de,z\xff\n", "line 3, byte 28"),
            (b'3,c.de,"z\nw\xff"\n', "line 4, byte 31"),
            (b'3,"c\n\xff.de",z\n', "line 4, byte 25"),
        ]
        for tail, place in CASES:
            for records in ([], ["--format=tsv"]):
                with self.subTest(tail=tail, records=records):
                    status, out, err = run(["encode", "-k", "--csv", "--field=2"] + records,
                                           head + tail)
                    self.assertEqual(status, 2)
                    self.assertEqual(err, f"idnlist: (standard input): invalid UTF-8 at {place}\n")
                    if not records:
                        self.assertEqual(out.decode(), "1,a.de,x\n2,xn--b-eha.de,y\n")

    def test_field_numbers_of_any_length(self):
        # Ten digits or more were once refused as though they counted from 0.
        text = "1,bücher.de,例子.com\n2\n"
        CASES = [
            ("0000000002", "1,xn--bcher-kva.de,例子.com\n2\n"),
            ("03", "1,bücher.de,xn--fsqu00a.com\n2\n"),
            # Past the end of every row, however big: each row is left as it is.
            ("1000000000", text),
            ("18446744073709551615", text),
            ("18446744073709551616", text),
            ("9" * 400, text),
        ]
        for number, want in CASES:
            with self.subTest(number=number):
                status, out, err = run(["encode", "--csv", "--field=" + number], text.encode())
                self.assertEqual((status, out.decode(), err), (0, want, ""))
        status, out, err = run(["encode", "--csv", "--field=" + "9" * 30, "--format=jsonl"],
                               text.encode())
        self.assertEqual((status, out, err), (0, b"", ""))

    def test_records_say_where_the_field_stands(self):
        status, out, err = run(["encode", "--csv", "--field=host", "--format=jsonl"],
                               TABLE.encode())
        self.assertEqual(status, 0)
        self.assertEqual([(r["line"], r["column"], r["input"], r["ascii"]) for r in read_jsonl(out)], [
            (2, 3, "bücher.de", "xn--bcher-kva.de"),
            (3, 6, "münchen.de", "xn--mnchen-3ya.de"),
            (7, 4, 'a"b.例子', 'a"b.xn--fsqu00a'),
        ])

    def test_rows_hold_across_chunks(self):
        # Quoted fields with line breaks in them across many chunks: rows are never cut.
        rows = [f'{j},"n{j}.bücher.de","line\nbreak, {j}"' for j in range(60000)]
        text = "\r\n".join(rows) + "\r\n"
        status, out, err = run(["encode", "--csv", "--field=2"], text.encode())
        self.assertEqual((status, err), (0, ""))
        got = list(csv.reader(io.StringIO(out.decode(), newline="")))
        self.assertEqual(got, [[str(j), f"n{j}.xn--bcher-kva.de", f"line\nbreak, {j}"]
                               for j in range(60000)])

    def test_bad_arguments(self):
        for args, said in [
            (["--field=2"], "--field needs --csv or --tsv"),
            (["--csv"], "--csv and --tsv need --field"),
            (["--field=2", "--csv", "--tsv"], "--csv and --tsv exclude each other"),
            (["--field=0", "--csv"], "--field counts fields from 1"),
            (["--field=0000000000", "--csv"], "--field counts fields from 1"),
            (["--field=2", "--tsv", "--separator=;"], "--separator is for --csv"),
            (["--field=2", "--csv", "--separator=;;"], "--separator takes one byte"),
            (["--field=2", "--csv", "-t"], "--field excludes --text and --zone"),
        ]:
            with self.subTest(args=args):
                status, out, err = run(["encode"] + args)
                self.assertEqual(status, 2)
                self.assertIn(said, err)
        status, out, err = run(["encode", "--csv", "--field=nope"], b"a,b\n")
        self.assertEqual((status, out), (2, b""))
        self.assertIn("(standard input):1: no field is named \"nope\" in the first row", err)


if __name__ == "__main__":
    IDNLIST = os.path.abspath(sys.argv.pop(1))
    unittest.main()
