"""Times the built programs as whole processes, their output through a pipe,
beside two yardsticks measured in the same run: mawk running bench/resist.awk,
the same dialogue in awk, on the same input, and cat writing the same bytes.
Then the cost of an entry from 10,000 to 10,000,000 lines, and the peak memory.

    python3 bench/processes.py FOLDER PEAK_MEMORY [--runs N]

FOLDER holds the built resist and resist-utf8, and PEAK_MEMORY names the
launcher of tests/programs/peak_memory.cpp, which measures each peak: a child of this
Python would count Python's pages as its own. Each figure is the median of N
runs (5 unless given), the commands taking turns. Exits 77 where mawk is not
installed, and 1 where the awk dialogue and resist-utf8 write different bytes.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
PEAK_MEMORY = None


def run(command, input_path):
    """Runs command on input_path, its output through a pipe into cat; returns
    its own CPU seconds (user and system), the wall seconds of the two and its
    peak memory in KiB."""
    with open(input_path, "rb") as source, tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        child = subprocess.Popen([PEAK_MEMORY, peak.name, *command], stdin=source, stdout=subprocess.PIPE)
        reader = subprocess.Popen(["cat"], stdin=child.stdout, stdout=subprocess.DEVNULL)
        child.stdout.close()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        reader.wait()
        wall = time.monotonic() - start
        if child.returncode != 0 or reader.returncode != 0:
            sys.exit(f"{' '.join(command)} ended with status {child.returncode}")
        return usage.ru_utime + usage.ru_stime, wall, int(peak.read()) // 1024


def medians(commands, input_path, runs):
    """Each command's median CPU, wall and peak over runs, the commands taking turns."""
    times = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            times[name].append(run(command, input_path))
    return {name: tuple(statistics.median(column) for column in zip(*rows)) for name, rows in times.items()}


def output_of(command, input_path, output_path):
    with open(input_path, "rb") as source, open(output_path, "wb") as output:
        subprocess.run(command, stdin=source, stdout=output, check=True)


def first_difference(path_a, path_b):
    """The number of the first line where the two files differ, or None."""
    number = 0
    with open(path_a, "rb") as a, open(path_b, "rb") as b:
        for number, (line_a, line_b) in enumerate(zip(a, b), 1):
            if line_a != line_b:
                return number
        return None if a.read(1) == b.read(1) == b"" else number + 1


def compare(title, lines, input_path, programs, awk, folder, runs):
    """Times the programs, the awk dialogue and cat of the same bytes on one input."""
    written = os.path.join(folder, "written")
    output_of(programs["resist-utf8"], input_path, written)
    output_of(awk, input_path, os.path.join(folder, "awk"))
    differs = first_difference(written, os.path.join(folder, "awk"))
    if differs is not None:
        sys.exit(f"{title}: resist-utf8 and {' '.join(awk)} differ from line {differs}")
    commands = dict(programs)
    commands["mawk -f bench/resist.awk"] = awk
    commands["cat of the same bytes"] = ["cat", written]
    figures = medians(commands, input_path, runs)
    mawk_cpu = figures["mawk -f bench/resist.awk"][0]
    cat_wall = figures["cat of the same bytes"][1]
    print(f"\n{title}: {lines:,} lines in, {os.path.getsize(written) / 1e6:.1f} MB out (the awk dialogue's "
          f"bytes the same), through a pipe; medians of {runs} runs")
    print(f"{'':26} {'cpu s':>7} {'wall s':>7} {'peak KiB':>9} {'cpu/mawk':>9} {'wall/cat':>9} {'ns a line':>10}")
    for name, (cpu, wall, peak) in figures.items():
        print(f"{name:26} {cpu:7.3f} {wall:7.3f} {peak:9} {cpu / mawk_cpu:9.3f} {wall / cat_wall:9.2f} "
              f"{cpu / lines * 1e9:10.0f}")


def linearity(program, mix_path, folder, runs):
    """The program's CPU a line, beyond its start-up, and its peak, from 1e4 to 1e7 lines."""
    with open(mix_path, "rb") as mix:
        lines = mix.readlines()
    inputs = {0: b""}
    for count in (10_000, 100_000, 1_000_000):
        inputs[count] = b"".join(lines[:count])
    # Ten times the million: the dialogue goes on where it stood.
    inputs[10_000_000] = inputs[1_000_000] * 10
    figures = {}
    for count, data in inputs.items():
        path = os.path.join(folder, f"lines{count}")
        with open(path, "wb") as file:
            file.write(data)
        figures[count] = medians({"": program}, path, runs)[""]
        os.remove(path)
    start_up = figures[0][0]
    print(f"\nresist-utf8 from 10,000 to 10,000,000 lines of the mix, through a pipe; medians of {runs} runs")
    print(f"{'lines':>12} {'cpu s':>8} {'ns a line':>10} {'peak KiB':>9}")
    for count, (cpu, _, peak) in figures.items():
        per_line = f"{(cpu - start_up) / count * 1e9:10.0f}" if count else f"{'start-up':>10}"
        print(f"{count:12,} {cpu:8.4f} {per_line} {peak:9}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("peak_memory")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    global PEAK_MEMORY
    PEAK_MEMORY = os.path.abspath(args.peak_memory)
    mawk = shutil.which("mawk")
    if mawk is None:
        print("not run: mawk is not installed (Debian's mawk)")
        return SKIPPED
    programs = {name: [os.path.join(args.folder, name)] for name in ("resist-utf8", "resist")}
    awk = [mawk, "-f", os.path.join(HERE, "resist.awk")]
    with tempfile.TemporaryDirectory() as folder:
        mix = os.path.join(folder, "mix")
        with open(mix, "wb") as file:
            subprocess.run([sys.executable, os.path.join(HERE, "script.py"), "1000000"], stdout=file, check=True)
        tables = os.path.join(folder, "tables")
        with open(tables, "wb") as file:
            file.write(b"0\n" * 1_000_000)
        compare("A script's mix", 1_000_000, mix, programs, awk, folder, args.runs)
        compare("Tables", 1_000_000, tables, programs, awk, folder, args.runs)
        linearity(programs["resist-utf8"], mix, folder, args.runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
