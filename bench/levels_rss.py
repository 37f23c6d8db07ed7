#!/usr/bin/env python3
"""Peak resident memory of the headless game after playing levels through the driver.

Plays N levels without the avatar's guidance (each solved at its answer's centre, or its areas' centres, then Next), and reads the process's peak
resident set (VmHWM) after 10 and after N levels. Usage:
    bench/levels_rss.py build/tarvok [N=100]
Prints one line per checkpoint and fails (status 1) when the peak after N levels is more than
10 MB above the peak after 10, or above 64 MB.
"""
import json
import subprocess
import sys
import tempfile


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/tarvok"
    levels = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    with tempfile.TemporaryDirectory() as data:
        p = subprocess.Popen([binary, "--headless", "--driver", "--seed", "1", "--time-source",
                              "off", "--guidance", "off", "--data-dir", data], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

        def send(cmd):
            p.stdin.write(json.dumps(cmd) + "\n")
            p.stdin.flush()
            return json.loads(p.stdout.readline())

        def peak_mb():
            with open(f"/proc/{p.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1]) / 1024
            return 0

        def close_ad():
            # An interstitial (the play button's, one paced on Next) takes every tap while it is
            # up: closed, as a player closes it.
            if send({"cmd": "state"}).get("ads", {}).get("showing"):
                send({"cmd": "platform", "service": "ads", "close": True})
                send({"cmd": "advance", "ms": 500})

        send({"cmd": "tapOn", "name": "playButton"})
        send({"cmd": "advance", "ms": 2000})
        close_ad()
        peaks = {}
        for level in range(1, levels + 1):
            s = send({"cmd": "state"})
            if s.get("scene") != "scene_level" or not s.get("record"):
                print(f"level {level}: no level scene ({s.get('scene')})")
                break
            # The answer's centre, or each area's centre in turn until the level is solved.
            record = s["record"]
            points = ([record["center"]] if "center" in record else []) + record.get("centers", [])
            solved = False
            for c in points:
                send({"cmd": "tapPicture", "x": c["x"], "y": c["y"]})
                send({"cmd": "tapOn", "image": "pin_confirm_sign.png"})
                send({"cmd": "advance", "ms": 4000})
                if send({"cmd": "find", "image": "dialog_button_next.png"})["matches"]:
                    solved = True
                    break
            if not solved:
                print(f"level {level}: not solved at its answer's centre; stopped")
                break
            send({"cmd": "screenshot", "path": f"{data}/frame.png"})
            send({"cmd": "tapOn", "image": "dialog_button_next.png"})
            send({"cmd": "advance", "ms": 1500})
            close_ad()
            # The next level may open under the rating prompt (declined, as many players do) or
            # a share card (closed with the back key).
            if send({"cmd": "find", "text": "هل أعجبتك لعبة طرفوك"})["matches"]:
                send({"cmd": "tapOn", "text": "لا"})
                send({"cmd": "advance", "ms": 1000})
            for _ in range(3):
                if not send({"cmd": "state"}).get("dialog"):
                    break
                send({"cmd": "key", "name": "back"})
                send({"cmd": "advance", "ms": 1000})
            if level in (1, 10, levels) or level % 25 == 0:
                peaks[level] = peak_mb()
                print(f"after {level:4d} levels: peak {peaks[level]:.1f} MB", flush=True)
        send({"cmd": "quit"})
        p.wait()
    if 10 in peaks and levels in peaks:
        grew = peaks[levels] - peaks[10]
        ok = grew <= 10 and peaks[levels] <= 64
        print(f"growth from 10 to {levels} levels: {grew:.1f} MB ({'ok' if ok else 'too much'})")
        return 0 if ok else 1
    return 1


if __name__ == "__main__":
    sys.exit(main())
