#!/usr/bin/env python3
"""Prints the three cylinder sprite groups of a gun source (game/assets/art/src/<gun>.svg), each
with its relief for the normal map (NAME.height: the flutes and notches as recesses).

A cylinder seen from the side shows its flutes as bands at height r*sin(angle); turning it by a
third of the flute spacing from one sprite to the next makes the bands (and the cylinder stop
notches over the chambers) step the way a turning cylinder does. The output replaces the
<g id="..._cylinder_N"> groups in the source; the gradients and the body shape it names live
in that file (the relief's gradient, <prefix>FluteDepth, too).

    python3 scripts/art/cylinder_flutes.py revolver
"""
import math
import sys

# centre, radius, flute x range, notch x range, gradients, flute half-width (deg), outline
GUNS = {
    "revolver": dict(prefix="rev", shots=6, cx=0.20, cy=0.12, r=0.382, flutes=(0.0, 0.58),
                     notch=(-0.23, -0.16), body="revCyl", flute="revFlute", ends="revCylEnds",
                     half=13, ink="#07090c"),
    "snub": dict(prefix="snub", shots=5, cx=0.15, cy=0.10, r=0.392, flutes=(-0.04, 0.52),
                 notch=(-0.25, -0.18), body="snubCyl", flute="snubFlute", ends="snubCylEnds",
                 half=16, ink="#15181b"),
}


def f(v):
    return f"{v:.4f}".rstrip("0").rstrip(".")


def flutes(g, k):
    """(y1, y2, rx) of each flute in sight on sprite k."""
    spacing = 360.0 / g["shots"]
    turn = spacing / 3 * k
    cy, r = g["cy"], g["r"]
    for i in range(g["shots"]):  # flutes lie between the chambers
        phi = (spacing * i + spacing / 2 + turn + 180) % 360 - 180
        lo, hi = max(phi - g["half"], -88), min(phi + g["half"], 88)
        if hi - lo < 4:
            continue  # on the silhouette: nothing to see
        y1 = cy + r * 0.985 * math.sin(math.radians(lo))
        y2 = cy + r * 0.985 * math.sin(math.radians(hi))
        if y2 - y1 < 0.012:
            continue
        yield y1, y2, min(0.07, 0.09 * math.cos(math.radians(phi)) + 0.02)


def notches(g, k):
    """(yc, hh) of each stop notch in sight on sprite k."""
    spacing = 360.0 / g["shots"]
    turn = spacing / 3 * k
    for i in range(g["shots"]):  # stop notches over the chambers, near the rear
        psi = (spacing * i + turn + 180) % 360 - 180
        if abs(psi) > 78:
            continue
        yield g["cy"] + g["r"] * math.sin(math.radians(psi)), 0.055 * math.cos(math.radians(psi))


def cylinder(g, k):
    name, shape = f"{g['prefix']}_cylinder_{k}", f"#{g['prefix']}_cylinderBody"
    fx0, fx1 = g["flutes"]
    nx0, nx1 = g["notch"]
    ink = g["ink"]
    out = [f'<g id="{name}" transform="scale(1,-1)">',
           f'  <use xlink:href="{shape}" fill="url(#{g["body"]})"/>']
    for y1, y2, rx in flutes(g, k):
        out.append(f'  <rect x="{f(fx0)}" y="{f(y1)}" width="{f(fx1 - fx0)}" height="{f(y2 - y1)}" '
                   f'rx="{f(rx)}" ry="{f((y2 - y1) / 2)}" fill="url(#{g["flute"]})" stroke="{ink}" '
                   f'stroke-width="0.008"/>')
        # the groove's lower wall faces the light
        out.append(f'  <path d="M {f(fx0 + rx * 0.6)} {f(y1 + 0.006)} L {f(fx1 - rx * 0.6)} '
                   f'{f(y1 + 0.006)}" stroke="#c4d3e2" stroke-opacity="0.45" stroke-width="0.008" '
                   f'stroke-linecap="round"/>')
    for yc, hh in notches(g, k):
        out.append(f'  <rect x="{f(nx0)}" y="{f(yc - hh / 2)}" width="{f(nx1 - nx0)}" height="{f(hh)}" '
                   f'rx="{f(min(0.012, hh / 2))}" fill="{ink}" fill-opacity="0.85"/>')
        out.append(f'  <rect x="{f(nx1)}" y="{f(yc - hh * 0.3)}" width="0.05" height="{f(hh * 0.6)}" '
                   f'rx="{f(hh * 0.3)}" fill="{ink}" fill-opacity="0.35"/>')
    out.append(f'  <use xlink:href="{shape}" fill="url(#{g["ends"]})"/>')
    out.append(f'  <use xlink:href="{shape}" fill="none" stroke="{ink}" stroke-width="0.012"/>')
    out.append("</g>")
    return "\n".join(out)


def relief(g, k):
    """The cylinder's relief: each flute a rounded groove, each notch a pit."""
    fx0, fx1 = g["flutes"]
    nx0, nx1 = g["notch"]
    out = [f'<g id="{g["prefix"]}_cylinder_{k}.height" transform="scale(1,-1)">']
    for y1, y2, rx in flutes(g, k):
        out.append(f'  <rect x="{f(fx0)}" y="{f(y1)}" width="{f(fx1 - fx0)}" height="{f(y2 - y1)}" '
                   f'rx="{f(rx)}" ry="{f((y2 - y1) / 2)}" fill="url(#{g["prefix"]}FluteDepth)"/>')
    for yc, hh in notches(g, k):
        out.append(f'  <rect x="{f(nx0)}" y="{f(yc - hh / 2)}" width="{f(nx1 - nx0)}" height="{f(hh)}" '
                   f'rx="{f(min(0.012, hh / 2))}" fill="#262626"/>')
    out.append("</g>")
    return "\n".join(out)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in GUNS:
        print(f"usage: {sys.argv[0]} {'|'.join(GUNS)}", file=sys.stderr)
        return 2
    for k in range(3):
        print(cylinder(GUNS[sys.argv[1]], k))
        print(relief(GUNS[sys.argv[1]], k))
    return 0


if __name__ == "__main__":
    sys.exit(main())
