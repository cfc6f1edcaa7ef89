#!/usr/bin/python3
"""Reads a text in Prometheus' exposition format with the Prometheus client's own parser
(Debian's python3-prometheus-client) and prints what it understood, one line each, sorted:

    # TYPE family type           for every family (the counter's family without _total)
    name{label="value",...} 42   for every sample, labels sorted, values escaped as the format asks

It fails (exit 1, the reason on standard error) when the parser refuses the text, when the text
does not end with a newline, when a family has no help or no type, when a counter is not named
..._total, or when a sample is told twice.

    prometheus_text.py FILE        (- for standard input)

Debian's Python (/usr/bin/python3) has the module; another python3 first on the PATH may not.
"""
import math
import sys

from prometheus_client.parser import text_string_to_metric_families


def escaped(value):
    return value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")


def number(value):
    if math.isfinite(value) and value == int(value):
        return str(int(value))
    return repr(value)


def read(text):
    if not text.endswith("\n"):
        raise ValueError("the text does not end with a newline")
    # The parser itself adds _total to a counter's samples that lack it: the text is looked at.
    for line in text.splitlines():
        words = line.split()
        if words[:2] == ["#", "TYPE"] and words[3:] == ["counter"] and not words[2].endswith("_total"):
            raise ValueError(f"the counter {words[2]} does not end in _total")
    lines = []
    seen = set()
    for family in text_string_to_metric_families(text):
        if not family.documentation:
            raise ValueError(f"{family.name} has no # HELP")
        if family.type not in ("counter", "gauge"):
            raise ValueError(f"{family.name} has no # TYPE (read as {family.type})")
        lines.append(f"# TYPE {family.name} {family.type}")
        for sample in family.samples:
            labels = ",".join(f'{k}="{escaped(v)}"' for k, v in sorted(sample.labels.items()))
            line = sample.name + ("{" + labels + "}" if labels else "") + " " + number(sample.value)
            key = line.rsplit(" ", 1)[0]
            if key in seen:
                raise ValueError(f"{key} told twice")
            seen.add(key)
            lines.append(line)
    return sorted(lines)


def main():
    if len(sys.argv) != 2:
        print("usage: prometheus_text.py FILE|-", file=sys.stderr)
        return 2
    try:
        if sys.argv[1] == "-":
            text = sys.stdin.buffer.read().decode("utf-8")
        else:
            with open(sys.argv[1], "rb") as f:
                text = f.read().decode("utf-8")
        print("\n".join(read(text)))
    except Exception as error:  # the parser's refusals are plain exceptions of several kinds
        print(f"not Prometheus text: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
