#!/usr/bin/env bash
# kavendo-client bench against kavendo-server on a large shop: 10 connections looking films up
# by number, beside the raw request/response baseline over the same transport.
#   bench/rpc_load.sh [FILMS] [MEMBERS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
films=${1:-100000}
members=${2:-50000}
seconds=${3:-5}
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF \
  -DKV_BUILD_BENCH=ON -DKV_BUILD_APP=OFF >/dev/null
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
echo "TCP, port $port"
"$build/tools/kavendo-client" --server "127.0.0.1:$port" bench --connections 10 \
  --seconds "$seconds" --max-film "$films"
echo "Local socket"
"$build/tools/kavendo-client" --data "$dir" bench --connections 10 --seconds "$seconds" \
  --max-film "$films"
