#!/usr/bin/env python3
"""Writes the trace of a scripted run of every gun scene, with the pose of each of its parts and
its main camera watched every frame, and of the menu opening a gun and coming back, into a folder: the traces of two builds, compared with
`diff -r`, show whether a change moved anything a player could see or hear.

usage: tests/hosts/headless/gun_traces.py HEADLESS_BINARY OUT_DIR  (from the repository root)
"""
import json
import pathlib
import subprocess
import sys

# Each gun's handling: fire, reload, zoom, and what only that gun has.
SCRIPTS = {
    "menu": ["20 click Canvas/list/viewport/content/revolver", "120 tap tag:ok", "200 back",
             "320 click Canvas/list/viewport/content/snub", "420 back", "540 back"],
    "revolver": ["20 tap parts/hammer", "40 tap tag:ok", "80 tap tag:ok",
                 "140 click Canvas/status/reload button", "400 click Canvas/status/zoom back/zoom",
                 "430 tap tag:ok", "460 click Canvas/status/zoom back/zoom"],
    "snub": ["40 tap tag:ok", "80 tap tag:ok", "140 click Canvas/status/reload button",
             "400 click Canvas/status/zoom back/zoom", "430 tap tag:ok"],
    "launcher": ["20 tap launcher ammo/grenade via camera options", "60 tap launcher gun/receiver",
                 "300 tap launcher gun/receiver", "340 tap launcher gun/receiver"],
    "two_barrel": ["20 tap tag:ok", "50 tap tag:ok", "80 tap parts", "140 tap parts/hinge/bullet1",
                   "200 tap parts/hinge/bullet1", "260 tap parts"],
    "carbine": ["20 tap parts/gun light", "40 tap tag:ok", "90 tap tag:ok",
                "140 tap parts/loading gate", "200 click Canvas/status/reload button"],
    "hunter": ["100 tap tag:ok", "160 tap parts/stock", "260 click Canvas/status/reload button"],
    "pistol": ["20 tap tag:ok", "50 tap tag:ok", "80 tap parts/hammer", "110 tap tag:ok",
               "200 click Canvas/status/reload button", "400 click Canvas/status/zoom back/zoom"],
    "pump": ["20 tap tag:ok", "50 tap parts/pump", "80 tap parts/pump", "110 tap tag:ok",
             "120 tap parts/loose shell", "200 click Canvas/status/reload button"],
}
FRAMES = 600


def watched(scene):
    """The main camera and every part directly under the gun's "parts"."""
    paths = ["Main Camera"]
    for o in json.loads(pathlib.Path(f"game/scenes/{scene}.json").read_text())["objects"]:
        if o.get("name") == "parts" and o.get("active", True):
            paths += [f"parts/{c['name']}" for c in o.get("children", []) if c.get("active", True)]
    return paths


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    binary, out = sys.argv[1], pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for scene, lines in SCRIPTS.items():
        script = out / f"{scene}.input.txt"
        script.write_text("\n".join(lines) + "\n")
        args = [binary, "--scene", f"game/scenes/{scene}.json", "--frames", str(FRAMES),
                "--input", str(script), "--settings", str(out / f"{scene}.settings.db"),
                "--trace", str(out / f"{scene}.trace.jsonl")]
        for path in watched(scene):
            args += ["--watch", path]
        done = subprocess.run(args, capture_output=True, text=True)
        (out / f"{scene}.settings.db").unlink(missing_ok=True)
        if done.returncode != 0:
            sys.exit(f"{scene}: exit {done.returncode}: {done.stderr.strip()}")
        # The script's own path (in warnings) named the same whatever the folder.
        trace = out / f"{scene}.trace.jsonl"
        lines = trace.read_text().replace(str(out) + "/", "OUT/")
        trace.write_text(lines)
        print(f"{scene}: {lines.count(chr(10))} trace lines")


if __name__ == "__main__":
    main()
