#!/usr/bin/env python3
"""Kills vorn-format -i with SIGKILL at many moments of a run over a tree and
tells what each kill left on disk.

Every file of the tree has a backup from an earlier run. After each kill a
file must hold either its text (and its old backup be whole) or its
formatted text (and its backup hold its text). Nothing can be cleaned up
after SIGKILL: temporary files beside the files (.vorn-*) may stay, and are
counted, as is an old backup found only under such a name.

    python3 scripts/kill-stress.py [--exe PATH] [--files 1500] [--kills 40]
                                   [--signal KILL|INT|TERM]

Exit status 1 when any file is partial or any text is lost.
"""
import argparse
import hashlib
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = pathlib.Path("/usr/share/postgresql/15")


def backup_name(path):
    s = str(path)
    return pathlib.Path(s[:-1] + "~" if "." in s else s + ".~")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default=str(ROOT / "build/cli/vorn-format"))
    ap.add_argument("--files", type=int, default=1500)
    ap.add_argument("--kills", type=int, default=40)
    ap.add_argument("--signal", default="KILL")
    ap.add_argument("--jobs", default=None, help="-j value (default: vorn-format's)")
    args = ap.parse_args()
    sig = getattr(signal, "SIG" + args.signal)

    sources = sorted(p for p in SOURCES.rglob("*.sql") if p.is_file())
    if not sources:
        sys.exit(f"no SQL files under {SOURCES} (apt-get install postgresql-15)")
    work = pathlib.Path(tempfile.mkdtemp(prefix="vorn-kill-"))
    try:
        # What each source becomes: formatted, or unchanged when vorn-format
        # refuses it (a token over the scanner's limit) or finds no SQL.
        texts, formatted = {}, {}
        for src in sources:
            data = src.read_bytes()
            r = subprocess.run([args.exe, "--no-config", "-q"], input=data, capture_output=True)
            texts[src] = data
            formatted[src] = r.stdout if r.returncode == 0 else data
        layout = []  # (path, source)
        for i in range(args.files):
            src = sources[i % len(sources)]
            layout.append((work / "tree" / f"d{i % 30:02d}" / f"f{i:05d}.sql", src))

        totals = dict(kills=0, done=0, untouched=0, partial=0, lost=0, strays=0, aside=0)
        worst = []
        for k in range(args.kills):
            tree = work / "tree"
            shutil.rmtree(tree, ignore_errors=True)
            for path, src in layout:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(texts[src])
                backup_name(path).write_bytes(b"old backup of " + path.name.encode() + b"\n")
            cmd = [args.exe, "--no-config", "-q", "-i", "-r", str(tree)]
            if args.jobs:
                cmd[4:4] = ["-j", args.jobs]
            proc = subprocess.Popen(cmd, stderr=subprocess.DEVNULL)
            delay = 0.005 + k * (0.4 / max(1, args.kills))
            time.sleep(delay)
            proc.send_signal(sig)
            rc = proc.wait()
            if rc < 0:
                totals["kills"] += 1
            digests_of_old = {}
            strays = [p for p in tree.rglob(".vorn-*")]
            for p in strays:
                digests_of_old[hashlib.sha1(p.read_bytes()).hexdigest()] = p
            counts = dict(done=0, untouched=0, partial=0, lost=0, aside=0)
            for path, src in layout:
                file = path.read_bytes() if path.exists() else None
                back = backup_name(path)
                backup = back.read_bytes() if back.exists() else None
                old = b"old backup of " + path.name.encode() + b"\n"
                if file == texts[src] and backup == old:
                    counts["untouched"] += 1
                elif file == formatted[src] and backup == texts[src]:
                    counts["done"] += 1
                elif file == texts[src] and backup == texts[src]:
                    # Between the two renames of a commit: the old backup
                    # lives on under a temporary name.
                    if hashlib.sha1(old).hexdigest() in digests_of_old:
                        counts["aside"] += 1
                    else:
                        counts["lost"] += 1
                        worst.append(f"kill {k}: {path}: old backup gone")
                else:
                    if file not in (texts[src], formatted[src]):
                        counts["partial"] += 1
                        worst.append(f"kill {k}: {path}: partial ({None if file is None else len(file)} bytes)")
                    else:
                        counts["lost"] += 1
                        worst.append(f"kill {k}: {path}: backup {None if backup is None else len(backup)} bytes")
            for key, v in counts.items():
                totals[key] += v
            totals["strays"] += len(strays)
            print(f"kill {k:2d} at {delay * 1000:5.0f} ms (exit {rc}): formatted {counts['done']}, "
                  f"untouched {counts['untouched']}, between renames {counts['aside']}, "
                  f"partial {counts['partial']}, lost {counts['lost']}, temporary files left {len(strays)}")
        print(f"\n{args.kills} runs ({totals['kills']} ended by the signal) over {args.files} files: "
              f"partial {totals['partial']}, lost {totals['lost']}, old backup only under a temporary name "
              f"{totals['aside']}, temporary files left {totals['strays']}")
        for line in worst[:20]:
            print(line)
        return 1 if totals["partial"] or totals["lost"] else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
