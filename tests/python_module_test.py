"""The Python module as a caller has it: import idnlist, lists and pandas Series in and out.

Run with the build's module on PYTHONPATH (CTest sets it), or after pip install.
"""
import math
import os
import subprocess
import unittest

import idnlist

try:
    import pandas
except ImportError:
    pandas = None

# CTest says IDNLIST_ICU=OFF for a build without ICU, whose check and uts46=True fail every name.
ICU = os.environ.get("IDNLIST_ICU") != "OFF"

KNOWN = [
    ("münchen.de", "xn--mnchen-3ya.de"),
    ("例子.测试", "xn--fsqu00a.xn--0zwm56d"),
    ("😀.com", "xn--e28h.com"),
    ("bücher。example", "xn--bcher-kva.example"),
    ("plain.example", "plain.example"),
    ("", ""),
]


class Conversion(unittest.TestCase):
    def test_known_names_encode_and_decode_back(self):
        unicode = [u for u, _ in KNOWN]
        ace = [a for _, a in KNOWN]
        self.assertEqual(idnlist.encode(unicode), ace)
        self.assertEqual(idnlist.decode(ace), [u.replace("。", ".") for u in unicode])

    def test_an_empty_list_gives_an_empty_list(self):
        self.assertEqual(idnlist.encode([]), [])
        self.assertEqual(idnlist.check([], keep_going=True), ([], []))

    def test_takes_any_iterable_and_keeps_none_and_nan(self):
        self.assertEqual(idnlist.encode(n for n in ("münchen.de", None)),
                         ["xn--mnchen-3ya.de", None])
        self.assertEqual(idnlist.encode(("a.de", math.nan)), ["a.de", None])

    @unittest.skipUnless(ICU, "idnlist built without ICU")
    def test_standards_mode(self):
        self.assertEqual(idnlist.encode(["Bücher.DE", "faß.de"], uts46=True),
                         ["xn--bcher-kva.de", "xn--fa-hia.de"])
        with self.assertRaisesRegex(idnlist.Error, r"^element 0 \('-a\.de'\): .*hyphen"):
            idnlist.encode(["-a.de"], uts46=True)

    # Many chunks of the worker pool: every name must come back in its place.
    def test_a_long_list_comes_back_in_order(self):
        names = [f"bücher{i}.example" for i in range(50000)]
        encoded = idnlist.encode(names)
        self.assertEqual(len(encoded), len(names))
        self.assertEqual(idnlist.decode(encoded), names)
        self.assertEqual(encoded[12345], idnlist.encode([names[12345]])[0])


class Failures(unittest.TestCase):
    def test_first_failing_element_raises_with_where_and_why(self):
        with self.assertRaises(idnlist.Error) as raised:
            idnlist.decode(["a.de", "xn--a!.com", "xn--b!.com"])
        error = raised.exception
        self.assertIsInstance(error, ValueError)
        self.assertEqual((error.index, error.name, error.reason),
                         (1, "xn--a!.com", "invalid digit character '!'"))
        self.assertEqual(str(error), "element 1 ('xn--a!.com'): invalid digit character '!'")

    def test_keep_going_gives_none_there_and_every_failure(self):
        results, failures = idnlist.decode(["xn--a!.com", "xn--mnchen-3ya.de", "\ud800.de"],
                                           keep_going=True)
        self.assertEqual(results, [None, "münchen.de", None])
        self.assertEqual(failures, [
            (0, "xn--a!.com", "invalid digit character '!'"),
            (2, "\ud800.de", "holds the lone surrogate U+D800, which no domain name can"),
        ])
        self.assertEqual(idnlist.encode(["a.de"], keep_going=True), (["a.de"], []))

    def test_what_is_not_a_name_is_a_type_error(self):
        with self.assertRaisesRegex(TypeError, "element 1 is bytes, not str"):
            idnlist.encode(["a.de", b"b.de"])

    def test_a_single_str_is_no_list_of_names(self):
        with self.assertRaisesRegex(TypeError, "list of str, not a str"):
            idnlist.encode("münchen.de")

    def test_keywords_only(self):
        with self.assertRaises(TypeError):
            idnlist.encode(["a.de"], True)


@unittest.skipUnless(ICU, "idnlist built without ICU")
class Check(unittest.TestCase):
    def test_findings_for_each_name_and_none_for_the_clean(self):
        self.assertEqual(idnlist.check(["аррӏе.com", "bücher.de", "pаypal.com", None]), [
            ['label 1 is all Cyrillic and reads as the Latin "appie"'],
            [],
            ['label 1 mixes Latin and Cyrillic and reads as "paypal"'],
            None,
        ])


@unittest.skipIf(ICU, "idnlist built with ICU")
class WithoutIcu(unittest.TestCase):
    # Each says what it was that needed ICU: a check was once told about the standards mode.
    def test_each_says_what_needs_icu(self):
        for call, needs in [(lambda: idnlist.check(["a.de"]), "which check needs"),
                            (lambda: idnlist.encode(["a.de"], uts46=True),
                             "which the standards mode needs")]:
            with self.assertRaises(idnlist.Error) as raised:
                call()
            self.assertIn(needs, str(raised.exception))


@unittest.skipIf(pandas is None, "pandas is not installed")
class Series(unittest.TestCase):
    def test_a_series_comes_back_with_its_index_and_name(self):
        names = pandas.Series(["münchen.de", None, "例子.测试"], index=[10, 20, 30], name="host")
        encoded = idnlist.encode(names)
        self.assertIsInstance(encoded, pandas.Series)
        self.assertEqual(list(encoded.index), [10, 20, 30])
        self.assertEqual(encoded.name, "host")
        self.assertEqual(encoded.tolist(), ["xn--mnchen-3ya.de", None, "xn--fsqu00a.xn--0zwm56d"])

    # A column of pandas' "string" type holds pandas.NA for a missing value, not None or NaN;
    # it was once refused as "element 1 is NAType, not str".
    def test_a_string_column_keeps_its_missing_values(self):
        names = pandas.Series(["münchen.de", None], dtype="string")
        self.assertEqual(idnlist.encode(names).tolist(), ["xn--mnchen-3ya.de", None])

    def test_failures_name_the_label(self):
        names = pandas.Series(["a.de", "xn--a!.com"], index=["x", "y"])
        with self.assertRaisesRegex(idnlist.Error, r"^element 'y' \('xn--a!\.com'\)"):
            idnlist.decode(names)
        results, failures = idnlist.decode(names, keep_going=True)
        self.assertEqual(results.tolist(), ["a.de", None])
        self.assertEqual([f[0] for f in failures], ["y"])


@unittest.skipUnless(os.environ.get("IDNLIST_PATH"), "IDNLIST_PATH names no idnlist")
class SameAsTheCli(unittest.TestCase):
    def test_the_examples_list(self):
        cli = os.environ["IDNLIST_PATH"]
        names = [u for u, _ in KNOWN if u]
        commands = [["encode"], ["decode"]] + ([["encode", "--uts46"]] if ICU else [])
        for command in commands:
            given = names if command[0] == "encode" else idnlist.encode(names)
            out = subprocess.run([cli, *command], input="\n".join(given) + "\n", text=True,
                                 capture_output=True, check=True).stdout
            module = getattr(idnlist, command[0])(given, uts46="--uts46" in command)
            self.assertEqual(out.splitlines(), module, command)


if __name__ == "__main__":
    unittest.main()
