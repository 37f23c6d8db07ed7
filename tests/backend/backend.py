#!/usr/bin/env python3
"""A throwaway backend for the tests: a PostgreSQL cluster in a temporary folder and Parse Server
in front of it, both on loopback ports, with the classes the game writes to.

    backend.py start STATE_DIR   starts both, writes STATE_DIR/backend.json, returns when ready
    backend.py stop STATE_DIR    stops both and removes what start made

backend.json holds `url` (the server address the game is configured with), `appId`,
`masterKey`, `pid` and `pgData`. Parse Server comes from TARVOK_PARSE_SERVER_DIR (the folder
scripts/setup-backend installs it into); PostgreSQL's programs from the Debian package. As root,
PostgreSQL runs as its own account (it refuses to run as root). Nothing listens beyond 127.0.0.1.
"""
import glob
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

APP_ID = "tarvok-test"
# A throwaway key for a throwaway server on loopback; nothing else accepts it.
MASTER_KEY = "tarvok-test-master"
READY_SECONDS = 60
# What the game writes, created up front: clients may not create classes.
SCHEMA = {
    "uploads": {"url": {"type": "String"}, "text": {"type": "String"}},
}


def fail(message):
    print("backend: " + message, file=sys.stderr)
    sys.exit(1)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def pg_bin(name):
    found = shutil.which(name)
    if found:
        return found
    candidates = sorted(glob.glob("/usr/lib/postgresql/*/bin/" + name))
    if not candidates:
        fail("PostgreSQL's %s was not found; scripts/setup installs it" % name)
    return candidates[-1]


def pg_user():
    """The account PostgreSQL runs as: ours, unless we are root."""
    if os.geteuid() != 0:
        return None
    for name in ("postgres", "nobody"):
        try:
            return pwd.getpwnam(name)
        except KeyError:
            pass
    fail("running as root and there is no postgres or nobody account to run PostgreSQL as")


def as_pg(user, argv):
    if user is None:
        return argv
    return ["runuser", "-u", user.pw_name, "--"] + argv


