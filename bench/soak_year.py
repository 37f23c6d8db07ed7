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
            if rec and rec.get("center"):
                c = rec["center"]
                for _ in range(day % 4):  # a few wrong guesses, far from the answer
                    if send({"cmd": "tapPicture", "x": c["x"] + 150, "y": c["y"] + 150}).get("ok"):
                        send({"cmd": "tapOn", "image": "pin_confirm_sign.png"})
                        send({"cmd": "advance", "ms": 1600})
                send({"cmd": "tapPicture", "x": c["x"], "y": c["y"]})
                send({"cmd": "tapOn", "image": "pin_confirm_sign.png"})
                send({"cmd": "advance", "ms": 4000})
                if day % 3:  # else the solved dialog stays open through the night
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
