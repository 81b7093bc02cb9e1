#!/usr/bin/env python3
"""Writes the generated inputs of the differential check (differential.sh).

usage: differential_inputs.py OUTDIR SEED COUNT SOURCE...

From the source files: random slices, byte-level mutations of slices, CR LF and
lone-CR variants (CRs placed at the 8,192-byte read boundaries too), NUL bytes,
tokens whose length lies near the 8,192-byte read and the 16,383-byte match
limit, deep nesting around the 1,024-entry stacks, and token soups that hit
rule 23's rejection. The same seed gives the same files.
"""
import os
import random
import sys

KEYWORDS = [
    "SELECT", "select", "FROM", "WHERE", "AND", "OR", "INSERT INTO", "DELETE FROM",
    "CREATE TABLE", "CREATE INDEX", "CREATE UNIQUE INDEX", "CREATE VIEW", "UPDATE",
    "SET", "VALUES", "GROUP BY", "ORDER BY", "HAVING", "UNION", "DISTINCT", "AS",
    "ALL", "ANY", "IN", "LIKE", "NOT", "NULL", "EXISTS", "BETWEEN", "INTO", "ON",
    "CURSOR FOR", "FOR UPDATE", "WHERE CURRENT OF", "COMMIT", "ROLLBACK", "FETCH",
    "DECLARE", "GRANT", "DROP", "MODIFY", "TO", "OF", "EXEC SQL", "exec\tsql",
    "EXEC SQL BEGIN DECLARE SECTION", "EXEC SQL END DECLARE SECTION",
]
PIECES = [
    "(", ")", ",", ";", ".", ":", ":host", ": a . b -> c", "(+)", "( + )", "'it''s'",
    "'a\\'b'", '"q"', '"a\\"b"', "/* c */", "/** x **/", "/* * / */", "12", "1.5E+3",
    ".5", "a.b", "t1", "x y,", "a AS b,", "select b,", "as c,", "x\ty ,", "!=", "<>",
    "||", "->", "^=", "[", "]", "{", "}", "@", "#", "\x00", "\r", "\n", "\r\n", " ",
    "  ", "\t", "\v", "\f", "\xc3\xa9", "\xe2\x82\xac", "\xff", "\x80",
]


def slice_of(rng, data, max_len):
    if not data:
        return b""
    n = rng.randint(1, min(max_len, len(data)))
    start = rng.randint(0, len(data) - n)
    return data[start:start + n]


def mutate(rng, data):
    b = bytearray(data)
    for _ in range(rng.randint(1, 12)):
        op = rng.random()
        pos = rng.randint(0, len(b)) if b else 0
        if op < 0.3 and b:
            b[min(pos, len(b) - 1)] = rng.randint(0, 255)
        elif op < 0.6:
            piece = rng.choice(PIECES + KEYWORDS).encode("latin-1")
            b[pos:pos] = piece
        elif op < 0.8 and b:
            del b[pos:pos + rng.randint(1, 20)]
        else:
            b[pos:pos] = bytes([rng.choice(b"\x00\r\n'\"()*/;,")])
    return bytes(b)


def to_crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def cr_at_boundaries(rng, data):
    # A CR LF split over a read boundary, and lone CRs around it.
    b = bytearray(to_crlf(data))
    for boundary in (8191, 8192, 16383, 16384):
        if boundary < len(b):
            b[boundary:boundary] = rng.choice([b"\r", b"\r\n", b"\n", b"\r\r\n"])
    return bytes(b)


def soup(rng, count):
    out = []
    for _ in range(count):
        r = rng.random()
        if r < 0.35:
            out.append(rng.choice(KEYWORDS))
        elif r < 0.75:
            out.append(rng.choice(PIECES))
        else:
            out.append(rng.choice(["a", "b1", "col_x", "$v", "T.C", "x_" * rng.randint(1, 30)]))
        out.append(rng.choice([" ", " ", "\n", "", "\t", "  "]))
    return "".join(out).encode("latin-1")


def long_token(rng, length):
    kind = rng.choice(["string", "dstring", "comment", "ident", "blanks", "number", "qname",
                       "host", "exec"])
    if kind == "string":
        body = b"'" + b"x" * (length - 2) + b"'"
    elif kind == "dstring":
        body = b'"' + b"y\\\"" * ((length - 2) // 3) + b'"'
    elif kind == "comment":
        body = b"/*" + b"* " * ((length - 4) // 2) + b"*/"
    elif kind == "ident":
        body = b"a" * length
    elif kind == "blanks":
        body = b" \n\t" * (length // 3)
    elif kind == "number":
        body = b"1" * length
    elif kind == "qname":
        body = b"a . " * (length // 4) + b"b"
    elif kind == "host":
        body = b":" + b" " * (length - 2) + b"h"
    else:
        body = b"EXEC" + b" " * (length - 7) + b"SQL"
    lead = rng.choice([b"", b"SELECT ", b"select a, ", b"EXEC SQL SELECT ", b"x" * 8190])
    tail = rng.choice([b"", b" FROM t;", b";\n", b" , b FROM t WHERE c = 1;"])
    if rng.random() < 0.3:
        body = body[:-1]  # unterminated
    return lead + body + tail


def nesting(rng):
    depth = rng.choice([1020, 1023, 1024, 1025, 1030, 1100, rng.randint(1, 1200)])
    opener = rng.choice([b"(", b"(SELECT a ", b"( select ", b"SELECT (", b"f("])
    closer = rng.choice([b")", b" )", b")\n"])
    head = rng.choice([b"SELECT ", b"", b"EXEC SQL SELECT ", b"UPDATE t SET a = "])
    body = head + opener * depth + b"x" + closer * rng.choice([depth, depth - 5, depth + 5, 0])
    return body + rng.choice([b" FROM t;", b";", b""])


def main():
    outdir, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    sources = [open(p, "rb").read() for p in sys.argv[4:]]
    sources = [s for s in sources if s]
    rng = random.Random(seed)
    os.makedirs(outdir, exist_ok=True)
    for i in range(count):
        r = rng.random()
        src = rng.choice(sources)
        if r < 0.25:
            data = slice_of(rng, src, rng.choice([200, 3000, 20000, 60000]))
        elif r < 0.55:
            data = mutate(rng, slice_of(rng, src, rng.choice([300, 5000, 20000])))
        elif r < 0.63:
            data = to_crlf(slice_of(rng, src, 20000))
            if rng.random() < 0.5:
                data = mutate(rng, data)
        elif r < 0.68:
            data = cr_at_boundaries(rng, slice_of(rng, src, 30000))
        elif r < 0.73:
            data = slice_of(rng, src, 20000).replace(b" ", b"\x00", rng.randint(1, 30))
        elif r < 0.82:
            data = long_token(rng, rng.choice([8190, 8191, 8192, 8193, 16381, 16382, 16383,
                                               16384, 16385, rng.randint(1, 20000)]))
        elif r < 0.87:
            data = nesting(rng)
        else:
            data = soup(rng, rng.randint(5, 400))
            if rng.random() < 0.5:
                data = b"EXEC SQL " + data
        with open(os.path.join(outdir, "gen%05d" % i), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
