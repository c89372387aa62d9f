#!/usr/bin/env python3
"""Writes the game's pictures into a C++ source for the browser's module, so that the page
fetches and unpacks no picture files: each BMP whole, by the path the game loads it from.
    python3 scripts/embed_pictures.py ASSETS_DIR OUT.cpp
"""
import os
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    assets, out = sys.argv[1], sys.argv[2]
    paths = sorted(os.path.relpath(os.path.join(root, name), assets).replace(os.sep, "/")
                   for folder in ("egysegek", "epuletek", "ikonok")
                   for root, _, names in os.walk(os.path.join(assets, folder))
                   for name in names if name.endswith(".bmp"))
    if not paths:
        sys.exit(f"embed_pictures.py: no pictures in {assets}")
    lines = ["// Made by scripts/embed_pictures.py from the game's pictures; not edited by hand.",
             '#include "web/builtin_pictures.h"', "", "namespace skirmish {", "namespace {", ""]
    for k, path in enumerate(paths):
        with open(os.path.join(assets, path), "rb") as f:
            data = f.read()
        lines.append(f"const unsigned char kPicture{k}[{len(data)}] = {{")
        for at in range(0, len(data), 32):
            lines.append("    " + ",".join(str(b) for b in data[at:at + 32]) + ",")
        lines.append("};")
    lines += ["", "const BuiltinPicture kPictures[] = {"]
    lines += [f'    {{"{path}", kPicture{k}, sizeof kPicture{k}}},' for k, path in enumerate(paths)]
    lines += ["};", "", "}  // namespace", "",
              "std::span<const BuiltinPicture> builtinPictures() {", "    return kPictures;", "}", "",
              "}  // namespace skirmish", ""]
    text = "\n".join(lines)
    # Written only when it changes: the module is not rebuilt for pictures that stayed the same.
    if not os.path.exists(out) or open(out).read() != text:
        with open(out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
