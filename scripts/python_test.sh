#!/usr/bin/env bash
# Installs the Python module as a user would, with pip install . into a virtual environment that
# sees Debian's pandas and Dask, without an index (the build backend needs none), then runs its
# tests against the installed module: the module's own and a Dask LocalCluster of two worker
# processes, beside the CLI. Installs what it needs. CI runs it as a stage.
#
#   scripts/python_test.sh [BUILD_DIR]     (default: build-python/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-python}")

"$root/scripts/install_packages.sh" cmake make g++ libicu-dev pybind11-dev python3-dev \
  python3-venv python3-pandas python3-dask python3-distributed

# Debian's Python, whatever else comes first on PATH: its pandas and Dask are the ones installed.
python=/usr/bin/python3
rm -rf "$build/venv"
mkdir -p "$build"
"$python" -m venv --system-site-packages "$build/venv"
echo "== pip install --no-index . ($build)"
"$build/venv/bin/pip" install --no-index --quiet \
  --config-settings build-dir="$build/module" "$root"
cmake --build "$build/module" --target idnlist -j"$(nproc)" >/dev/null

echo "== the installed module"
cd "$build"  # away from the source tree, so only the installed module can be imported
export IDNLIST_PATH=$build/module/cli/idnlist
where=$("$build/venv/bin/python" -c 'import idnlist; print(idnlist.__file__)')
echo "$where"
case $where in
  "$build/venv/"*) ;;
  *) echo "!! idnlist was imported from $where, not from the virtual environment" >&2; exit 1 ;;
esac
# The Dask test skips where Dask is missing; here it must run.
"$build/venv/bin/python" -c 'import dask.dataframe, dask.distributed, pandas'
"$build/venv/bin/python" "$root/tests/python_module_test.py"
echo "== a Dask column on a LocalCluster of two worker processes"
"$build/venv/bin/python" "$root/tests/python_dask_test.py" -v
