"""The namespaces a C++ header declares things in, for the rule that a header's namespace
follows its folder.

A block that only forward-declares (class X; struct X; enum class X : int;) declares nothing
of its own, nor does a specialisation of a template declared elsewhere (struct std::hash<T>,
a codec of a type); using-declarations, static_asserts and preprocessor lines are skipped. What is
left (definitions, functions, variables, aliases) is declared in the enclosing namespace
path, "" for the global namespace.
"""
import re

_TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|::|[{}();<>=,]|\S")


def _strip(text):
    """Source without comments, string and character literals, and preprocessor lines."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
        elif c == "#" and (not out or "".join(out[-1:]).endswith("\n") or _line_start(text, i)):
            # A preprocessor line, with its continuations.
            while i < n:
                j = text.find("\n", i)
                if j < 0:
                    i = n
                    break
                if text[j - 1] == "\\":
                    i = j + 1
                    continue
                i = j
                break
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _line_start(text, i):
    j = text.rfind("\n", 0, i)
    return text[j + 1:i].strip() == ""


def declaring_namespaces(text):
    """The set of namespace paths in which the header declares something of its own."""
    # The Unicode library opens and closes its namespace through macros.
    code = re.sub(r"\bU_NAMESPACE_BEGIN\b", "namespace icu {", _strip(text))
    code = re.sub(r"\bU_NAMESPACE_END\b", "}", code)
    tokens = _TOKEN.findall(code)
    found = set()
    stack = []  # one entry per open brace: a namespace name, or None for any other brace
    statement = []
    i = 0
    while i < len(tokens):
        t = tokens[i]
        at_namespace_scope = all(s is not None for s in stack)
        if at_namespace_scope and not statement and t in ("namespace", "inline") :
            j = i + 1 if t == "namespace" else i + 2
            if t == "inline" and (i + 1 >= len(tokens) or tokens[i + 1] != "namespace"):
                statement.append(t)
                i += 1
                continue
            name = []
            while j < len(tokens) and tokens[j] not in ("{", ";", "="):
                name.append(tokens[j])
                j += 1
            if j < len(tokens) and tokens[j] == "{":
                stack.append("".join(name))
                i = j + 1
                continue
            # A namespace alias: skip it.
            while j < len(tokens) and tokens[j] != ";":
                j += 1
            i = j + 1
            continue
        if t == "{":
            if at_namespace_scope:
                _record(statement, stack, found, opens_body=True)
                statement = []
            stack.append(None)
        elif t == "}":
            if stack:
                stack.pop()
            statement = [] if all(s is not None for s in stack) else statement
        elif t == ";":
            if at_namespace_scope:
                _record(statement, stack, found, opens_body=False)
                statement = []
        elif at_namespace_scope:
            statement.append(t)
        i += 1
    return found


def _record(statement, stack, found, opens_body):
    words = [w for w in statement if w not in ("export",)]
    if not words and not opens_body:
        return
    if words and words[0] == "template":
        depth, k = 0, 1
        while k < len(words):
            depth += {"<": 1, ">": -1}.get(words[k], 0)
            k += 1
            if depth == 0:
                break
        words = words[k:]
    if words and words[0] in ("using", "static_assert", "extern", "friend"):
        if words[0] != "using" or "=" not in words:
            return
    if not opens_body and words and words[0] in ("class", "struct", "union", "enum"):
        return  # a forward declaration
    if words and words[0] == "requires":
        return  # the requires-expression of a constrained template; its declaration follows
    if words and words[0] in ("class", "struct", "union"):
        k = 1
        while k + 1 < len(words) and words[k + 1] == "::":
            k += 2
        if k + 1 < len(words) and words[k + 1] == "<":
            return  # a specialisation of a template declared elsewhere adds no name of its own
    if words and words[0] == "extern" and opens_body:
        return  # extern "C" { … }
    found.add("::".join(s for s in stack if s))
