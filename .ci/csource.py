"""The parts of a C or C++ source the checks under .ci/ read: its comments and its string and
character literals, told apart from the code between them the same way for every check, and
which sources of the product (and which of its documents) the checks read."""

import os

C_LIKE = (".h", ".hpp", ".cpp", ".cc", ".c")
SKIPPED_TOPS = {"tests", "bench", "build", "cmake"}


def digit_separator(text, i):
    """Whether the quote at i separates digits (1'000, 0xFF'FF) rather than opening a
    character literal (u'x', L'x', u8'x')."""
    before = text[i - 1] if i > 0 else ""
    if not before or before not in "0123456789abcdefABCDEF":
        return False
    return not (before == "8" and text[i - 2:i] == "u8" and (i < 3 or not (text[i - 3].isalnum() or text[i - 3] == "_")))


def parts(text):
    """(kind, start, end) for each comment and literal of the source, in order: kind "//" or
    "/*" for a comment, '"' for a string, "R" for a raw string, "'" for a character; `end` is
    past its closing mark (or the end of the text, or of the line for a literal left open).
    What lies between the parts is code."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            yield "//", i, end
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            yield "/*", i, end
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")
                                                         or text[i - 1] in "uUL8"):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            yield "R", i, end
            i = end
        elif c in "\"'":
            if c == "'" and digit_separator(text, i):
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            yield c, i, end
            i = end
        else:
            i += 1


def comments(text):
    """(line, comment text) for each line of each comment, without the comment marks."""
    out = []
    for kind, start, end in parts(text):
        if kind not in ("//", "/*"):
            continue
        body_end = end - 2 if kind == "/*" and end - 2 >= start + 2 and text.startswith("*/", end - 2) else end
        line = text.count("\n", 0, start) + 1
        for k, piece in enumerate(text[start + 2:body_end].split("\n")):
            out.append((line + k, piece))
    return out


def code(text):
    """The source with every comment and literal blanked (newlines kept), so what is left is
    code at its own lines and columns."""
    out, at = [], 0
    for _, start, end in parts(text):
        out.append(text[at:start])
        out.append("".join(c if c == "\n" else " " for c in text[start:end]))
        at = end
    out.append(text[at:])
    return "".join(out)


def product_sources(root):
    """The C and C++ sources of the product's folders below root (every top folder but tests/,
    bench/, build/, cmake/ and the hidden ones), relative to root, in order."""
    for top in sorted(os.listdir(root)):
        if top in SKIPPED_TOPS or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(C_LIKE):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def documents(root):
    """The Markdown documents of the tree, relative to root: README.md, then docs/*.md."""
    found = ["README.md"] if os.path.isfile(os.path.join(root, "README.md")) else []
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        found += ["docs/" + n for n in sorted(os.listdir(docs)) if n.endswith(".md")]
    return found


def findings(root, findings_in):
    """What findings_in(path, text) reports over every product source below root."""
    out = []
    for path in product_sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            out.extend(findings_in(path, f.read()))
    return out
