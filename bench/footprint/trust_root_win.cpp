// Adds a root certificate (PEM) to the Wine user's root store, or takes it
// out again: the footprint run's release build checks the site simulator's
// chain against the system's roots, as it does the real site's.
//   trust_root.exe add|remove <root.pem>
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string readAll(const wchar_t* path) {
  std::string text;
  if (FILE* f = _wfopen(path, L"rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    fclose(f);
  }
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trust_root add|remove <root.pem>\n");
    return 2;
  }
  const std::wstring verb = argv[1];
  const std::string pem = readAll(argv[2]);
  DWORD size = 0;
  if (pem.empty() ||
      !CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
    std::fprintf(stderr, "trust_root: no certificate in the file\n");
    return 1;
  }
  std::vector<BYTE> der(size);
  if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) return 1;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (store == nullptr) {
    std::fprintf(stderr, "trust_root: cannot open the root store: %lu\n", GetLastError());
    return 1;
  }
  bool ok = false;
  if (verb == L"add") {
    ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  } else if (verb == L"remove") {
    ok = true;  // absent already is fine
    if (PCCERT_CONTEXT mine = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size)) {
      if (PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, mine,
                                                            nullptr)) {
        ok = CertDeleteCertificateFromStore(found);  // frees `found`
      }
      CertFreeCertificateContext(mine);
    }
  }
  if (!ok) std::fprintf(stderr, "trust_root: %ls failed: %lu\n", verb.c_str(), GetLastError());
  CertCloseStore(store, 0);
  return ok ? 0 : 1;
}
