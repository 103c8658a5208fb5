#!/usr/bin/env python3
"""kill -9 of kavendo-server under load, a few times over.

Terminals rent and return their own items while the server is killed at a random moment; the
server is started again on the same files and stopped in order. Every time the films and the
members must agree, every acknowledged commit must be there (an unanswered one may or may not
be), and today's takings must count exactly the acknowledged commits, give or take the
unanswered ones.

    kill_server_test.py KAVENDO-SEED KAVENDO-SERVER KAVENDO-CLIENT
"""
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import time

FILM, MEMBER = 260, 1454
FIRST_MEMBER, CONNECTIONS, ITEMS = 1000, 6, 8
KILLS = 3


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def start(server, d):
    bindings = os.path.join(d, "Autohandle_rpct")
    if os.path.exists(bindings):
        os.remove(bindings)  # left by a killed server
    p = subprocess.Popen([server, "--data", d, "--tcp-port", "0"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    for _ in range(200):
        if os.path.exists(bindings) and os.path.getsize(bindings) > 0:
            return p
        if p.poll() is not None:
            fail("kavendo-server ended at start: " + p.stderr.read().decode(errors="replace"))
        time.sleep(0.05)
    p.kill()
    fail("kavendo-server published no bindings")


def stop(p):
    p.send_signal(signal.SIGTERM)
    try:
        rc = p.wait(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        fail("kavendo-server did not stop")
    if rc != 0:
        fail("kavendo-server stopped with %d: %s" % (rc, p.stderr.read().decode(errors="replace")))


def records(path, size):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % size:
        fail("%s is not whole records" % path)
    return [data[i:i + size] for i in range(0, len(data), size)]


def shop_state(d):
    films = {}
    for r in records(os.path.join(d, "film.dat"), FILM):
        number, = struct.unpack_from("<q", r, 0)
        if number > 0:
            films[number] = struct.unpack_from("<q", r, 212)[0]
    members = {}
    for r in records(os.path.join(d, "member.dat"), MEMBER):
        number, = struct.unpack_from("<q", r, 0)
        if number > 0:
            members[number] = [x for x in struct.unpack_from("<10q", r, 970) if x != 0]
    with open(os.path.join(d, "kv.cfg"), "rb") as f:
        takings, = struct.unpack_from("<f", f.read(84), 80)
    return films, members, takings


def check(d, calls, before_films, before_takings):
    films, members, takings = shop_state(d)
    for item, holder in films.items():
        if holder and item not in members.get(holder, []):
            fail("film %d on loan to %d but not in the member's loans" % (item, holder))
    for number, loans in members.items():
        for item in loans:
            if films.get(item) != number:
                fail("member %d holds film %d, which is on loan to %s" %
                     (number, item, films.get(item)))
    # What each item may be now: the state its acknowledged calls leave, or, after a call never
    # answered, that or the state the call would have made.
    possible = {}
    acked = unanswered = 0
    for what, member, item, code in calls:
        now = possible.get(item, {before_films.get(item, 0)})
        after = member if what == "rent" else 0
        if code == 0:
            acked += 1
            now = {after}
        elif code == -1:
            unanswered += 1
            now = now | {after}
        possible[item] = now
    for item, states in possible.items():
        if films.get(item, 0) not in states:
            fail("film %d is on loan to %d; after the calls it may only be %s" %
                 (item, films.get(item, 0), sorted(states)))
    low, high = before_takings + acked, before_takings + acked + unanswered
    if not (low - 0.001 <= takings <= high + 0.001):
        fail("takings %.2f, expected from %.2f to %.2f" % (takings, low, high))
    return acked, unanswered


def main():
    seed, server, client = sys.argv[1:4]
    random.seed(int(os.environ.get("KV_KILL_SEED", "11")))
    with tempfile.TemporaryDirectory(prefix="kv-kill-") as d:
        subprocess.run([seed, "large", d, "--films", "200", "--members", "20", "--force"],
                       check=True, stdout=subprocess.DEVNULL)
        stop(start(server, d))
        total = 0
        for kill in range(KILLS):
            films, _, takings = shop_state(d)
            p = start(server, d)
            load = subprocess.Popen(
                [client, "--data", d, "churn", "--connections", str(CONNECTIONS), "--seconds",
                 "5", "--first-member", str(FIRST_MEMBER), "--items", str(ITEMS)],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            time.sleep(random.uniform(0.6, 1.6))
            p.send_signal(signal.SIGKILL)
            p.wait()
            out, _ = load.communicate(timeout=60)
            calls = []
            for line in out.splitlines():
                what, member, item, code = line.split()
                calls.append((what, int(member), int(item), int(code)))
            if not calls:
                fail("no calls were made before the kill")
            stop(start(server, d))  # the journal is replayed, then everything saved in order
            acked, unanswered = check(d, calls, films, takings)
            total += acked
            print("kill %d: %d commits acknowledged, %d unanswered; the shop agrees" %
                  (kill + 1, acked, unanswered))
        if total == 0:
            fail("nothing was committed")
    print("PASS")


if __name__ == "__main__":
    main()
