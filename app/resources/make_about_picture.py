#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Renders about.jpg, the picture at the top of the About box.

The picture is a 362 x 172 baseline JFIF colour JPEG: an unbalanced set of
three phase phasors on the left, the product name and the three kinds of
sequence set (I0, I1, I2) on the right, and the three phase waveforms behind
everything.

Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
The output is deterministic for a given Pillow and font version: nothing
random, no time stamps, no metadata.

Usage: make_about_picture.py [output path [pixel ratio]]
  (default: about.jpg beside this file, ratio 1). Ratio 2 renders the same
  picture at 724 x 344 for high-density screens: about@2x.jpg.
"""

import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 362, 172
# Everything is drawn at this multiple and scaled down, which gives the lines
# and text smooth edges that ImageDraw alone does not.
SCALE = 4
# Lands the file at about 13 KB (13,466 bytes with Pillow 9.4).
JPEG_QUALITY = 74

FONT_DIR = Path("/usr/share/fonts/truetype/dejavu")
BOLD_FONT = FONT_DIR / "DejaVuSans-Bold.ttf"
REGULAR_FONT = FONT_DIR / "DejaVuSans.ttf"

BACKGROUND_TOP = (38, 56, 74)
BACKGROUND_BOTTOM = (20, 29, 39)
GRID = (48, 66, 85)
CIRCLE = (96, 118, 140)
HUB = (240, 243, 246)
TEXT = (240, 243, 246)
SUBTEXT = (160, 178, 196)
PHASE_COLOURS = {
    "A": (240, 71, 60),
    "B": (255, 204, 26),
    "C": (62, 162, 255),
}


def s(value):
    """Scales a picture coordinate to the supersampled canvas."""
    return round(value * SCALE)


def draw_background(image):
    draw = ImageDraw.Draw(image)
    height = image.height
    for y in range(height):
        t = y / (height - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(BACKGROUND_TOP, BACKGROUND_BOTTOM))
        draw.line([(0, y), (image.width, y)], fill=colour)
    for x in range(0, WIDTH + 1, 20):
        draw.line([(s(x), 0), (s(x), image.height)], fill=GRID, width=SCALE // 2)
    for y in range(6, HEIGHT + 1, 20):
        draw.line([(0, s(y)), (image.width, s(y))], fill=GRID, width=SCALE // 2)


def draw_waveforms(image):
    """The three phase currents of a balanced set, faint, across the picture."""
    overlay = Image.new("RGBA", image.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(overlay)
    mid, amplitude, period = 128, 26, 181
    for index, phase in enumerate("ABC"):
        shift = index * 2 * math.pi / 3
        points = [
            (s(x / 2), s(mid - amplitude * math.sin(2 * math.pi * (x / 2) / period - shift)))
            for x in range(0, 2 * WIDTH + 1)
        ]
        draw.line(points, fill=PHASE_COLOURS[phase] + (56,), width=s(1.6), joint="curve")
    image.alpha_composite(overlay)


def draw_arrow(draw, origin, length, angle_degrees, colour, shaft=3.0, head=10.0):
    """A phasor from origin, angle counter-clockwise from the positive x axis."""
    theta = math.radians(angle_degrees)
    ux, uy = math.cos(theta), -math.sin(theta)
    ox, oy = origin
    tip = (ox + ux * length, oy + uy * length)
    head = min(head, length * 0.6)
    base = (tip[0] - ux * head, tip[1] - uy * head)
    half = head * 0.45
    left = (base[0] - uy * half, base[1] + ux * half)
    right = (base[0] + uy * half, base[1] - ux * half)
    shaft_end = (tip[0] - ux * head * 0.8, tip[1] - uy * head * 0.8)
    draw.line([(s(ox), s(oy)), (s(shaft_end[0]), s(shaft_end[1]))], fill=colour, width=s(shaft))
    draw.polygon([(s(p[0]), s(p[1])) for p in (tip, left, right)], fill=colour)


def draw_hub(draw, origin, radius):
    x, y = origin
    draw.ellipse([s(x - radius), s(y - radius), s(x + radius), s(y + radius)], fill=HUB)


def draw_circle(draw, origin, radius, width):
    x, y = origin
    draw.ellipse(
        [s(x - radius), s(y - radius), s(x + radius), s(y + radius)], outline=CIRCLE, width=s(width)
    )


def draw_dashed_axes(draw, origin, radius):
    x, y = origin
    for d in range(-radius, radius + 1, 6):
        draw.line([(s(x + d), s(y)), (s(x + d + 3), s(y))], fill=CIRCLE, width=s(0.8))
        draw.line([(s(x), s(y + d)), (s(x), s(y + d + 3))], fill=CIRCLE, width=s(0.8))


def draw_label(draw, position, text, font, colour):
    draw.text((s(position[0]), s(position[1])), text, font=font, fill=colour, anchor="mm")


def draw_phase_diagram(draw, fonts):
    """The unbalanced set 10/0, 10/-120, 5/120 (A drawn upwards, as on the icon)."""
    origin, radius = (86, 88), 68
    draw_circle(draw, origin, radius, 1.2)
    draw_dashed_axes(draw, origin, radius)
    phasors = (("A", 1.0, 90), ("B", 1.0, -30), ("C", 0.5, 210))
    for phase, magnitude, angle in phasors:
        colour = PHASE_COLOURS[phase]
        length = magnitude * (radius - 4)
        draw_arrow(draw, origin, length, angle, colour, shaft=3.2, head=13)
        theta = math.radians(angle)
        label_x = origin[0] + math.cos(theta) * (length + 10)
        label_y = origin[1] - math.sin(theta) * (length + 10)
        if phase == "A":
            # Beside the tip rather than on the circle above it.
            label_x, label_y = label_x + 11, label_y + 6
        draw_label(draw, (label_x, label_y), phase, fonts["label"], colour)
    draw_hub(draw, origin, 4)


def draw_sequence_sets(draw, fonts):
    """I0 (three in phase), I1 (A, B, C clockwise) and I2 (A, C, B clockwise)."""
    sets = (
        ("I0", {"A": 90, "B": 90, "C": 90}),
        ("I1", {"A": 90, "B": -30, "C": 210}),
        ("I2", {"A": 90, "B": 210, "C": -30}),
    )
    top, radius = 124, 22
    for index, (name, angles) in enumerate(sets):
        centre = (204 + index * 58, top)
        draw_circle(draw, centre, radius, 0.8)
        if name == "I0":
            # Side by side, since three equal phasors in phase would hide each other.
            for offset, phase in zip((-6, 0, 6), "ABC"):
                start = (centre[0] + offset, centre[1] + 8)
                draw_arrow(draw, start, radius - 2, 90, PHASE_COLOURS[phase], shaft=2, head=8)
        else:
            for phase in "ABC":
                colour = PHASE_COLOURS[phase]
                draw_arrow(draw, centre, radius - 2, angles[phase], colour, shaft=2, head=8)
            draw_hub(draw, centre, 2.4)
        label_at = (centre[0] + radius + 3, centre[1] + radius - 4)
        draw_label(draw, label_at, name, fonts["small"], SUBTEXT)


def draw_titles(draw, fonts):
    subtitle = fonts["subtitle"]
    draw.text((s(181), s(20)), "Trivane", font=fonts["title"], fill=TEXT, anchor="lt")
    draw.text((s(183), s(62)), "Symmetrical components", font=subtitle, fill=SUBTEXT, anchor="lt")
    draw.text((s(183), s(76)), "of three-phase systems", font=subtitle, fill=SUBTEXT, anchor="lt")


def load_fonts():
    for path in (BOLD_FONT, REGULAR_FONT):
        if not path.exists():
            sys.exit(f"missing font {path} (Debian package fonts-dejavu-core)")
    return {
        "title": ImageFont.truetype(str(BOLD_FONT), s(36)),
        "subtitle": ImageFont.truetype(str(REGULAR_FONT), s(11)),
        "label": ImageFont.truetype(str(BOLD_FONT), s(12)),
        "small": ImageFont.truetype(str(BOLD_FONT), s(9)),
    }


def render(pixel_ratio=1):
    fonts = load_fonts()
    canvas = Image.new("RGBA", (s(WIDTH), s(HEIGHT)))
    draw_background(canvas)
    draw_waveforms(canvas)
    draw = ImageDraw.Draw(canvas)
    draw_phase_diagram(draw, fonts)
    draw_sequence_sets(draw, fonts)
    draw_titles(draw, fonts)
    size = (WIDTH * pixel_ratio, HEIGHT * pixel_ratio)
    return canvas.convert("RGB").resize(size, Image.LANCZOS)


def main():
    default = Path(__file__).resolve().parent / "about.jpg"
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    pixel_ratio = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    picture = render(pixel_ratio)
    # Baseline (not progressive), JFIF, YCbCr without chroma subsampling so the
    # thin coloured lines keep their colour.
    picture.save(
        output, "JPEG", quality=JPEG_QUALITY, subsampling=0, progressive=False, optimize=True
    )
    print(f"{output}: {output.stat().st_size} bytes")


if __name__ == "__main__":
    main()
