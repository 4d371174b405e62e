#!/usr/bin/env python3
"""Fails when an #include points up the layers or at a module the including target does not link.

Layers, lowest first: engine < framework < vellora < game; apps, tests and bench sit on top.
(The game's session flow, progress and menus call the publisher's services.)
A file belongs to the CMake target built from its folder (orvane_module, orvane_tests,
orvane_program and plain add_library/add_executable over a folder's sources). A quoted
include of another folder's header must name a module of the same or a lower layer, and,
when the file's target is known, a module that target links (directly or through the
public dependencies of what it links). Test programs may share header-only fixtures.

The libraries form a graph without cycles, both as CMake links them (directly or through
others) and as their files include each other; a cycle is named with the links or includes
that close it. The game's areas keep the order listed at the top of game/CMakeLists.txt: an
area includes and links only areas listed on the lines above its own.

Folder = library = namespace: the library built from game/X is game_X, and a header of
game/X (or of a subfolder) declares its own things in Orvane::<X> or a namespace nested in it
(the area's name as GAME_NAMESPACES spells it). A header of engine/X declares in engine::X,
or in engine itself for the foundation modules every module speaks (ENGINE_FOUNDATION); a
header of framework/X in KestrumGames::<X>. Forward declarations of other namespaces'
types are free. tools/namespace_pending.txt names the other namespaces a header may still
declare in, each line marked: named (the type's own name is global or names that namespace)
or pending (to move); a namespace a header no longer uses must leave its line.

    tools/check_layering.py [source-root]
"""
import fnmatch
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from header_namespaces import declaring_namespaces  # noqa: E402

LAYERS = {"engine": 0, "framework": 1, "vellora": 2, "game": 3, "apps": 4, "tests": 4, "bench": 4}
LAYER_NAMES = {0: "engine", 1: "framework", 2: "vellora", 3: "game", 4: "apps/tests/bench"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "DEPS"}
# game folder -> the namespace under Orvane its headers declare in.
GAME_NAMESPACES = {
    "utilities": "Utilities", "core": "Core", "progression": "Progression", "presentation": "Presentation",
    "input": "Input", "uicommon": "UICommon", "session": "Session", "mission": "Mission", "ui": "UI",
    "ship": "Ship", "player": "Player", "interactable": "Interactable", "stations": "Stations",
    "research": "Research", "audio": "Audio", "hud": "Hud", "scripting": "Scripting", "setup": "Setup",
    "frontend": "Frontend", "tutorial": "Tutorial",
}
# Engine modules whose types are the engine's own vocabulary: they declare in engine itself.
ENGINE_FOUNDATION = {"base", "core", "math", "log", "text", "io", "assets", "async"}
# framework folder -> its namespace under KestrumGames.
FRAMEWORK_NAMESPACES = {
    "async": "Async", "atoms": "Atoms", "audio": "Audio", "collections": "Collections",
    "localization": "Localization", "pools": "Pools", "safearea": "SafeArea", "services": "Services",
    "storage": "Storage", "textfilter": "TextFilter", "tweens": "Tweens", "ui": "UI", "utilities": "Utilities",
}
PENDING = os.path.join("tools", "namespace_pending.txt")


