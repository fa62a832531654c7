#!/usr/bin/python3
"""Writes the self-contained page folder: the game's dravik.js/.wasm/.data, the page, the manifest,
the icons and the service worker, all stamped with one build id (a hash of what they hold)."""
import argparse
import gzip
import hashlib
import json
import pathlib
import shutil

from PIL import Image, ImageDraw

# As strict as the emscripten output allows: its script, wasm and data come from this origin only;
# compiling the wasm needs 'wasm-unsafe-eval'; nothing inline.
CSP = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; "
       "img-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'")


def icon(size: int) -> Image.Image:
    """The desktop icon's picture (packaging/dravik.svg), drawn at `size`."""
    s = size / 256
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    sky = Image.new("RGBA", (size, size))
    top, bottom = (0x3B, 0x2A, 0x6E), (0xE0, 0x67, 0x8A)
    d = ImageDraw.Draw(sky)
    for y in range(size):
        t = y / max(1, size - 1)
        d.line([(0, y), (size, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).rounded_rectangle([8 * s, 8 * s, 248 * s, 248 * s], radius=48 * s, fill=255)
    img.paste(sky, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.ellipse([166 * s, 48 * s, 210 * s, 92 * s], fill="#ffe9a8")
    d.polygon([(40 * s, 176 * s), (128 * s, 168 * s), (216 * s, 176 * s), (216 * s, 204 * s), (128 * s, 198 * s),
               (40 * s, 204 * s)], fill="#fff6e6")
    for box, inner, color in (([62, 58, 130, 146], [70, 66, 122, 118], "#7fd1b9"),
                              ([130, 70, 194, 152], [137, 77, 187, 125], "#f4a259")):
        d.rounded_rectangle([v * s for v in box], radius=10 * s, fill="#ffffff")
        d.rounded_rectangle([v * s for v in inner], radius=6 * s, fill=color)
    return img


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True, type=pathlib.Path, help="folder with dravik.js, .wasm, .data")
    ap.add_argument("--page", required=True, type=pathlib.Path, help="packaging/web")
    ap.add_argument("--out", required=True, type=pathlib.Path)
    a = ap.parse_args()

    game_files = ["dravik.js", "dravik.wasm", "dravik.data"]
    digest = hashlib.sha256()
    for name in game_files + ["index.html", "page.js", "page.css", "sw.js", "manifest.webmanifest"]:
        src = (a.game if name in game_files else a.page) / name
        digest.update(name.encode() + b"\0" + src.read_bytes())
    build = digest.hexdigest()[:16]

    if a.out.exists():
        shutil.rmtree(a.out)
    a.out.mkdir(parents=True)
    for name in game_files:
        shutil.copyfile(a.game / name, a.out / name)
    for name in ["page.js", "page.css", "manifest.webmanifest"]:
        shutil.copyfile(a.page / name, a.out / name)
    (a.out / "index.html").write_text((a.page / "index.html").read_text().replace("@BUILD@", build).replace("@CSP@", CSP))
    icon(192).save(a.out / "icon-192.png")
    icon(512).save(a.out / "icon-512.png")
    versioned = [f"./{n}?v={build}" for n in game_files + ["page.js", "page.css"]]
    files = ["./", "./index.html", "./manifest.webmanifest", "./icon-192.png", "./icon-512.png"] + versioned
    (a.out / "sw.js").write_text((a.page / "sw.js").read_text().replace("@BUILD@", build)
                                 .replace("@FILES@", json.dumps(files)))

    sizes = {p.name: (p.stat().st_size, len(gzip.compress(p.read_bytes(), 9))) for p in sorted(a.out.iterdir())}
    (a.out / "build.json").write_text(json.dumps({"build": build, "csp": CSP,
                                                 "files": {k: {"bytes": v[0], "gzip": v[1]} for k, v in sizes.items()}},
                                                indent=1) + "\n")
    total = sum(g for _, g in sizes.values())
    print(f"build-web: {a.out} (build {build}): {total / 1e6:.2f} MB gzipped "
          + ", ".join(f"{k} {g / 1e6:.2f}" for k, (_, g) in sizes.items() if g > 20000))


if __name__ == "__main__":
    main()
