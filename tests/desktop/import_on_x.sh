#!/usr/bin/env bash
# The real program on a real X server, driven from outside with keyboard
# events as a user would: from the information page through server, database,
# file and company and the options to a committed import of a sample file;
# then the entries in the ledger are checked.
#   import_on_x.sh LEDGERIMPORT SAMPLEFILES SOURCE_DIR
# Needs the stand-in server of scripts/test.sh (LEDGER_SOCKET, LEDGER_PORT, LEDGER_DIR).
set -euo pipefail

wizard=$1
samplefiles=$2
src=$3
: "${LEDGER_SOCKET:?no stand-in server}" "${LEDGER_PORT:?}" "${LEDGER_DIR:?}"

work=$(mktemp -d)
db="desktop_$$"
xpid=""
wpid=""
psql_db() {
  /usr/lib/postgresql/15/bin/psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$LEDGER_SOCKET" -p "$LEDGER_PORT" -U "$(id -un)" "$@"
}
cleanup() {
  [ -n "$wpid" ] && kill "$wpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  psql_db -d master -c "delete from oskanodbreg where dbnazwa = '$db'" >/dev/null 2>&1 || true
  psql_db -d postgres -c "drop database if exists \"$db\" with (force)" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    for id in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
      echo "  window: $(xdotool getwindowname "$id")" >&2
    done
  fi
  [ -f "$work/wizard.log" ] && sed 's/^/  wizard: /' "$work/wizard.log" >&2
  exit 1
}

# Polls (no fixed pauses) until the command succeeds, for up to 60 s.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 1 300); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  fail "timed out waiting for $what"
}

bash "$src/scripts/create-ledger.sh" "$LEDGER_DIR" "$db" --demo >/dev/null
# The sample file's contractors, known to company 1, so that no contractor
# question comes up.
psql_db -d "$db" -c "insert into kontrahent (id_kontrahenta, id_firmy, NAZWA, NAZWA_PELNA, NIP, NIPl, SYM_KRAJU, PLATNIK_VAT,
  ODBIORCA, DOSTAWCA, KontrahentUE, PESEL) values
  (101, 1, 'Hurtownia Łódź', 'Hurtownia Łódź Sp. z o.o.', '725-100-20-30', '7251002030', 'PL', 1, 1, 1, 0, ''),
  (102, 1, 'Jan Kowalski Usługi', 'Jan Kowalski Usługi', '526-200-30-40', '5262003040', 'PL', 1, 1, 1, 0, ''),
  (103, 1, 'Żabka Sklep', 'Żabka Sklep', '951-300-40-50', '9513004050', 'PL', 1, 1, 1, 0, '')"

"$samplefiles" "$work/samples" >/dev/null
file="$work/samples/sprzedaz_format11.rvm"
[ -f "$file" ] || fail "no sample file $file"
records=$(($(wc -l <"$file") - 1))

# The data directory the administration library stand-in names, with the
# server and database remembered from an earlier run.
data="$work/data"
mkdir -p "$data"
printf '[DATABASE]\r\nActivate=1\r\nServer=%s,%s\r\nDBName=%s\r\n' "$LEDGER_SOCKET" "$LEDGER_PORT" "$db" >"$data/Admin_init.ini"
export OSKANO_DATA_PATH="$data"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
wait_until "the X server" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM

"$wizard" >"$work/wizard.log" 2>&1 &
wpid=$!

title="Import zapisów księgowych z ZQ-Stova / ZQ-Pellio"
wait_until "the wizard's window" xdotool search --onlyvisible --name "$title"
win=$(xdotool search --onlyvisible --name "$title" | head -n1)
# No window manager runs: the window is given the focus directly.
press() { xdotool windowfocus --sync "$win" && xdotool key --clearmodifiers "$@"; }
sessions() {
  [ "$(psql_db -d postgres -c "select count(*) from pg_stat_activity where application_name like '%Konwerter ZQ-Rovel%' and datname = '$1'")" -gt 0 ]
}

