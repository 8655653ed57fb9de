#!/usr/bin/env python3
"""Reads an HTML page on standard input with Python's own parser, checks that
it is well formed (every element closed in order, only void elements left
open, no script, no event attribute, UTF-8 declared) and prints what a reader
sees: each heading as "h2: TEXT", each table row as its cells' texts joined
by tabs (a <br> as " / "). Exits 1 with the fault on standard error."""
import sys
from html.parser import HTMLParser

VOID = {"meta", "br", "link", "img", "hr", "input"}


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.lines = []
        self.cells = None
        self.text = None
        self.charset = False
        self.faults = []

    def handle_starttag(self, tag, attrs):
        if tag == "script":
            self.faults.append("a script element")
        for name, value in attrs:
            if name.startswith("on"):
                self.faults.append("an event attribute " + name)
            if tag == "meta" and name == "charset" and value.lower() == "utf-8":
                self.charset = True
        if tag == "br":
            if self.text is not None:
                self.text.append(" / ")
            return
        if tag in VOID:
            return
        self.open.append(tag)
        if tag == "tr":
            self.cells = []
        elif tag in ("td", "th", "h1", "h2"):
            self.text = []

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.open or self.open[-1] != tag:
            self.faults.append("</%s> closes %s" % (tag, self.open[-1] if self.open else "nothing"))
            return
        self.open.pop()
        if tag in ("td", "th"):
            self.cells.append("".join(self.text))
            self.text = None
        elif tag in ("h1", "h2"):
            self.lines.append(tag + ": " + "".join(self.text))
            self.text = None
        elif tag == "tr":
            self.lines.append("\t".join(self.cells))
            self.cells = None

    def handle_data(self, data):
        if self.text is not None:
            self.text.append(data)
        elif data.strip() and self.open and self.open[-1] not in ("style", "title"):
            self.faults.append("text outside a cell or heading: %r" % data)


def main():
    page = sys.stdin.buffer.read().decode("utf-8")  # strict: the page must be UTF-8
    if not page.startswith("<!DOCTYPE html>"):
        print("no doctype", file=sys.stderr)
        return 1
    reader = Reader()
    reader.feed(page)
    reader.close()
    if reader.open:
        reader.faults.append("left open: " + " ".join(reader.open))
    if not reader.charset:
        reader.faults.append("no UTF-8 declared")
    if reader.faults:
        print("\n".join(reader.faults), file=sys.stderr)
        return 1
    sys.stdout.write("".join(line + "\n" for line in reader.lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
