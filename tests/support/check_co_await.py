#!/usr/bin/env python3
"""g++ 12 destroys some temporaries of a co_await expression twice: a lambda that captures
by value (its captured QStrings and shared pointers are released twice) and an aggregate
awaiter built in place (`co_await Awaiter{x}`), and the value a conditional operator picks
(`co_await f(c ? a : b)`). Both are use-after-free bugs that only a
sanitizer sees. And it never destroys a task awaited inside the condition of an if, while
or switch (`if (co_await f())`): the task's frame leaks. This check finds them in the sources: build the value in a local variable
first, or capture by reference (the call is awaited, so the locals outlive it)."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
folders = ["app", "engine", "host", "standin/src", "tests"]
lambda_introducer = re.compile(r"(?:^|[(,=]\s*)\[([^\[\]]+)\]")
aggregate_awaiter = re.compile(r"^\s*[A-Za-z_][\w:]*\s*\{")
comment = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
string = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')


def statements(text):
    """Yields (line, expression) for each co_await up to the end of its statement."""
    for m in re.finditer(r"\bco_await\b", text):
        depth, i = 0, m.end()
        while i < len(text):
            c = text[i]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                if depth == 0:
                    break
                depth -= 1
            elif c == ";" and depth == 0:
                break
            i += 1
        yield text.count("\n", 0, m.start()) + 1, text[m.end():i]


def without_bodies(expr):
    """The expression with every {...} cut out: lambdas inside a lambda's body are made
    when it runs, not as temporaries of the co_await expression."""
    out, depth = [], 0
    for c in expr:
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def copies_something(captures):
    """By-value captures (references and `this` are plain pointers and safe)."""
    for capture in (c.strip() for c in captures.split(",")):
        if capture and not capture.startswith("&") and capture != "this":
            return True
    return False


def in_condition(text, at):
    """Whether the co_await at `at` is inside the condition of an if, while or switch: g++ 12
    never destroys the awaited task there, and its frame leaks (LeakSanitizer sees it)."""
    depth, i = 0, at - 1
    while i >= 0:
        c = text[i]
        if c == ")":
            depth += 1
        elif c == "(":
            if depth == 0:
                return re.search(r"\b(if|while|switch)\s*$", text[:i]) is not None
            depth -= 1
        elif c in ";{}" and depth == 0:
            return False
        i -= 1
    return False


problems = []
for folder in folders:
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in {".cpp", ".h"} or "build" in path.parts:
            continue
        text = comment.sub(lambda m: "\n" * m.group(0).count("\n"), path.read_text(encoding="utf-8"))
        stripped = string.sub('""', text)
        for m in re.finditer(r"\bco_await\b", stripped):
            if in_condition(stripped, m.start()):
                line = stripped.count("\n", 0, m.start()) + 1
                problems.append(f"{path.relative_to(root)}:{line}: co_await in a condition (await into a local first)")
        for line, expr in statements(text):
            bare = without_bodies(string.sub('""', expr))
            lambdas = lambda_introducer.findall(bare)
            # A conditional picks its value into a temporary, which is destroyed twice too.
            conditional = "?" in bare
            if any(copies_something(c) for c in lambdas) or aggregate_awaiter.match(expr) or conditional:
                problems.append(f"{path.relative_to(root)}:{line}: co_await{expr.strip()[:90]}")

for p in problems:
    print(p)
print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
sys.exit(1 if problems else 0)
