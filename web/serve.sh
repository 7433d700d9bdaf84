#!/usr/bin/env bash
# `make serve-web`: the web build's page and the stage server together on the loopback. The
# stage server (127.0.0.1:8642, its database in the game's data directory, data/published/ as
# its first stages) is started unless one already answers there; the page is served by a plain
# static server, and its address names the stage server (?server=), which allows the page's
# origin (Access-Control-Allow-Origin: *). Ctrl-C stops both.
# Usage: web/serve.sh BUILD_DIR PAGE_DIR [PAGE_PORT]
set -u
build=$1
page=$2
page_port=${3:-8640}
host=127.0.0.1
port=8642
data="${XDG_DATA_HOME:-$HOME/.local/share}/halvo"
top=$(cd "$(dirname "$0")/.." && pwd)

answers() {
  local reply
  reply=$( { exec 3<>"/dev/tcp/$host/$port" &&
             printf 'GET /health HTTP/1.0\r\nHost: %s\r\n\r\n' "$host" >&3 &&
             timeout 2 cat <&3; } 2>/dev/null ) || return 1
  [[ "$reply" == *" 200 "* ]]
}

server_pid=
stop() {
  [[ -n "$server_pid" ]] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
}
trap stop EXIT
if ! answers; then
  mkdir -p "$data"
  "$build/halvo-stage-server" --db "$data/published-stages.sqlite" --listen "$host:$port" \
    --seed-dir "$top/data/published" >>"$data/stage-server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    answers && break
    kill -0 "$server_pid" 2>/dev/null || { echo "serve-web: the stage server did not start; see $data/stage-server.log" >&2; exit 1; }
    sleep 0.1
  done
fi

echo "serve-web: open http://$host:$page_port/?server=http://$host:$port (Ctrl-C stops)"
python3 -m http.server "$page_port" --bind "$host" --directory "$page"
