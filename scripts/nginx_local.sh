# Sourced by the hand-run scripts: nginx_start DIR ROOT [RATE] serves ROOT on a free loopback
# port with its configuration, logs and pid file in DIR; sets nginx_port and nginx_pid.
nginx_start() {
  local dir="$1" root="$2" rate="${3:-0}" user_line=""
  mkdir -p "$dir/tmp"
  nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  [ "$(id -u)" = 0 ] && user_line="user $(id -un);"
  cat > "$dir/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 64; }
http {
  access_log $dir/access.log;
  client_body_temp_path $dir/tmp/body; proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi; uwsgi_temp_path $dir/tmp/uwsgi; scgi_temp_path $dir/tmp/scgi;
  server { listen 127.0.0.1:$nginx_port; root $root; location / { limit_rate $rate; } }
}
CONF
  nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" -g 'daemon off;' &
  nginx_pid=$!
  for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && return 0; sleep 0.1; done
  echo "nginx did not start" >&2
  return 1
}

# A fake installation in DIR with a copy of the updater and a launcher that does nothing, and
# settings in DIR/user that point it at the local nginx.
patchling_install() {
  local dir="$1" build="$2"
  mkdir -p "$dir/install" "$dir/user/Brasswick/Pell Drift"
  cp "$build/bin/patchling" "$dir/install/"
  printf '#!/bin/sh\n' > "$dir/install/pelldrift"
  chmod +x "$dir/install/pelldrift"
  printf '[patchling]\nhost = "127.0.0.1"\nport = %s\n' "$nginx_port" > "$dir/user/Brasswick/Pell Drift/pelldrift.ini"
}
