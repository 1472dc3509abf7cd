#!/usr/bin/env python3
"""idnlist unique through the real program: each name once in either form or case, across files,
among failing names and over many chunks.

    tests/idnlist_unique_test.py IDNLIST
"""
import os
import subprocess
import sys
import tempfile
import unittest

# Its sibling is imported from the source tree, which a run must leave as it was.
sys.dont_write_bytecode = True

import idnlist_process  # noqa: E402
from idnlist_process import ICU, run  # noqa: E402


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

    def test_names_after_a_file_that_ends_early_are_not_counted_seen(self):
        # The chunks after bad bytes are weighed beside the one holding them, but never written:
        # a later file's names are new however often the first file held them after that point.
        first = "".join(f"a{j}.example\n" for j in range(1000)).encode() + b"b\xff.example\n" + \
            "".join(f"x{j}.example\n" for j in range(200000)).encode()
        later = "".join(f"x{j}.example\n" for j in range(0, 200000, 1000))
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "first.txt"), "wb") as f:
                f.write(first)
            status, out, err = run(["unique", "-k", "first.txt", "-"], later.encode(), cwd=folder)
        self.assertEqual(status, 2)
        self.assertEqual(out.decode(), "".join(f"a{j}.example\n" for j in range(1000)) + later)
        self.assertIn("first.txt: invalid UTF-8 at line 1001,", err)
        self.assertIn("idnlist: 0 names dropped", err)

    def test_messages_stand_between_the_names_over_many_chunks(self):
        # Where one pipe shows both, each failing line's message stands after the names before it
        # and before those after it, however far behind the reader the names are weighed.
        lines = ["xn--zz!.de" if j % 9973 == 0 else f"n{j % 40000}.example"
                 for j in range(1, 120001)]
        done = subprocess.run([idnlist_process.IDNLIST, "unique", "--uts46", "-k"], input="\n".join(lines).encode(),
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

if __name__ == "__main__":
    idnlist_process.IDNLIST = os.path.abspath(sys.argv.pop(1))
    unittest.main()
