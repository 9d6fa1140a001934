#!/usr/bin/env python3
"""Private certificate authorities for the local simulators.

`python3 pki.py DIR` makes, once, the roots the local build trusts:

  league-root  an X.509 version 1 root signed with SHA-1, the same kind as
               Riot's published root for the League client's interfaces
  site-root    an ordinary version 3 root for the community site simulator
  other-root   a root nobody trusts, for tests that must be refused
  system-test-root
               a root a Windows test adds to its (Wine) user's root store for
               the duration of the test, to exercise the system-roots path

Servers get fresh leaf certificates at start through `issue_server`.
"""
import os
import subprocess
import sys
import tempfile

ROOTS = {
    "league-root": ("Quarvelin Local League Root", "v1-sha1"),
    "site-root": ("Quarvelin Local Site Root", "v3"),
    "other-root": ("Quarvelin Untrusted Root", "v3"),
    "system-test-root": ("Quarvelin Test System Root", "v3"),
}


def _openssl(*args, cwd=None):
    subprocess.run(["openssl", *args], check=True, cwd=cwd,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _make_root(directory, name, cn, kind):
    key = os.path.join(directory, name + ".key")
    pem = os.path.join(directory, name + ".pem")
    _openssl("genrsa", "-out", key, "2048")
    if kind == "v1-sha1":
        with tempfile.TemporaryDirectory() as tmp:
            csr = os.path.join(tmp, "root.csr")
            _openssl("req", "-new", "-key", key, "-subj", "/CN=" + cn, "-out", csr)
            _openssl("x509", "-req", "-in", csr, "-signkey", key, "-sha1",
                     "-days", "7300", "-out", pem)
    else:
        _openssl("req", "-x509", "-new", "-key", key, "-subj", "/CN=" + cn,
                 "-sha256", "-days", "7300", "-out", pem,
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    os.chmod(key, 0o600)


def ensure_roots(directory):
    os.makedirs(directory, exist_ok=True)
    for name, (cn, kind) in ROOTS.items():
        if not os.path.exists(os.path.join(directory, name + ".pem")):
            _make_root(directory, name, cn, kind)


def issue_server(directory, root, out_dir, cn="rclient",
                 names=("localhost", "127.0.0.1"), digest="sha256"):
    """Signs a server certificate with the named root; returns (cert, key)."""
    ensure_roots(directory)
    os.makedirs(out_dir, exist_ok=True)
    key = os.path.join(out_dir, "server.key")
    crt = os.path.join(out_dir, "server.pem")
    csr = os.path.join(out_dir, "server.csr")
    ext = os.path.join(out_dir, "server.ext")
    sans = ",".join(("IP:" if n.replace(".", "").isdigit() else "DNS:") + n for n in names)
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\n")
        f.write("keyUsage=digitalSignature,keyEncipherment\n")
        f.write("extendedKeyUsage=serverAuth\n")
        f.write("subjectAltName=" + sans + "\n")
    _openssl("genrsa", "-out", key, "2048")
    _openssl("req", "-new", "-key", key, "-subj", "/CN=" + cn, "-out", csr)
    _openssl("x509", "-req", "-in", csr, "-CA", os.path.join(directory, root + ".pem"),
             "-CAkey", os.path.join(directory, root + ".key"), "-CAcreateserial",
             "-CAserial", os.path.join(out_dir, root + ".srl"),
             "-" + digest, "-days", "30", "-extfile", ext, "-out", crt)
    return crt, key


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: pki.py DIR")
    ensure_roots(sys.argv[1])