def run(argv, what, log):
    with open(log, "ab") as out:
        r = subprocess.run(argv, stdout=out, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        with open(log, "rb") as f:
            tail = f.read()[-2000:].decode("utf-8", "replace")
        fail("%s failed (%d):\n%s" % (what, r.returncode, tail))


def request(method, url, body=None, master=True):
    headers = {"X-Parse-Application-Id": APP_ID, "Content-Type": "application/json"}
    if master:
        headers["X-Parse-Master-Key"] = MASTER_KEY
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(url, data=data, method=method, headers=headers)
    with urllib.request.urlopen(req, timeout=10) as r:
        return json.loads(r.read().decode() or "null")


def start(state_dir):
    server_dir = os.environ.get("TARVOK_PARSE_SERVER_DIR", "")
    cli = os.path.join(server_dir, "node_modules", "parse-server", "bin", "parse-server")
    if not server_dir or not os.path.exists(cli):
        fail("Parse Server is not installed in '%s' (TARVOK_PARSE_SERVER_DIR); run "
             "scripts/setup-backend BUILD_DIR" % server_dir)
    # the Node 20 runtime setup-backend installs where the system's Node is too old
    runtime = os.path.join(server_dir, "node-runtime", "node_modules", ".bin", "node")
    node = runtime if os.path.exists(runtime) else shutil.which("node")
    if not node:
        fail("node was not found; scripts/setup installs it")

    os.makedirs(state_dir, exist_ok=True)
    stop(state_dir, quiet=True)
    root = tempfile.mkdtemp(prefix="tarvok-backend-")
    os.chmod(root, 0o755)
    log = os.path.join(state_dir, "backend.log")
    open(log, "wb").close()
    user = pg_user()
    pg_data = os.path.join(root, "pg")
    sock_dir = os.path.join(root, "sock")
    for d in (pg_data, sock_dir):
        os.makedirs(d)
        if user is not None:
            os.chown(d, user.pw_uid, user.pw_gid)
    if user is not None:
        os.chown(log, user.pw_uid, user.pw_gid)
    state = {"root": root, "pgData": pg_data, "pgUser": user.pw_name if user else None}
    with open(os.path.join(state_dir, "backend.json"), "w") as f:
        json.dump(state, f)

    run(as_pg(user, [pg_bin("initdb"), "-D", pg_data, "-U", "postgres", "--auth=trust",
                     "-E", "UTF8", "--locale=C", "--no-sync"]), "initdb", log)
    pg_port = free_port()
    opts = "-p %d -k %s -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" \
        % (pg_port, sock_dir)
    run(as_pg(user, [pg_bin("pg_ctl"), "-D", pg_data, "-o", opts, "-l",
                     os.path.join(sock_dir, "pg.log"), "-w", "-t", "30", "start"]),
        "starting PostgreSQL", log)
    state["pgPort"] = pg_port
    with open(os.path.join(state_dir, "backend.json"), "w") as f:
        json.dump(state, f)

    port = free_port()
    url = "http://127.0.0.1:%d/parse" % port
    files = os.path.join(root, "files")
    os.makedirs(files)
    config = {
        "appId": APP_ID,
        "masterKey": MASTER_KEY,
        "masterKeyIps": ["127.0.0.1", "::1"],
        "databaseURI": "postgres://postgres@127.0.0.1:%d/postgres" % pg_port,
        "port": port,
        "host": "127.0.0.1",
        "mountPath": "/parse",
        "serverURL": url,
        "publicServerURL": url,
        "filesAdapter": {"module": "@parse/fs-files-adapter",
                         "options": {"filesSubDirectory": "tarvok"}},
        "fileUpload": {"enableForPublic": True, "enableForAnonymousUser": True,
                       "enableForAuthenticatedUser": True},
        "allowClientClassCreation": False,
        "logLevel": "error",
        "silent": True,
    }
    config_file = os.path.join(root, "parse-config.json")
    with open(config_file, "w") as f:
        json.dump(config, f)
    env = dict(os.environ)
    env["NODE_PATH"] = os.path.join(server_dir, "node_modules")
    env["PARSE_SERVER_TELEMETRY"] = "0"
    with open(log, "ab") as out:
        proc = subprocess.Popen([node, cli, config_file], cwd=root, stdout=out,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env,
                                start_new_session=True)
    state.update({"url": url, "appId": APP_ID, "masterKey": MASTER_KEY, "pid": proc.pid,
                  "port": port})
    with open(os.path.join(state_dir, "backend.json"), "w") as f:
        json.dump(state, f)

    deadline = time.time() + READY_SECONDS
    while True:
        if proc.poll() is not None:
            with open(log, "rb") as f:
                tail = f.read()[-3000:].decode("utf-8", "replace")
            fail("Parse Server ended (%d) before it answered:\n%s" % (proc.returncode, tail))
        try:
            if request("GET", url + "/health", master=False).get("status") == "ok":
                break
        except (urllib.error.URLError, ConnectionError, ValueError, OSError):
            pass
        if time.time() > deadline:
            fail("Parse Server did not answer within %d s" % READY_SECONDS)
        time.sleep(0.1)

    for name, fields in SCHEMA.items():
        try:
            request("POST", url + "/schemas/" + name, {"className": name, "fields": fields})
        except urllib.error.HTTPError as e:
            fail("creating the class %s: %d %s" % (name, e.code, e.read().decode()))
    print(json.dumps({"url": url}))


def stop(state_dir, quiet=False):
    path = os.path.join(state_dir, "backend.json")
    try:
        with open(path) as f:
            state = json.load(f)
    except (OSError, ValueError):
        if not quiet:
            print("backend: nothing to stop in " + state_dir, file=sys.stderr)
        return
    pid = state.get("pid")
    if pid:
        try:
            os.killpg(pid, signal.SIGTERM)
            for _ in range(50):
                os.killpg(pid, 0)
                time.sleep(0.1)
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    pg_data = state.get("pgData")
    if pg_data and os.path.exists(os.path.join(pg_data, "postmaster.pid")):
        user = None
        if state.get("pgUser"):
            user = pwd.getpwnam(state["pgUser"])
        subprocess.run(as_pg(user, [pg_bin("pg_ctl"), "-D", pg_data, "-m", "immediate", "-w",
                                    "stop"]), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    root = state.get("root")
    if root and os.path.basename(root).startswith("tarvok-backend-"):
        shutil.rmtree(root, ignore_errors=True)
    os.remove(path)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        fail("usage: backend.py start|stop STATE_DIR")
    if sys.argv[1] == "start":
        try:
            start(sys.argv[2])
        except SystemExit:
            if sys.exc_info()[1].code:
                stop(sys.argv[2], quiet=True)
            raise
    else:
        stop(sys.argv[2])


if __name__ == "__main__":
    main()
