#!/usr/bin/env python3
"""idnlist --format=tsv|csv|jsonl through the real program, its records read back by Python's csv
and json modules; and, as one test of CTest's, the tests of idnlist unique and of one field of a
CSV or TSV table (--field), each in a file of its own beside this one.

    tests/idnlist_records_test.py IDNLIST
"""
import os
import subprocess
import sys
import tempfile
import unittest

# Its siblings are imported from the source tree, which CTest's runs must leave as it was.
sys.dont_write_bytecode = True

import idnlist_process  # noqa: E402
from idnlist_field_test import Field  # noqa: E402,F401  (run here too)
from idnlist_process import ICU, READERS, read_jsonl, run, short  # noqa: E402
from idnlist_unique_test import Unique  # noqa: E402,F401  (run here too)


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
                with subprocess.Popen([idnlist_process.IDNLIST] + args + ["--format=jsonl"],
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

if __name__ == "__main__":
    idnlist_process.IDNLIST = os.path.abspath(sys.argv.pop(1))
    unittest.main()
