#!/usr/bin/env python3
"""A year of play through the driver: every virtual day the player spends a few pins on wrong
guesses, solves a level (some days leaving the solved dialog open), suspends the game, and
comes back a day later. Checks that the wallet's pins never go below 0 and, once below the
regeneration limit, never above it, that the solved level never goes back, and reports the
real time and the peak resident memory. Usage:
    bench/soak_year.py build/tarvok [days=365]
Status 1 on a broken invariant or a failed command.
"""
import json
import subprocess
import sys
import tempfile
import time

DAY_MS = 86400000
LIMIT = 10  # pinGenLimit's default


def inside(poly, x, y):
    """Even-odd rule over a flat list of x, y pairs."""
    n, hit = len(poly) // 2, False
    for i in range(n):
        x1, y1 = poly[2 * i], poly[2 * i + 1]
        x2, y2 = poly[2 * ((i + 1) % n)], poly[2 * ((i + 1) % n) + 1]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def answer_point(rec):
    """A point inside the answer: its centre, or for a shape whose centre lies outside it (a
    long, thin country), the point of the shape nearest to that centre."""
    c = rec.get("center") or (rec.get("centers") or [None])[0]
    poly = rec.get("poly") or (rec.get("polys") or [None])[0]
    if not c or not poly or inside(poly, c["x"], c["y"]):
        return c
    xs, ys = poly[0::2], poly[1::2]
    best = None
    for i in range(41):
        for j in range(41):
            x = min(xs) + (max(xs) - min(xs)) * i / 40
            y = min(ys) + (max(ys) - min(ys)) * j / 40
            if inside(poly, x, y):
                d = (x - c["x"]) ** 2 + (y - c["y"]) ** 2
                if best is None or d < best[0]:
                    best = (d, {"x": x, "y": y})
    return best[1] if best else c


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/tarvok"
    days = int(sys.argv[2]) if len(sys.argv) > 2 else 365
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as data:
        p = subprocess.Popen([binary, "--headless", "--driver", "--seed", "3", "--time-source",
                              "off", "--data-dir", data], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

        def send(cmd):
            p.stdin.write(json.dumps(cmd) + "\n")
            p.stdin.flush()
            line = p.stdout.readline()
            if not line:
                raise SystemExit(f"the game ended at {cmd}")
            return json.loads(line)

        def peak_mb():
            with open(f"/proc/{p.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1]) / 1024
            return 0

        failures = []
        send({"cmd": "tapOn", "text": "طرفوك"})
        send({"cmd": "advance", "ms": 2000})
        solved, below_limit, lowest, highest = 0, False, 99, 0
        for day in range(1, days + 1):
            s = send({"cmd": "state"})
            rec = s.get("record") if s.get("scene") == "scene_level" else None
            c = rec and answer_point(rec)
            if c:
                for _ in range(day % 4):  # a few wrong guesses, far from the answer
                    if send({"cmd": "tapPicture", "x": c["x"] + 150, "y": c["y"] + 150}).get("ok"):
                        send({"cmd": "tapOn", "image": "pin_confirm_sign.png"})
                        send({"cmd": "advance", "ms": 1600})
                send({"cmd": "tapPicture", "x": c["x"], "y": c["y"]})
                send({"cmd": "tapOn", "image": "pin_confirm_sign.png"})
                send({"cmd": "advance", "ms": 4000})
                if day % 3:  # else the solved dialog stays open through the night
                    send({"cmd": "tapOn", "name": "star4"})  # on the levels that ask for it
                    send({"cmd": "advance", "ms": 500})
                    send({"cmd": "tapOn", "image": "dialog_button_next.png"})
                    send({"cmd": "advance", "ms": 1500})
            send({"cmd": "suspend"})
            a = send({"cmd": "advance", "ms": DAY_MS})
            if not a.get("ok"):
                failures.append(f"day {day}: advance answered {a}")
            send({"cmd": "resume"})
            send({"cmd": "advance", "ms": 3500})
            s = send({"cmd": "state"})
            pins = s["wallet"]["pins"]
            lowest, highest = min(lowest, pins), max(highest, pins)
            if pins < 0:
                failures.append(f"day {day}: {pins} pins")
            if below_limit and pins > LIMIT:
                failures.append(f"day {day}: {pins} pins, above the limit")
            below_limit = below_limit or pins <= LIMIT
            level = (s["files"].get("settings1") or {}).get("maxSolvedLevelKey", 0)
            if level < solved:
                failures.append(f"day {day}: the level went back from {solved} to {level}")
            solved = level
            if day % 73 == 0:
                print(f"day {day:3d}: level {level}, pins {pins}, peak {peak_mb():.1f} MB, "
                      f"{time.monotonic() - started:.1f} s", flush=True)
        peak = peak_mb()
        send({"cmd": "quit"})
        p.wait()
    print(f"{days} days: {solved} levels solved, pins between {lowest} and {highest}, "
          f"real time {time.monotonic() - started:.1f} s, peak memory {peak:.1f} MB")
    for f in failures:
        print("FAILED", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
