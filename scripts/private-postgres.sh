# Sourced by the load scripts: a private PostgreSQL cluster in a temporary
# folder, and the server settings for bots that register from one address.
# Sets work (the folder), db (the address), as_pg, free_port and
# stop_private_postgres; the caller removes $work.
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d /tmp/"${PRIVATE_POSTGRES_NAME:-pixora-load}".XXXXXX)
chmod 777 "$work"
as_pg() { if [ "$(id -u)" = 0 ]; then su nobody -s /bin/sh -c "$*"; else sh -c "$*"; fi; }
free_port() { python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }
stop_private_postgres() { as_pg "$bin/pg_ctl -D $work/data -m immediate stop" >/dev/null 2>&1 || true; }
pgport=$(free_port)
as_pg "$bin/initdb -D $work/data -U pixora --auth=trust" >/dev/null
pgopts="-k $work -p $pgport -c listen_addresses=127.0.0.1 -c max_connections=200"
as_pg "$bin/pg_ctl -D $work/data -l $work/pg.log -w -o '$pgopts' start" >/dev/null
as_pg "$bin/createdb -h 127.0.0.1 -p $pgport -U pixora pixora"
db="postgresql://pixora@127.0.0.1:$pgport/pixora"
# Bots register from one address: no registration limit; the cheap hash.
sed -e 's/^registrations_per_address = .*/registrations_per_address = 0/' \
    -e 's/^registrations_per_second = .*/registrations_per_second = 0/' \
    -e 's/^fast_hashing = .*/fast_hashing = true/' config/server.toml >"$work/server.toml"
