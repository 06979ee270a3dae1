#!/usr/bin/env python3
"""Assembles the web page's site: the page's files, the code, one data pack a scene, the icons and
the service worker with the site's file list and version.

Each scene's files are found from its scene file: every string in a JSON file that names a file
(from the repository root, the scene folder or the JSON file's own folder) is one, and the JSON
files among them are read the same way. Other scenes' files are not followed (a button that
opens a scene names it). Files that several scenes use go in a pack of their own for each set
of scenes that use them, so that a scene fetches only what it uses and fetches it once; the build
list and the default font go in the core pack the page loads before the game starts. Fonts are
cut down to the Latin, punctuation, currency, arrow and shape characters (pyftsubset, Debian's
fonttools). Images are cut to at most 256 colours (pngquant, where it keeps them close to the
drawing; normal maps are kept whole), a third of their size, and sounds are packed as Ogg Vorbis (oggenc, Debian's vorbis-tools) under
their own names, an eighth of their size, as the game tells a sound's encoding by its bytes; the
desktop keeps the full sheets and sounds. A pack's name carries a digest of its bytes, so that a cached pack is never one of
another version.

Every file that compresses well gets a gzip twin beside it (NAME.gz), for a server to send as
it is (`./quindrel web` does; most static hosts can be told to).
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

SCENE_FOLDER = "game/scenes"
BUILD_LIST = "game/scenes/build.json"
DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ICON_SIZES = (192, 512)
FONT_CHARACTERS = "U+0020-024F,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF,U+2212,U+25A0-25FF"


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, list):
        for item in node:
            yield from strings(item)
    elif isinstance(node, dict):
        for value in node.values():
            yield from strings(value)


def named_file(root, text, near):
    """The file `text` names, as the game opens it (a path from the root, or absolute); or None."""
    if not text or "\n" in text or len(text) > 300:
        return None
    if os.path.isabs(text):
        return text if os.path.isfile(text) else None
    for base in ("", SCENE_FOLDER, near):
        candidate = os.path.normpath(os.path.join(base, text))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def scene_files(root, scene, scenes):
    found, todo = {scene}, [scene]
    while todo:
        current = todo.pop()
        if not current.endswith(".json"):
            continue
        path = current if os.path.isabs(current) else os.path.join(root, current)
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            sys.exit(f"make_site: {current}: {e}")
        for text in strings(doc):
            named = named_file(root, text, os.path.dirname(current))
            if named and named not in found and named not in scenes:
                found.add(named)
                todo.append(named)
    return found


def source(root, name):
    return name if os.path.isabs(name) else os.path.join(root, name)


def subset_font(path, scratch):
    """The font with only the characters a page of the game may show: a fifth of DejaVu Sans."""
    cut = os.path.join(scratch, os.path.basename(path))
    subprocess.run(["pyftsubset", path, "--unicodes=" + FONT_CHARACTERS, "--layout-features=*",
                    "--output-file=" + cut], check=True, stderr=subprocess.DEVNULL)
    return cut


def quantise_png(path, scratch):
    """The image in at most 256 colours with alpha, or the image itself where pngquant is missing
    or cannot keep it close enough to the original. A normal map is kept whole: its texels are
    directions, and 256 of them would band the light across a round barrel."""
    if path.endswith("_normals.png"):
        return path
    cut = os.path.join(scratch, os.path.basename(path))
    try:
        result = subprocess.run(["pngquant", "--quality=75-98", "--speed=1", "--strip", "--force",
                                 "--output", cut, path], stderr=subprocess.DEVNULL, check=False)
    except FileNotFoundError:
        return path
    return cut if result.returncode == 0 and os.path.getsize(cut) < os.path.getsize(path) else path


def encode_sound(path, scratch):
    """The WAV file as Ogg Vorbis, or the file itself where oggenc is missing or fails."""
    out = os.path.join(scratch, os.path.basename(path) + ".ogg")
    try:
        result = subprocess.run(["oggenc", "--quiet", "--quality=4", "--output=" + out, path],
                                stderr=subprocess.DEVNULL, check=False)
    except FileNotFoundError:
        return path
    return out if result.returncode == 0 and os.path.getsize(out) < os.path.getsize(path) else path


def write_pack(root, out, pack, files):
    """One file holding the others back to back; the index says where each one starts."""
    entries, offset = [], 0
    scratch = os.path.join(out, "fonts.tmp")
    digest = hashlib.sha256()
    with open(os.path.join(out, "data", pack + ".pack"), "wb") as f:
        for name in sorted(files):
            path = source(root, name)
            if name.endswith(".ttf"):
                os.makedirs(scratch, exist_ok=True)
                path = subset_font(path, scratch)
            elif name.endswith(".png"):
                os.makedirs(scratch, exist_ok=True)
                path = quantise_png(path, scratch)
            elif name.endswith(".wav"):
                os.makedirs(scratch, exist_ok=True)
                path = encode_sound(path, scratch)
            with open(path, "rb") as g:
                data = g.read()
            f.write(data)
            digest.update(data)
            # Absolute files keep their path; the others are under the page's file system root.
            entries.append([name if os.path.isabs(name) else "/" + name, offset, len(data)])
            offset += len(data)
    shutil.rmtree(scratch, ignore_errors=True)
    named = f"data/{pack}.{digest.hexdigest()[:10]}.pack"
    os.replace(os.path.join(out, "data", pack + ".pack"), os.path.join(out, named))
    return {"file": named, "size": offset, "files": entries}


def write_gzip_twins(out):
    """NAME.gz beside each file that gzip makes at least a tenth smaller (fixed time stamp, so that
    the same site gives the same bytes)."""
    for folder, _, names in os.walk(out):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            packed = gzip.compress(data, compresslevel=9, mtime=0)
            if len(packed) < 0.9 * len(data):
                with open(path + ".gz", "wb") as f:
                    f.write(packed)


def make_icons(src, out):
    for size in ICON_SIZES:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(out, f"icon-{size}.png"), src], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--code", required=True, help="the folder of quindrel-web.js and .wasm")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    root, out = args.root, args.out
    page = os.path.join(root, "hosts", "web", "page")

    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "data"))
    for name in ("index.html", "quindrel.js", "manifest.webmanifest", "icon.svg"):
        shutil.copy(os.path.join(page, name), out)
    for name in ("quindrel-web.js", "quindrel-web.wasm"):
        shutil.copy(os.path.join(args.code, name), out)
    make_icons(os.path.join(page, "icon.svg"), out)

    with open(os.path.join(root, BUILD_LIST), encoding="utf-8") as f:
        build = [entry["file"] for entry in json.load(f)]
    own = {scene: scene_files(root, scene, set(build)) for scene in build}
    users = {}
    for index, scene in enumerate(build):
        for name in own[scene]:
            users.setdefault(name, set()).add(index)
    core = {BUILD_LIST, DEFAULT_FONT}
    groups = {}  # the scenes that use a set of files -> those files
    for name, who in users.items():
        if name not in core:
            groups.setdefault(tuple(sorted(who)), set()).add(name)

    packs = {"core": write_pack(root, out, "core", core)}
    scenes = {scene: [] for scene in build}
    # A scene's own files are in "sceneN", files scenes N and M share in "sceneN-M", and so on.
    for who in sorted(groups, key=lambda w: (len(w), w), reverse=True):
        name = "scene" + "-".join(str(i) for i in who)
        packs[name] = write_pack(root, out, name, groups[who])
        for index in who:
            scenes[build[index]].append(name)
    site = {"build": build, "packs": packs, "scenes": scenes,
            "code": {name: os.path.getsize(os.path.join(out, name))
                     for name in ("quindrel-web.js", "quindrel-web.wasm")}}
    with open(os.path.join(out, "data", "site.json"), "w", encoding="utf-8") as f:
        json.dump(site, f, indent=1)

    # The service worker caches the page and the first scene when it installs, the rest once the
    # game has drawn; a new version (any file changed) gets a cache of its own.
    first = [packs[p]["file"] for p in ["core"] + scenes[build[0]]] if build else []
    core_files = ["./", "index.html", "quindrel.js", "quindrel-web.js", "quindrel-web.wasm",
                  "manifest.webmanifest", "icon.svg", "data/site.json"] + \
        [f"icon-{s}.png" for s in ICON_SIZES] + first
    rest = [p["file"] for p in packs.values() if p["file"] not in first]
    digest = hashlib.sha256()
    for folder, _, names in sorted(os.walk(out)):
        for name in sorted(names):
            with open(os.path.join(folder, name), "rb") as f:
                digest.update(name.encode() + f.read())
    with open(os.path.join(page, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace('"__VERSION__"', json.dumps("quindrel-" + digest.hexdigest()[:16]))
    worker = worker.replace("__CORE__", json.dumps(core_files)).replace("__REST__", json.dumps(rest))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    write_gzip_twins(out)


if __name__ == "__main__":
    main()
