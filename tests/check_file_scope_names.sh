#!/bin/sh
# A library's sources are compiled several to a unit (UNITY_BUILD), so two files' file-scope
# helpers of one name meet in one unit: a redefinition once CMake's batches move, or worse, a call
# silently bound to the other file's overload. Lists the names given file scope (static, in an
# anonymous namespace, or a const variable at namespace scope) in more than one .cpp of one
# folder, which is one library, and fails on any. Type aliases and classes defined in a .cpp count
# too, whatever their namespace. Usage: check_file_scope_names.sh <source root>
root=${1:-.}
status=0
for dir in $(find "$root/src" -type d | LC_ALL=C sort); do
    set -- "$dir"/*.cpp
    [ -e "$1" ] || continue
    dups=$(awk '
    # Comments, literals and preprocessor lines are blanked first; then the tokens at namespace
    # scope are gathered into declarations and each declaration yields the name it declares.
    function flush() { ntok = 0; named = 0; pdepth = 0; adepth = 0; trigger = "" }
    function fileLocal(upto,   i, anon) {
        anon = 0
        for (i = 1; i <= depth; i++) if (kind[i] == "A") anon = 1
        if (anon) return 1
        for (i = 1; i < upto; i++) {
            if (tok[i] == "static") return 1
            if (tok[i] == "extern") return 0
        }
        return 0
    }
    function constVar(upto,   i) {
        for (i = 1; i < upto; i++) if (tok[i] == "const" || tok[i] == "constexpr") return 1
        return 0
    }
    function report(name) {
        # (A name in capitals before "(" is a macro call: Q_GLOBAL_STATIC and the like.)
        if (name ~ /^[A-Za-z_][A-Za-z0-9_]*$/ && !(trigger == "call" && name ~ /^[A-Z0-9_]+$/) \
            && !((FILENAME, name) in seen)) {
            seen[FILENAME, name] = 1
            print name, FILENAME
        }
    }
    function atNamespaceScope(   i) {
        for (i = 1; i <= depth; i++) if (kind[i] == "O") return 0
        return 1
    }
    function classKeyword(   i) {
        for (i = 1; i <= ntok; i++)
            if (tok[i] == "class" || tok[i] == "struct" || tok[i] == "union" || tok[i] == "enum") return i
        return 0
    }
    # One token at namespace scope.
    function take(t,   k, i) {
        if (t == "(") pdepth++
        if (t == ")") pdepth--
        # A macro call at the start of a declaration (Q_DECLARE_METATYPE(X) with no semicolon).
        if (ntok == 1 && t == "(" && tok[1] ~ /^[A-Z][A-Z0-9_]+$/) { macro = 1 }
        if (macro) { if (pdepth == 0 && t == ")") { macro = 0; flush() } ; return }
        tok[++ntok] = t
        # Template parameter lists and operators declare no name of their own here.
        if (t == "operator") named = 1
        if (named) return
        if (t == "<") { adepth++; return }
        if (t == ">" && adepth > 0) { adepth--; return }
        if (named || adepth > 0 || pdepth > 1 || (pdepth == 1 && t != "(")) return
        if (t == "(" || t == "=" || t == "[" || t == "{" || t == ";") {
            trigger = (t == "(" ? "call" : "value")
            if (tok[1] == "namespace") return
            if (tok[1] == "static_assert") { named = 1; return }
            # Out-of-line definitions of members are no names of the file.
            if (tok[ntok - 2] == "::") { named = 1; return }
            # A type alias or a class defined in a .cpp is owned by the file whatever its scope.
            if (tok[1] == "using") {
                if (t == "=") report(tok[ntok - 1])
                named = 1
                return
            }
            k = classKeyword()
            if (k) {
                if (t == "{" || t == ";") {
                    i = k + 1
                    if (tok[i] == "class" || tok[i] == "struct") i++
                    if (t == "{" && tok[i + 1] != "::") report(tok[i])
                    named = 1
                }
                return
            }
            if (t == ";" && !constVar(ntok - 1) && !fileLocal(ntok - 1)) { named = 1; return }
            if (fileLocal(ntok - 1) || (trigger == "value" && constVar(ntok - 1))) report(tok[ntok - 1])
            named = 1
        }
    }
    FNR == 1 { depth = 0; flush(); macro = 0; trigger = "" }
    {
        line = $0
        # Preprocessor lines (their continuations are rare here and harmless).
        if (!incomment && line ~ /^[ \t]*#/) next
        out = ""
        n = length(line)
        for (i = 1; i <= n; i++) {
            c = substr(line, i, 1)
            if (incomment) {
                if (c == "*" && substr(line, i + 1, 1) == "/") { incomment = 0; i++ }
                continue
            }
            if (c == "/" && substr(line, i + 1, 1) == "/") break
            if (c == "/" && substr(line, i + 1, 1) == "*") { incomment = 1; i++; continue }
            if (c == "R" && substr(line, i + 1, 2) == "\"(") {
                # Raw strings here use no delimiter and close on the same line.
                j = index(substr(line, i + 3), ")\"")
                i = (j ? i + 3 + j : n)
                out = out " 0 "
                continue
            }
            if (c == "\"" || c == "\x27") {
                for (i++; i <= n && substr(line, i, 1) != c; i++)
                    if (substr(line, i, 1) == "\\") i++
                out = out " 0 "
                continue
            }
            out = out c
        }
        gsub(/\[\[[^\]]*\]\]/, " ", out)
        gsub(/[(){}\[\];=,<>*&:]/, " & ", out)
        gsub(/ : +: /, " :: ", out)
        m = split(out, w, /[ \t]+/)
        for (x = 1; x <= m; x++) {
            t = w[x]
            if (t == "") continue
            if (t == "{") {
                if (atNamespaceScope()) {
                    if (tok[1] == "namespace" && ntok <= 2 + 0 && !named) {
                        kind[++depth] = (ntok == 1 ? "A" : "N"); flush(); continue
                    }
                    if (tok[1] == "namespace") { kind[++depth] = "N"; flush(); continue }
                    if (tok[1] == "extern" && ntok == 2) { kind[++depth] = "N"; flush(); continue }
                    take(t)
                    kind[++depth] = "O"
                    openedPdepth[depth] = pdepth
                } else kind[++depth] = "O"
                continue
            }
            if (t == "}") {
                if (depth > 0) depth--
                if (atNamespaceScope() && depth >= 0) {
                    if (kind[depth + 1] == "O") {
                        if (trigger == "call" && pdepth == 0 && classKeyword() == 0) flush()
                    } else flush()
                }
                continue
            }
            if (!atNamespaceScope()) continue
            if (t == ";" && pdepth == 0) { take(t); flush(); continue }
            take(t)
        }
    }' "$@" | awk -v dir="${dir#"$root"/}" '
        { files[$1] = files[$1] " " $2; count[$1]++ }
        END { for (name in count) if (count[name] > 1) print "  " name ":" files[name] }' | LC_ALL=C sort)
    if [ -n "$dups" ]; then
        echo "File-scope names defined in more than one file of ${dir#"$root"/}:"
        echo "$dups"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "Every file-scope name is unique in its library"
exit "$status"
