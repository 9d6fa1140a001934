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

Servers get fresh leaf certificates at start through `issue_server`, in the
usual shape or in one of the weak or broken shapes a pinned client must refuse
(an MD5 signature, a 1024-bit key, an empty extended key usage, intermediates
without the right to sign certificates or beyond a path length), and valid
now, long expired or not valid yet (`validity`).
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


# Leaf variants for the tests that check what a pinned client refuses
# (issue_server's `eku` and `chain`): each is made fresh at start, never kept.
EKU_LINES = {
    "serverAuth": "extendedKeyUsage=serverAuth\n",
    "none": "",                               # no extended key usage at all
    "empty": "2.5.29.37=DER:30:00\n",         # the extension, listing nothing
}
CHAINS = {
    "": (),                                   # the leaf signed by the root itself
    # Each intermediate, top first: (name, basicConstraints, keyUsage).
    "ca": (("ca", "critical,CA:TRUE,pathlen:0", "critical,keyCertSign,cRLSign"),),
    "ca_no_certsign": (("ca", "critical,CA:TRUE", "critical,digitalSignature"),),
    "pathlen": (("ca-upper", "critical,CA:TRUE,pathlen:0", "critical,keyCertSign,cRLSign"),
                ("ca-lower", "critical,CA:TRUE", "critical,keyCertSign,cRLSign")),
}


# Validity periods of a leaf: from now for 30 days, or fixed dates in the
# past or the future (openssl x509 only counts days from now; openssl ca
# takes dates).
VALIDITIES = {
    "valid": None,
    "expired": ("20200101000000Z", "20200201000000Z"),
    "future": ("20900101000000Z", "20900201000000Z"),
}

_CA_CONFIG = """[ca]
default_ca = qv
[qv]
database = index.txt
new_certs_dir = .
serial = serial
policy = anything
unique_subject = no
copy_extensions = none
[anything]
commonName = supplied
"""


def _sign(csr, issuer_pem, issuer_key, out_dir, ext_lines, digest, out, validity="valid"):
    ext = out + ".ext"
    with open(ext, "w") as f:
        f.write(ext_lines)
    dates = VALIDITIES[validity]
    if dates is None:
        _openssl("x509", "-req", "-in", csr, "-CA", issuer_pem, "-CAkey", issuer_key,
                 "-CAcreateserial", "-CAserial", os.path.join(out_dir, "serial.srl"),
                 "-" + digest, "-days", "30", "-extfile", ext, "-out", out)
        return
    with tempfile.TemporaryDirectory() as ca:
        with open(os.path.join(ca, "ca.cnf"), "w") as f:
            f.write(_CA_CONFIG)
        open(os.path.join(ca, "index.txt"), "w").close()
        with open(os.path.join(ca, "serial"), "w") as f:
            f.write("%016X\n" % int.from_bytes(os.urandom(8), "big"))
        _openssl("ca", "-batch", "-config", "ca.cnf", "-cert", os.path.abspath(issuer_pem),
                 "-keyfile", os.path.abspath(issuer_key), "-in", os.path.abspath(csr),
                 "-out", os.path.abspath(out), "-md", digest, "-startdate", dates[0],
                 "-enddate", dates[1], "-extfile", os.path.abspath(ext), "-notext", cwd=ca)


def issue_server(directory, root, out_dir, cn="rclient",
                 names=("localhost", "127.0.0.1"), digest="sha256", bits=2048,
                 eku="serverAuth", chain="", validity="valid"):
    """Signs a server certificate with the named root; returns (chain, key).

    The chain file holds the leaf first, then the intermediates it needs.
    digest (sha256, sha1, md5) and bits are the leaf's signature and key size;
    eku is one of EKU_LINES; chain one of CHAINS; validity one of VALIDITIES.
    """
    ensure_roots(directory)
    if validity not in VALIDITIES:
        raise ValueError("unknown validity %r" % validity)
    if eku not in EKU_LINES:
        raise ValueError("unknown eku %r" % eku)
    if chain not in CHAINS:
        raise ValueError("unknown chain %r" % chain)
    os.makedirs(out_dir, exist_ok=True)
    issuer_pem = os.path.join(directory, root + ".pem")
    issuer_key = os.path.join(directory, root + ".key")
    intermediates = []
    for name, constraints, usage in CHAINS[chain]:
        key = os.path.join(out_dir, name + ".key")
        csr = os.path.join(out_dir, name + ".csr")
        pem = os.path.join(out_dir, name + ".pem")
        _openssl("genrsa", "-out", key, "2048")
        _openssl("req", "-new", "-key", key, "-subj", "/CN=Quarvelin Test " + name, "-out", csr)
        _sign(csr, issuer_pem, issuer_key, out_dir,
              "basicConstraints=%s\nkeyUsage=%s\n" % (constraints, usage), "sha256", pem)
        intermediates.insert(0, pem)
        issuer_pem, issuer_key = pem, key

    key = os.path.join(out_dir, "server.key")
    crt = os.path.join(out_dir, "server.pem")
    csr = os.path.join(out_dir, "server.csr")
    sans = ",".join(("IP:" if n.replace(".", "").isdigit() else "DNS:") + n for n in names)
    _openssl("genrsa", "-out", key, str(int(bits)))
    _openssl("req", "-new", "-key", key, "-subj", "/CN=" + cn, "-out", csr)
    _sign(csr, issuer_pem, issuer_key, out_dir,
          "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n" + EKU_LINES[eku] +
          "subjectAltName=" + sans + "\n", digest, crt, validity)
    if not intermediates:
        return crt, key
    full = os.path.join(out_dir, "server-chain.pem")
    with open(full, "wb") as out:
        for part in [crt] + intermediates:
            with open(part, "rb") as f:
                out.write(f.read())
    return full, key


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: pki.py DIR")
    ensure_roots(sys.argv[1])
