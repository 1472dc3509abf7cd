#!/usr/bin/env python3
"""One field of a CSV or TSV table through the real idnlist (--field): that field converted and
every other byte kept, its records, and what it refuses.

    tests/idnlist_field_test.py IDNLIST
"""
import csv
import io
import os
import sys
import unittest

# Its sibling is imported from the source tree, which a run must leave as it was.
sys.dont_write_bytecode = True

import idnlist_process  # noqa: E402
from idnlist_process import READERS, read_jsonl, run  # noqa: E402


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

    def test_a_failing_records_message_is_that_of_standard_error(self):
        # The record's message is standard error's without its place and the quoted name, for a
        # list's names and text's as for a field's; a field's once lacked its "field N: ".
        table = ('id,host,note\n1,xn--zz!.de,x\n2,"a.de"b,y\n3,"two\nlines.de",z\n'
                 '4,bücher.de,"never closed\n')
        CASES = [
            (["decode"], "xn--zz!.de\nbücher.de\n"),
            (["decode", "-t"], "see xn--zz!.de, or xn--a.de\n"),
            (["encode", "--csv", "--field=host"], table),
            (["encode", "--csv", "--field=002"], table),
            (["encode", "--csv", "--field=1"], 'x\n"y\n'),
        ]
        for args, text in CASES:
            for format in ("jsonl", "csv"):
                with self.subTest(args=args, format=format):
                    status, out, err = run(args + ["-k", "--format=" + format], text.encode())
                    self.assertEqual(status, 1)
                    said = []
                    for line in err.splitlines():
                        self.assertTrue(line.startswith("idnlist: (standard input):"), line)
                        rest = line.partition(": ")[2].partition(": ")[2]
                        said.append(rest.rpartition(' in "')[0])
                    failed = [r["message"] for r in READERS[format](out) if r["status"] == "failed"]
                    self.assertEqual(failed, said)
                    if "--csv" in args:
                        self.assertTrue(all(m.startswith("field ") for m in failed), failed)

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
    idnlist_process.IDNLIST = os.path.abspath(sys.argv.pop(1))
    unittest.main()
