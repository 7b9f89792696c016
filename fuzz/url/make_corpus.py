"""Writes a fuzz seed corpus from the web-platform-tests data: one file per input.

url_parse: each input of urltestdata.json, and each base. url_pattern: "pattern\\ninput[\\nbase]" for
each string pattern of urlpatterntestdata.json with each of its string inputs. Missing data gives an
empty corpus (the fuzzer then starts from nothing)."""

import hashlib
import json
import os
import sys


def write(out, data):
    raw = data.encode("utf-8", "surrogatepass")
    with open(os.path.join(out, hashlib.sha1(raw).hexdigest()), "wb") as f:
        f.write(raw)


def main():
    name, wpt, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    try:
        if name == "url_parse":
            for t in json.load(open(os.path.join(wpt, "urltestdata.json"), encoding="utf-8")):
                if isinstance(t, dict):
                    write(out, t["input"])
                    if isinstance(t.get("base"), str):
                        write(out, t["base"])
        else:
            for t in json.load(open(os.path.join(wpt, "urlpatterntestdata.json"), encoding="utf-8")):
                pattern = t.get("pattern") or []
                if not pattern or not isinstance(pattern[0], str):
                    continue
                inputs = [i for i in t.get("inputs", []) if isinstance(i, str)] or [""]
                write(out, pattern[0] + "\n" + "\n".join(inputs))
    except (OSError, ValueError) as e:
        print(f"no seed corpus from {wpt}: {e}", file=sys.stderr)
    open(os.path.join(out, ".made"), "w").close()


if __name__ == "__main__":
    main()
