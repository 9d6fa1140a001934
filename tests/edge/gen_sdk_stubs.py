#!/usr/bin/env python3
"""Writes stub classes for WebView2 interfaces, read from Microsoft's header:
every method of the interface (and of its bases, IUnknown aside) reports the
unexpected call through sdkStubCalled and answers E_NOTIMPL. The test fakes
derive from them and script only the methods the host layer calls.

  gen_sdk_stubs.py <WebView2.h> <output.h> <interface>...
"""
import re
import sys


def interfaces(header):
    """name -> (base, [method declarations]) for every C++ interface block."""
    found = {}
    lines = header.splitlines()
    i = 0
    while i < len(lines):
        m = re.match(r"^    (\w+) : public (\w+)\s*$", lines[i])
        if m and i > 0 and "MIDL_INTERFACE" in lines[i - 1]:
            name, base = m.groups()
            body = []
            i += 1
            while not lines[i].startswith("    };"):
                body.append(lines[i])
                i += 1
            text = re.sub(r"/\*.*?\*/", "", "\n".join(body), flags=re.S)
            methods = [" ".join(d.split()) for d in re.findall(r"virtual\s+(.*?)\s*=\s*0\s*;", text, flags=re.S)]
            found[name] = (base, methods)
        i += 1
    return found


def methods_of(name, table):
    base, own = table[name]
    inherited = methods_of(base, table) if base in table else []
    return inherited + own


def main(argv):
    header_path, out_path, wanted = argv[0], argv[1], argv[2:]
    with open(header_path, encoding="utf-8", errors="replace") as f:
        table = interfaces(f.read())
    out = [
        "// Generated from WebView2.h by gen_sdk_stubs.py: do not edit.",
        "#pragma once",
        "#include <windows.h>",
        "#include <WebView2.h>",
        "",
        "#pragma GCC diagnostic push",
        '#pragma GCC diagnostic ignored "-Wunused-parameter"',
        "namespace qv::test {",
        "",
        "// Called by every stub method: a method the fake did not script.",
        "void sdkStubCalled(const char* method);",
        "",
    ]
    for name in wanted:
        if name not in table:
            sys.exit("interface not found in the header: " + name)
        out.append("class stub_%s : public %s {" % (name, name))
        out.append(" public:")
        for decl in methods_of(name, table):
            m = re.match(r"HRESULT STDMETHODCALLTYPE (\w+)\((.*)\)$", decl)
            if not m:
                sys.exit("unexpected declaration in %s: %s" % (name, decl))
            method, params = m.groups()
            out.append("  HRESULT STDMETHODCALLTYPE %s(%s) override {" % (method, params.strip()))
            out.append('    sdkStubCalled("%s::%s");' % (name, method))
            out.append("    return E_NOTIMPL;")
            out.append("  }")
        out.append("};")
        out.append("")
    out += ["}  // namespace qv::test", "#pragma GCC diagnostic pop", ""]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1:])