# The wizard's sessions on a database, with their state and last statement's start.
activity() {
  psql_db -d postgres -c "select count(*) || string_agg(pid || state || query_start, ',' order by pid) from pg_stat_activity
    where application_name like '%Konwerter ZQ-Rovel%' and datname = '$1'"
}
# A step is over when the wizard's sessions have been idle and unchanged for a while.
settled() {
  local last="" now same=0
  for _ in $(seq 1 150); do
    now=$(activity "$1")
    if [ "$now" = "$last" ] && [[ "$now" != *active* ]]; then
      same=$((same + 1))
      [ "$same" -ge 4 ] && return 0
    else
      same=0
    fi
    last=$now
    sleep 0.25
  done
  return 1
}
# Polls for up to the given seconds; no failure.
within() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 5))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  return 1
}

# A window that is mapped may not take keys yet: the first presses are
# repeated until the server page has connected.
for attempt in 1 2 3 4; do
  press alt+d                                 # information -> server
  sleep 0.5
  press alt+d                                 # server: connects to master, lists the databases
  if within 15 bash -c "$(declare -f psql_db sessions); sessions master || sessions $db"; then break; fi
  [ "$attempt" -lt 4 ] || fail "the server page did not connect"
done
sessions "$db" || press alt+d                 # database: connects to the remembered one
wait_until "the connection to $db" sessions "$db"
settled "$db" || fail "the database page did not finish"
xdotool windowfocus --sync "$win"
xdotool type --delay 20 "$file"                # the file field has the focus on its page
press alt+i                                   # file and company -> options
sleep 0.5

# Esc while the import waits for the ledger (another session holds kraje):
# the run stops, nothing is imported, and the wizard stays on the screen.
psql_db -d "$db" -c "begin; lock table kraje in access exclusive mode; select pg_sleep(3); commit;" >/dev/null &
locker=$!
kraje_locks() {
  [ "$(psql_db -d "$db" -c "select count(*) from pg_locks where relation = 'kraje'::regclass and granted = $1")" -gt 0 ]
}
wait_until "the lock on kraje" kraje_locks true
press alt+i                                   # options: the import, which waits
wait_until "the import to wait for kraje" kraje_locks false
press Escape
wait "$locker" || fail "the session holding kraje failed"
settled "$db" || fail "the stopped import did not finish"
xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || fail "the wizard closed under the import"
kill -0 "$wpid" 2>/dev/null || fail "the program ended under the import"
xdotool search --onlyvisible --name "^Informacja$" >/dev/null 2>&1 && fail "the import was not stopped"
stopped=$(psql_db -d "$db" -c "select count(*) from rv_zapis where nr_dokumentu like 'FV/11/%'")
[ "$stopped" -eq 0 ] || fail "the stopped import left $stopped entries"
press alt+w                                   # report -> options

press alt+i                                   # options: the import
for _ in $(seq 1 600); do
  xdotool search --onlyvisible --name "^Informacja$" >/dev/null 2>&1 && break
  xdotool search --onlyvisible --name "^Uwaga$" >/dev/null 2>&1 && fail "a warning instead of the import"
  sleep 0.2
done
xdotool search --onlyvisible --name "^Informacja$" >/dev/null 2>&1 || fail "no success box"

count=$(psql_db -d "$db" -c "select count(*) from rv_zapis where id_firmy = 1 and nr_dokumentu like 'FV/11/%'")
[ "$count" -eq "$records" ] || fail "expected $records entries of company 1, found $count"
docs=$(psql_db -d "$db" -c "select string_agg(nr_dokumentu::text || ':' || id_kontrahenta, ',' order by nr_dokumentu)
  from rv_zapis where nr_dokumentu like 'FV/11/%'")
[ "$docs" = "FV/11/1/2024:101,FV/11/2/2024:102,FV/11/3/2024:103" ] || fail "entries $docs"

box=$(xdotool search --onlyvisible --name "^Informacja$" | head -n1)
xdotool windowfocus --sync "$box" && xdotool key Return
wait_until "the box to close" bash -c "! xdotool search --onlyvisible --name '^Informacja$'"
press alt+z                                   # the wizard closes and with it the program
for _ in $(seq 1 300); do kill -0 "$wpid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$wpid" 2>/dev/null; then fail "the program did not end"; fi
wait "$wpid" || fail "the program ended with $?"
wpid=""
grep -q "SekwencjaVAT=ABCDEFGH" "$data/rovel.ini" || fail "the rate settings were not saved at the end"
echo "ok: $count entries imported through the wizard on $DISPLAY"
