#!/usr/bin/env bash
# VORTANO ZEST set-up on Debian 12.
#   ./setup.sh run    install what is needed, build, lay out the program folder and start the program
#   ./setup.sh test   install what is needed, build with the sanitizers and run every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang
  qt6-base-dev qt6-base-dev-tools libgl-dev libzip-dev libsodium-dev
  fonts-liberation2 xdg-utils qt6-translations-l10n
  lld
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libclang-rt-14-dev
  python3 python3-dbfread python3-dbf python3-stdnum
  unzip zip zbar-tools zint poppler-utils imagemagick tesseract-ocr tesseract-ocr-ita
  cups printer-driver-cups-pdf
  python3-pil
  strace
  xvfb libxcb-damage0-dev
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  fi
}

# A private CUPS server with a PDF-writing queue, so the printer path is tested on a real queue.
# It listens only on its own socket and is stopped when the script ends. As root (CI) a queue that
# does not start stops the run; otherwise the queue's test is skipped unless CUPS_SERVER names one.
start_print_queue() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "not root: no private print queue is started" >&2
    return 0
  fi
  local folder
  folder=$(mktemp -d /tmp/zest-cups.XXXXXX)
  trap "pkill -f '$folder/root/cupsd.conf' || true" EXIT
  if ! sh tests/foundation/cups-pdf-queue.sh "$folder" >"$folder/start.log" 2>&1; then
    cat "$folder/start.log" >&2
    echo "the private print queue did not start" >&2
    exit 1
  fi
  export CUPS_SERVER="$folder/run/cups.sock"
}

# Minutes and seconds since the script started, for the stage lines of the log.
elapsed() { printf '%d:%02d' $((SECONDS / 60)) $((SECONDS % 60)); }

jobs=$(nproc)
case "${1:-}" in
  run)
    install_packages "${PACKAGES[@]}"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEST_TESTS=OFF
    cmake --build build -j "$jobs"
    exec build/program/vortano
    ;;
  test)
    install_packages "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEST_SANITIZE=ON -DZEST_BENCH=ON
    cmake --build build-test -j "$jobs"
    echo "== built ($(elapsed))"
    if [ -x tests/fuzz/run.sh ]; then
      ZEST_FUZZ_JOBS="$jobs" tests/fuzz/run.sh
      echo "== fuzzed ($(elapsed))"
    fi
    start_print_queue
    ctest --test-dir build-test --output-on-failure -j "$jobs"
    echo "== tested ($(elapsed))"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
