#!/usr/bin/env python3
"""Sums the file that the build launcher writes (MIRETHORN_BUILD_COSTS=FILE cmake --build ...):
processor seconds and page faults of the build's compiles and links, by kind, and the costliest
commands. The generators' own runs (the pictures, the sounds) are not compiles: they are what the
build's whole processor time has beyond this sum.
  build_costs.py FILE [--top N]"""
import argparse
import collections


def kind_of(output):
    """The part of the project a command's output belongs to, from its path in the build folder."""
    parts = output.split('/')
    name = parts[-1]
    link = '.dir/' not in output
    if parts[0] == 'tools' and len(parts) > 1:
        what = 'fuzzers' if parts[1] == 'fuzz' else 'tools/' + parts[1]
    elif parts[0] == 'tests' or name.startswith('tests_') or name == 'playthrough':
        what = 'tests'
    elif 'mirethorn_scripted_play' in output or 'mirethorn_virtual_display' in output:
        what = 'test support'
    elif parts[0] in ('game', 'CMakeFiles') or name.startswith('libmirethorn'):
        what = 'game'
    else:
        what = 'other'
    return what + (' links' if link else '')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('costs')
    parser.add_argument('--top', type=int, default=10)
    args = parser.parse_args()
    sums = collections.defaultdict(lambda: [0, 0.0, 0.0, 0])
    rows = []
    with open(args.costs) as f:
        for line in f:
            user, system, minor, _major, output = line.rstrip('\n').split('\t', 4)
            cpu = float(user) + float(system)
            row = sums[kind_of(output)]
            row[0] += 1
            row[1] += cpu
            row[2] += float(system)
            row[3] += int(minor)
            rows.append((cpu, int(minor), output))
    print(f"{'kind':22} {'commands':>8} {'CPU-s':>8} {'of it sys':>9} {'faults':>10}")
    for what, (count, cpu, system, minor) in sorted(sums.items(), key=lambda kv: -kv[1][1]):
        print(f'{what:22} {count:8} {cpu:8.1f} {system:9.1f} {minor:10}')
    total = [sum(row[i] for row in sums.values()) for i in range(4)]
    print(f"{'all':22} {total[0]:8} {total[1]:8.1f} {total[2]:9.1f} {total[3]:10}")
    print(f'\nthe {args.top} costliest commands (CPU-s, faults, output):')
    for cpu, minor, output in sorted(rows, reverse=True)[:args.top]:
        print(f'{cpu:8.1f} {minor:9} {output}')


if __name__ == '__main__':
    main()
