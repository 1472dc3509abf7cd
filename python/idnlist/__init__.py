"""Converts domain names between their Unicode and ACE (xn--) forms, many at a time.

Each function takes a list of str (or any iterable of them) or a pandas Series, and gives a
list, or a Series with the same index and name. None, and NaN or pandas.NA in a Series, stays
None. The names are converted on a pool of threads, one per CPU the process may run on, with
the interpreter's lock released.

A name that cannot be converted raises idnlist.Error (a ValueError), which says which element
and why. With keep_going=True the function returns (results, failures) instead: None in results
where a name failed, and in failures an (index, name, reason) for each, index being the
element's position, or its label in a Series.

    >>> idnlist.encode(["münchen.de", "例子.测试"])
    ['xn--mnchen-3ya.de', 'xn--fsqu00a.xn--0zwm56d']

The functions are plain Python functions, so Dask and Spark can send them to their workers:
    frame["host"].map_partitions(idnlist.encode, meta=("host", "object"))
"""
from idnlist import _idnlist
from idnlist._idnlist import Error

__all__ = ["Error", "encode", "decode", "check"]


def encode(names, *, uts46=False, keep_going=False):
    """The ACE form of each name: 'münchen.de' -> 'xn--mnchen-3ya.de'.

    With uts46=True, by the rules browsers and registries apply (IDNA 2008 as UTS #46 maps it:
    case mapping, normalisation, the hyphen, bidi, joiner, character and length rules).
    """
    return _idnlist.encode(names, uts46=uts46, keep_going=keep_going)


def decode(names, *, uts46=False, keep_going=False):
    """The Unicode form of each name: 'xn--mnchen-3ya.de' -> 'münchen.de'."""
    return _idnlist.decode(names, uts46=uts46, keep_going=keep_going)


def check(names, *, uts46=False, keep_going=False):
    """What could make each name pass for another: a list of findings, empty for a clean name.

    'pаypal.com' (with a Cyrillic а) -> ['label 1 mixes Latin and Cyrillic and reads as "paypal"']
    """
    return _idnlist.check(names, uts46=uts46, keep_going=keep_going)
