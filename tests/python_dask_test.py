"""A Dask DataFrame column through idnlist.encode on a LocalCluster of two worker processes, as an
analyst would run it; the result must be what the CLI gives for the same names.

    IDNLIST_PATH=build/cli/idnlist python3 tests/python_dask_test.py

The workers import idnlist themselves: from PYTHONPATH (CTest sets it), or where pip put it.
"""
import os
import subprocess
import unittest

try:
    import dask.dataframe
    import pandas
    from dask.distributed import Client, LocalCluster
except ImportError:
    dask = None

import idnlist

NAMES = ["münchen.de", "例子.测试", "😀.com", "bücher.example", "пример.рф", "plain.example",
         "ελλάδα.gr", "日本語.jp"]


@unittest.skipIf(dask is None, "Dask, distributed or pandas is not installed")
class DaskColumn(unittest.TestCase):
    def test_map_partitions_on_two_worker_processes_gives_what_the_cli_gives(self):
        names = [f"{i}.{NAMES[i % len(NAMES)]}" for i in range(2000)]
        frame = dask.dataframe.from_pandas(pandas.DataFrame({"host": names}), npartitions=8)
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            encoded = frame["host"].map_partitions(idnlist.encode, meta=("host", "object"))
            result = encoded.compute()
            # Each worker process ran some of the partitions with a module of its own.
            workers = client.run(lambda: os.getpid())
            self.assertEqual(len(workers), 2)
        cli = subprocess.run([os.environ["IDNLIST_PATH"], "encode"], input="\n".join(names) + "\n",
                             text=True, capture_output=True, check=True).stdout.splitlines()
        self.assertEqual(result.tolist(), cli)
        self.assertEqual(list(result.index), list(range(len(names))))


if __name__ == "__main__":
    unittest.main()
