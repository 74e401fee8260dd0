#!/usr/bin/env python3
"""Every program the tests start is installed and comes from a package that scripts/setup
lists (directly, or as a dependency of a listed one), so a fresh machine can run them."""
import os, re, shutil, subprocess, sys

root = sys.argv[1]
# Programs named where the tests start them: QProcess calls, CTest wrappers, helper scripts.
started = re.compile(r'(?:execute|start|startDetached)\(QStringLiteral\("([A-Za-z][\w.+-]*)"\)')
wrapper = re.compile(r'WRAPPER\s+([A-Za-z][\w.+-]*)')
def script_commands(text):
    """The first word of each command in a shell script: lines, pipes, lists, $(...)."""
    text = re.sub(r'\\\n', ' ', text)
    words = []
    for line in text.splitlines():
        line = line.split('#')[0] if not line.lstrip().startswith('#!') else ''
        for piece in re.split(r'\|\||&&|[|;]|\$\(|\bexec\b|\bthen\b|\bdo\b', line):
            m = re.match(r"\s*['\"]?([A-Za-z][\w.+-]*)(\s|$)", piece)
            if m:
                words.append(m.group(1))
    return words
shell_words = {'set', 'export', 'unset', 'trap', 'for', 'do', 'done', 'if', 'then', 'else', 'fi',
               'while', 'case', 'esac', 'exec', 'echo', 'local', 'return', 'exit', 'read', 'wait',
               'kill', 'shift', 'cd', 'true', 'false', 'test', 'printf', 'eval', 'command', 'in',
               'bash', 'sh', 'break', 'continue'}
programs = {}
for base, _, files in os.walk(os.path.join(root, 'tests')):
    for f in files:
        path = os.path.join(base, f)
        text = open(path, encoding='utf-8', errors='replace').read()
        found = []
        if f.endswith(('.cpp', '.h')):
            found = started.findall(text)
        elif f == 'CMakeLists.txt':
            found = wrapper.findall(text)
        elif f.endswith('.sh'):
            # A function the script defines is no program.
            functions = set(re.findall(r'^\s*([A-Za-z_][\w-]*)\s*\(\)', text, re.M))
            found = [w for w in script_commands(text) if w not in shell_words and w not in functions]
        for p in found:
            programs.setdefault(p, path)

# Names that are not programs run on Linux (Windows-only, or arguments).
programs = {p: src for p, src in programs.items() if p not in {'taskkill', 'en'}}

setup = open(os.path.join(root, 'scripts', 'setup'), encoding='utf-8').read()
block = setup.split('packages=(')[1].split(')')[0]
listed = set(re.findall(r'[a-z0-9][a-z0-9.+-]+', '\n'.join(l.split('#')[0] for l in block.splitlines())))
def dq(fmt, pkgs):
    out = subprocess.run(['dpkg-query', '-W', '-f', fmt] + list(pkgs), capture_output=True, text=True)
    return out.stdout
provided = set(listed)
for line in dq('${Depends},${Pre-Depends}\n', listed).splitlines():
    provided.update(re.findall(r'(?:^|[,|]\s*)([a-z0-9][a-z0-9.+-]+)', line))

failures = []
paths = {}
for prog, src in sorted(programs.items()):
    exe = shutil.which(prog)
    if not exe:
        failures.append(f'{prog} (started in {os.path.relpath(src, root)}) is not installed')
    else:
        paths[prog] = os.path.realpath(exe)
# One look-up for all of them: dpkg-query reads every package's file list each time.
owners = {}
out = subprocess.run(['dpkg-query', '-S'] + sorted(set(paths.values())), capture_output=True, text=True)
for line in out.stdout.splitlines():
    pkgs, _, path = line.partition(': ')
    owners[path.strip()] = pkgs.split(',')[0].split(':')[0].strip()
owned = set(owners.values())
priorities = {}
for line in dq('${Package} ${Essential} ${Priority}\n', owned).splitlines():
    name, *rest = line.split()
    priorities[name] = rest
for prog, path in sorted(paths.items()):
    pkg = owners.get(path)
    if pkg is None:
        continue  # built by the project itself, or not from a package
    flags = priorities.get(pkg, [])
    if pkg in provided or 'yes' in flags or 'required' in flags:
        continue
    failures.append(f'{prog} (started in {os.path.relpath(programs[prog], root)}) comes from {pkg}, '
                    'which scripts/setup does not install')

for f in failures:
    print('FAIL:', f)
print(f'{len(programs)} programs checked: ' + ', '.join(sorted(programs)))
sys.exit(1 if failures else 0)
