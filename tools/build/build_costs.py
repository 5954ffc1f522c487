#!/usr/bin/env python3
"""Where a build's compile time goes.

  build_costs.py steps BUILD_DIR [--since SNAPSHOT] [--by-folder]
      Sums the step times of BUILD_DIR/.ninja_log (the latest run of every output), or only
      the steps that ran after SNAPSHOT (a copy of the log taken before the build): compile
      steps (objects and precompiled headers) apart from the rest (links, generators).

  build_costs.py traces BUILD_DIR [--top N]
      Reads the -ftime-trace files clang wrote beside the objects (configure with
      -DKQX_TIME_TRACE=ON) and sums them over the whole build: frontend and backend, the
      headers that cost most to parse (inclusive, counted once per file that includes them),
      the templates that cost most to instantiate (grouped by name without their template
      arguments, and by the full name), the functions whose code generation costs most, and
      the folders.

Times are CPU-busy seconds of the compiler processes, summed over all files, so they add up
over the cores: a 4,000-s sum on 8 cores is about 500 s of wall time.
"""

import argparse
import collections
import json
import os
import re
import sys


def read_ninja_log(path):
    """{output: (start_ms, end_ms, line)} for the newest entry of every output."""
    entries = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, _mtime, output = int(fields[0]), int(fields[1]), fields[2], fields[3]
            entries[output] = (start, end, line)
    return entries


def is_compile_step(output):
    return output.endswith((".o", ".obj", ".pch", ".gch"))


def folder_of(output):
    """The first two levels of the source folder an output belongs to: "im/client",
    "tests/im", "sandbox/CMakeFiles"... for objects, the output's own folder for links."""
    head = output.split("/CMakeFiles/")[0] if "/CMakeFiles/" in output else os.path.dirname(output)
    return "/".join(head.split("/")[:2]) or "(top)"


def steps(args):
    log = os.path.join(args.build_dir, ".ninja_log")
    entries = read_ninja_log(log)
    if args.since:
        with open(args.since, encoding="utf-8", errors="replace") as old:
            before = set(old.readlines())
        entries = {k: v for k, v in entries.items() if v[2] not in before}
    compile_ms = link_ms = 0
    compile_count = other_count = 0
    by_folder = collections.Counter()
    wall_end = 0
    for output, (start, end, _line) in entries.items():
        duration = end - start
        wall_end = max(wall_end, end)
        if is_compile_step(output):
            compile_ms += duration
            compile_count += 1
        else:
            link_ms += duration
            other_count += 1
        by_folder[folder_of(output)] += duration
    print(f"{compile_count} compile steps {compile_ms / 1000:.0f} s, "
          f"{other_count} other steps (links, generators) {link_ms / 1000:.0f} s, "
          f"sum {(compile_ms + link_ms) / 1000:.0f} s")
    if args.by_folder:
        for folder, ms in by_folder.most_common():
            print(f"  {ms / 1000:8.0f} s  {folder}")


TEMPLATE_ARGS = re.compile(r"<[^<>]*>")


def strip_template_arguments(name):
    previous = None
    while previous != name:
        previous, name = name, TEMPLATE_ARGS.sub("<>", name)
    return name


def short_header(path):
    for prefix in ("/usr/include/c++/12/", "/usr/lib/llvm-14/lib/clang/14.0.6/include/",
                   "/usr/include/x86_64-linux-gnu/", "/usr/include/"):
        if path.startswith(prefix):
            return path[len(prefix):]
    return path


def trace_files(build_dir):
    for directory, _dirs, files in os.walk(build_dir):
        for name in files:
            path = os.path.join(directory, name)
            # clang writes "x.cpp.json" beside "x.cpp.o" (and "unity_0_cxx.cxx.json").
            if name.endswith(".json") and os.path.exists(path[:-len(".json")] + ".o"):
                yield path


def traces(args):
    totals = collections.Counter()
    headers = collections.Counter()
    header_files = collections.Counter()
    templates = collections.Counter()
    template_counts = collections.Counter()
    full_templates = collections.Counter()
    codegen = collections.Counter()
    folders = collections.Counter()
    files = 0
    for path in trace_files(args.build_dir):
        try:
            with open(path, encoding="utf-8") as trace_file:
                events = json.load(trace_file).get("traceEvents", [])
        except (OSError, ValueError):
            continue
        files += 1
        relative = os.path.relpath(path, args.build_dir)
        seen_headers = {}
        for event in events:
            name = event.get("name", "")
            duration = event.get("dur", 0)
            detail = event.get("args", {}).get("detail", "")
            if name.startswith("Total "):
                totals[name[6:]] += duration
                if name == "Total ExecuteCompiler":
                    folders[folder_of(relative)] += duration
            elif name == "Source":
                # A header's inclusive time, once per file: the outermost inclusion.
                seen_headers[detail] = max(seen_headers.get(detail, 0), duration)
            elif name in ("InstantiateClass", "InstantiateFunction"):
                base = strip_template_arguments(detail)
                templates[base] += duration
                template_counts[base] += 1
                full_templates[detail] += duration
            elif name == "CodeGen Function":
                codegen[strip_template_arguments(detail)] += duration
        for header, duration in seen_headers.items():
            headers[header] += duration
            header_files[header] += 1
    if not files:
        sys.exit(f"no trace files under {args.build_dir}: configure with -DKQX_TIME_TRACE=ON")

    def seconds(us):
        return f"{us / 1e6:9.1f} s"

    print(f"{files} files traced")
    print("\nCompiler phases (sum over files):")
    for phase in ("ExecuteCompiler", "Frontend", "Source", "ParseClass", "InstantiateClass",
                  "InstantiateFunction", "PerformPendingInstantiations", "CodeGen Function",
                  "DebugType", "Backend", "OptModule", "CodeGenPasses"):
        print(f"  {seconds(totals[phase])}  {phase}")
    top = args.top
    print(f"\nHeaders by inclusive parse time (files that include them):")
    for header, us in headers.most_common(top):
        print(f"  {seconds(us)}  {header_files[header]:5d}  {short_header(header)}")
    print(f"\nTemplates by instantiation time, arguments left out (instantiations):")
    for name, us in templates.most_common(top):
        print(f"  {seconds(us)}  {template_counts[name]:6d}  {name[:150]}")
    print(f"\nTemplate instantiations by full name:")
    for name, us in full_templates.most_common(top):
        print(f"  {seconds(us)}  {name[:150]}")
    print(f"\nCode generation by function, arguments left out:")
    for name, us in codegen.most_common(top):
        print(f"  {seconds(us)}  {name[:150]}")
    print("\nFolders (compiler time):")
    for folder, us in folders.most_common():
        print(f"  {seconds(us)}  {folder}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    step_parser = commands.add_parser("steps")
    step_parser.add_argument("build_dir")
    step_parser.add_argument("--since")
    step_parser.add_argument("--by-folder", action="store_true")
    trace_parser = commands.add_parser("traces")
    trace_parser.add_argument("build_dir")
    trace_parser.add_argument("--top", type=int, default=25)
    args = parser.parse_args()
    {"steps": steps, "traces": traces}[args.command](args)


if __name__ == "__main__":
    main()
