#!/usr/bin/env bash
# kavendo-client bench against kavendo-server on a large shop: film look-ups by number at 1 and
# at 10 connections, interleaved with a plain single-threaded echo of the same PDU sizes over the
# same transport, and the machine's load before each run.
#   bench/rpc_load.sh [FILMS] [MEMBERS] [SECONDS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
films=${1:-100000}
members=${2:-50000}
seconds=${3:-3}
rounds=${4:-3}
build=${KV_BENCH_BUILD:-build/rel}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF \
  -DKV_BUILD_BENCH=ON -DKV_BUILD_APP=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target kavendo-server kavendo-client bench_rpc_make_shop >/dev/null

dir=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

"$build/bench/bench_rpc_make_shop" "$dir" "$films" "$members"
"$build/tools/kavendo-server" --data "$dir" --tcp-port 0 >"$dir/server.out" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$dir/Autohandle_rpct" ] && break; sleep 0.1; done
port=$(sed -n 's/^ncacn_ip_tcp:127.0.0.1\[\([0-9]*\)\]$/\1/p' "$dir/Autohandle_rpct")
for connections in 1 10; do
  echo "TCP, port $port; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build/tools/kavendo-client" --server "127.0.0.1:$port" bench --connections "$connections" \
    --seconds "$seconds" --rounds "$rounds" --max-film "$films"
  echo "Local socket; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build/tools/kavendo-client" --data "$dir" bench --connections "$connections" \
    --seconds "$seconds" --rounds "$rounds" --max-film "$films"
done
