#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for its share of a bounded time
# over seeds written by the engine (and by python-dbf when it is there). Exits non-zero on a
# crash, a leak or any undefined behaviour (the engine is built so that it stops at the first).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-fuzz
seconds=${ZEST_FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEST_FUZZ=ON -DZEST_TESTS=OFF -DZEST_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build "$build" --target fuzz_dbf fuzz_query fuzz_tags fuzz_model -j "${ZEST_FUZZ_JOBS:-3}"

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Seeds and corpus of one target, seeds written by the target itself.
prepare() {
  mkdir -p "$build/fuzz-seeds-$1" "$build/fuzz-corpus-$1"
  ZEST_FUZZ_SEEDS="$build/fuzz-seeds-$1" "$build/tests/fuzz/fuzz_$1" -runs=0 "$build/fuzz-seeds-$1" >/dev/null 2>&1
}
prepare dbf
prepare query
prepare tags

if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import dbf' 2>/dev/null; then
  /usr/bin/python3 - "$build/fuzz-seeds-dbf" <<'PY'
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

# The file reader and the engine's model take the largest shares of the time; the others the rest.
run() {
  "$build/tests/fuzz/fuzz_$1" -max_total_time="$2" -max_len="$3" -timeout=10 \
    -artifact_prefix="$build/fuzz-crash-$1-" "$build/fuzz-corpus-$1" "$build/fuzz-seeds-$1"
}
cd "$build"
run dbf $((seconds * 3 / 10)) 16384
run query $((seconds * 2 / 10)) 4096
run tags $((seconds * 2 / 10)) 16384
# Random saves against the model, seed after seed from a random one (printed on a failure).
"$build/tests/fuzz/fuzz_model" $((seconds * 3 / 10))