def cmake_calls(text):
    """Yields (command, [arguments]) of a CMake file; comments dropped, quotes kept simple."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield m.group(1).lower(), text[m.end():i - 1].replace('"', "").split()


class Graph:
    def __init__(self, root):
        self.root = root
        self.dir_target = {}   # folder (relative) -> target
        self.public = {}       # target -> targets it passes on to its users
        self.private = {}      # target -> targets only it links
        self.globs = {}        # CMake variable -> folder of its *.cpp glob
        self.programs = set()  # targets that are executables, not libraries

    def folder(self, path):
        path = path.replace("${CMAKE_SOURCE_DIR}/", "").replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")
        return os.path.dirname(path) if path.endswith(SOURCE_SUFFIXES) else path

    def add_target(self, name, folder):
        self.dir_target.setdefault(folder, name)
        self.public.setdefault(name, set())
        self.private.setdefault(name, set())

    def link(self, name, args, default):
        self.public.setdefault(name, set())
        self.private.setdefault(name, set())
        scope = default
        for a in args:
            if a in KEYWORDS:
                scope = "private" if a == "PRIVATE" else "public"
                continue
            (self.private if scope == "private" else self.public)[name].add(a)

    def read(self, path):
        loop_sources = {}  # foreach variable -> folder of the list it walks
        for cmd, args in cmake_calls(open(path, encoding="utf-8").read()):
            if cmd == "file" and len(args) >= 3 and args[0].upper() == "GLOB":
                pattern = [a for a in args[2:] if a != "CONFIGURE_DEPENDS"]
                if pattern:
                    self.globs[args[1]] = self.folder(pattern[0])
            elif cmd == "foreach" and len(args) >= 2:
                m = re.fullmatch(r"\$\{(\w+)\}", args[1])
                if m and m.group(1) in self.globs:
                    loop_sources[args[0]] = self.globs[m.group(1)]
            elif cmd in ("orvane_module", "orvane_tests", "orvane_program") and len(args) >= 2:
                self.add_target(args[0], self.folder(args[1]))
                if cmd != "orvane_module":
                    self.programs.add(args[0])
                deps = args[args.index("DEPS") + 1:] if "DEPS" in args else []
                if cmd == "orvane_tests":
                    deps = deps + ["test_support"]
                self.link(args[0], deps, "private" if cmd != "orvane_module" else "public")
            elif cmd in ("add_executable", "add_library", "target_sources") and len(args) >= 2:
                name = args[0]
                if cmd == "add_executable":
                    self.programs.add(name)
                for src in args[1:]:
                    m = re.fullmatch(r"\$\{(\w+)\}", src)
                    if m and m.group(1) in self.globs:
                        self.add_target(name, self.globs[m.group(1)])
                    elif m and m.group(1) in loop_sources:
                        self.add_target(name, loop_sources[m.group(1)])
                    elif src.endswith(SOURCE_SUFFIXES):
                        self.add_target(name, self.folder(re.sub(r"\$\{\w+\}\.cpp$", "x.cpp", src)))
            elif cmd == "target_link_libraries" and len(args) >= 2:
                self.link(args[0], args[1:], "public")

    def reachable(self, target):
        """What `target` may include: itself, what it links and their public dependencies."""
        seen = {target}
        todo = list(self.public.get(target, ())) + list(self.private.get(target, ()))
        while todo:
            t = todo.pop()
            if t not in seen:
                seen.add(t)
                todo.extend(self.public.get(t, ()))
        return seen

    def target_of(self, folder):
        """The target built from `folder` (a target made in a foreach is named by its variable)."""
        if folder in self.dir_target:
            return self.dir_target[folder]
        # A glob over subfolders (`area/*/*.cpp`) is kept under its pattern.
        for pattern, target in self.dir_target.items():
            if "*" in pattern and fnmatch.fnmatchcase(folder, pattern):
                return target
        return None


AREA_ORDER_START = re.compile(r"^#\s*Game areas, lowest first:\s*$")
AREA_ORDER_LINE = re.compile(r"^#\s+([a-z_][a-z0-9_ ]*):")


def area_order(root):
    """game area -> its line in the order at the top of game/CMakeLists.txt (empty if none)."""
    order, inside = {}, False
    path = os.path.join(root, "game", "CMakeLists.txt")
    if not os.path.exists(path):
        return order
    for line in open(path, encoding="utf-8"):
        if AREA_ORDER_START.match(line):
            inside = True
            continue
        if inside:
            m = AREA_ORDER_LINE.match(line)
            if not m:
                break
            line = len(set(order.values()))
            for area in m.group(1).split():
                order[area] = line
    return order


def game_area(folder):
    """The game area of a folder (its first level under game/), or None outside game/."""
    parts = folder.replace(os.sep, "/").split("/")
    return parts[1] if len(parts) > 1 and parts[0] == "game" else None


def expected_namespace(rel):
    """The namespace a header at `rel` declares in (nested ones allowed), or None if free."""
    parts = rel.replace(os.sep, "/").split("/")
    if len(parts) < 3:
        return None
    top, folder = parts[0], parts[1]
    if top == "game" and folder in GAME_NAMESPACES:
        return "Orvane::" + GAME_NAMESPACES[folder]
    if top == "engine":
        return "engine" if folder in ENGINE_FOUNDATION else "engine::" + folder
    if top == "framework" and folder in FRAMEWORK_NAMESPACES:
        return "KestrumGames::" + FRAMEWORK_NAMESPACES[folder]
    return None


def namespace_problems(root):
    """Headers of game/, engine/ and framework/ that declare outside their folder's namespace."""
    pending_path = os.path.join(root, PENDING)
    pending = {}  # header -> the other namespaces it may declare in ("::" for the global one)
    if os.path.exists(pending_path):
        for line in open(pending_path, encoding="utf-8"):
            words = line.split("#", 1)[0].split()
            if words:
                pending[words[0]] = {"" if w == "::" else w for w in words[1:]}
    problems, seen = [], set()
    for top in ("game", "engine", "framework"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if not d.startswith(".")]
            for name in sorted(filenames):
                if not name.endswith((".h", ".hpp")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                want = expected_namespace(rel)
                if want is None:
                    continue
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                    found = declaring_namespaces(f.read())
                wrong = {ns for ns in found if ns != want and not ns.startswith(want + "::")}
                allowed = pending.get(rel, set())
                if rel in pending:
                    seen.add(rel)
                    stale = sorted(allowed - wrong)
                    if stale:
                        shown = ", ".join(ns or "::" for ns in stale)
                        problems.append(f"{rel}: declares nothing in {shown} any more; drop that from its line "
                                        f"in {PENDING}")
                unlisted = sorted(wrong - allowed)
                if unlisted:
                    shown = ", ".join(ns or "the global namespace" for ns in unlisted)
                    problems.append(f"{rel}: declares in {shown}; a header of its folder declares in {want} "
                                    f"(or a namespace inside it)")
    for rel in sorted(set(pending) - seen):
        problems.append(f"{PENDING}: {rel} is no header of game/, engine/ or framework/ any more; remove its line")
    return problems


def cycles(edges):
    """One closed path per strongly connected group of more than one node (or a self loop)."""
    index, low, stack, on_stack, groups, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1 or v in edges.get(v, ()):
                groups.append(group)

    sys.setrecursionlimit(max(sys.getrecursionlimit(), 10000))
    for v in sorted(edges):
        if v not in index:
            visit(v)
    paths = []
    for group in groups:
        start = min(group)
        # Shortest way back to the start inside the group.
        prev, todo, found = {start: None}, [start], None
        while todo and found is None:
            nxt = []
            for v in todo:
                for w in sorted(edges.get(v, ())):
                    if w not in group:
                        continue
                    if w == start:
                        found = v
                        break
                    if w not in prev:
                        prev[w] = v
                        nxt.append(w)
                if found is not None:
                    break
            todo = nxt
        path, v = [start], found
        while v is not None and v != start:
            path.append(v)
            v = prev[v]
        path = [start] + list(reversed(path[1:])) + [start]
        paths.append(path)
    return sorted(paths)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    graph = Graph(root)
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d != "build"]
        if "CMakeLists.txt" in filenames:
            graph.read(os.path.join(dirpath, "CMakeLists.txt"))

    problems = []
    reach_cache = {}
    include_edges = {}  # library -> {library it includes: first such include}
    order = area_order(root)
    for top in LAYERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if not d.startswith(".")]
            folder = os.path.relpath(dirpath, root)
            target = graph.target_of(folder)
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.join(folder, name)
                # A target made per file in a foreach may get more libraries by its own name.
                own = os.path.splitext(name)[0]
                file_targets = [target] + ([own] if target and "${" in target and own in graph.public else [])
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                    for line_no, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        included = m.group(1)
                        if os.path.exists(os.path.join(dirpath, included)) and "/" not in included:
                            continue  # a neighbour in the same folder
                        inc_top = included.split("/", 1)[0]
                        if inc_top not in LAYERS:
                            continue
                        inc_folder = os.path.dirname(included)
                        if inc_folder == folder:
                            continue
                        where = f"{rel}:{line_no}: #include \"{included}\""
                        if LAYERS[inc_top] > LAYERS[top]:
                            problems.append(f"{where}: the {LAYER_NAMES[LAYERS[top]]} layer may not include the "
                                            f"{LAYER_NAMES[LAYERS[inc_top]]} layer (includes point downward only)")
                            continue
                        if not target:
                            continue
                        inc_target = graph.target_of(inc_folder)
                        if inc_target is None:
                            problems.append(f"{where}: no CMake library is built from {inc_folder}/")
                            continue
                        if inc_target != target and target not in graph.programs and inc_target not in graph.programs:
                            include_edges.setdefault(target, {}).setdefault(inc_target, where)
                        area, inc_area = game_area(folder), game_area(inc_folder)
                        if area and inc_area and area != inc_area and area in order and inc_area in order \
                                and order[inc_area] >= order[area]:
                            problems.append(f"{where}: the game area {area} may not include {inc_area}, which is not "
                                            f"listed above it in game/CMakeLists.txt (turn the use around through "
                                            f"an interface in game/core, or move the code up)")
                            continue
                        if inc_target in graph.programs and inc_target != target:
                            if top == "tests" and inc_top == "tests":
                                continue  # a header-only fixture of another test program
                            problems.append(f"{where}: {inc_folder}/ belongs to the program {inc_target}, "
                                            f"which nothing links")
                            continue
                        for t in file_targets:
                            if t not in reach_cache:
                                reach_cache[t] = graph.reachable(t)
                        if not any(inc_target in reach_cache[t] for t in file_targets):
                            shown = own if "${" in target else target
                            problems.append(f"{where}: {shown} does not link {inc_target} "
                                            f"(link it in CMake: the DEPS or target_link_libraries of {shown})")
    # The game's areas are all placed in the order, and links keep it too.
    for folder, target in sorted(graph.dir_target.items()):
        area = game_area(folder)
        if area and target not in graph.programs and area not in order:
            problems.append(f"{folder}/: the game area {area} has no line in the list of game areas at the top of "
                            f"game/CMakeLists.txt")
    folder_of = {t: f for f, t in graph.dir_target.items()}
    links = {t: (graph.public.get(t, set()) | graph.private.get(t, set())) & set(folder_of) for t in folder_of}
    for target in sorted(links):
        area = game_area(folder_of[target])
        for dep in sorted(links[target]):
            dep_area = game_area(folder_of[dep])
            if area in order and dep_area in order and area != dep_area and order[dep_area] >= order[area]:
                problems.append(f"{target} links {dep}: the game area {area} may not use {dep_area}, which is not "
                                f"listed above it in game/CMakeLists.txt")

    # Each game area's library is named after its folder.
    for folder, target in sorted(graph.dir_target.items()):
        parts = folder.replace(os.sep, "/").split("/")
        if len(parts) == 2 and parts[0] == "game" and target not in graph.programs and target != "game_" + parts[1]:
            problems.append(f"{folder}/: its library is {target}; a game area's library is game_{parts[1]}")
    problems += namespace_problems(root)

    libraries = {t: deps - graph.programs for t, deps in links.items() if t not in graph.programs}
    for path in cycles(libraries):
        problems.append("link cycle: " + " -> ".join(path) + " (each links the next in CMake; libraries may not "
                        "depend on each other in a circle)")
    for path in cycles({t: set(e) for t, e in include_edges.items()}):
        steps = "; ".join(include_edges[a][b] for a, b in zip(path, path[1:]))
        problems.append("include cycle: " + " -> ".join(path) + f" ({steps})")

    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} problem(s) break the module graph", file=sys.stderr)
        return 1
    print(f"layering: includes follow the module graph ({len(graph.dir_target)} targets)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
