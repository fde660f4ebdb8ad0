#!/usr/bin/env bash
# Builds the fuzz target with clang in build-fuzz and runs it for a bounded time over seeds
# written by the engine (and by python-dbf when it is there). Exits non-zero on a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-fuzz
seconds=${ZEST_FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEST_FUZZ=ON -DZEST_TESTS=OFF -DZEST_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build "$build" --target fuzz_dbf -j "${ZEST_FUZZ_JOBS:-3}"

seeds=$build/fuzz-seeds
corpus=$build/fuzz-corpus
mkdir -p "$seeds" "$corpus"
ZEST_FUZZ_SEEDS=$seeds "$build/tests/fuzz/fuzz_dbf" -runs=0 "$seeds" >/dev/null 2>&1

if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import dbf' 2>/dev/null; then
  /usr/bin/python3 - "$seeds" <<'PY'
import os, sys, tempfile, dbf
out = sys.argv[1]
with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, 'P.dbf')
    t = dbf.Table(path, 'NOME C(20); SALDO N(12,2); NOTE M; OK L; DATA D', dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append(('Rossi', 12.5, 'nota ' * 150, True, None))
    t.append(('Bianchi', None, '', False, None))
    t.close()
    data = open(path, 'rb').read() + b'\n--DBT--\n' + open(os.path.join(d, 'P.dbt'), 'rb').read()
    open(os.path.join(out, 'python-dbf-db3'), 'wb').write(data)
PY
fi

cd "$build"
"$build/tests/fuzz/fuzz_dbf" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -artifact_prefix="$build/fuzz-crash-" "$corpus" "$seeds"
