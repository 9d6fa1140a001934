// What a chain must look like to be trusted under a pinned root, beyond the
// signatures and validity periods the platform's own code checks.
//
// Both transports describe the chain they found (leaf first, the pinned
// root last) in these plain facts and ask checkPinnedChain; so the League
// client, the live game and a local site are held to one rule whether the
// chain was walked by CryptoAPI or by OpenSSL:
//   - signatures of the leaf and the intermediates use SHA-256 or stronger;
//     SHA-1 only when the pinned root is itself SHA-1 signed (Riot's root for
//     the League interfaces, whose game certificate is SHA-1 too);
//   - RSA keys have at least 2048 bits, EC keys at least 256; nothing else;
//   - a leaf that lists its uses lists server authentication (an empty list
//     allows nothing);
//   - an intermediate is a certificate authority, may sign certificates when
//     it says what its key is for, and no authority has more authorities
//     below it than its path length allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/http.h"

namespace qv {

inline constexpr const char* kOidSha1Rsa = "1.2.840.113549.1.1.5";
inline constexpr const char* kOidRsaKey = "1.2.840.113549.1.1.1";
inline constexpr const char* kOidEcKey = "1.2.840.10045.2.1";
inline constexpr const char* kOidServerAuth = "1.3.6.1.5.5.7.3.1";

struct certFacts {
  std::string SignatureAlgorithm;  // dotted OID of the algorithm its issuer signed it with
  std::string KeyAlgorithm;        // dotted OID of its public key's algorithm
  unsigned KeyBits = 0;
  bool Authority = false;                // basic constraints say CA
  std::optional<unsigned> PathLength;    // basic constraints' limit, if any
  std::optional<bool> MaySignCerts;      // key usage's keyCertSign; absent: no key usage extension
  std::optional<std::vector<std::string>> ExtendedUsage;  // absent: no extended key usage extension
};

// The chain from the leaf (first) to the pinned root (last), at least two.
// errTransport naming the first rule broken, or success.
[[nodiscard]] result<void> checkPinnedChain(const std::vector<certFacts>& chain);

// Who a refused certificate says it is, for the log.
struct certIdentity {
  std::string Subject;        // its subject name, RFC 4514 style ("CN=rclient")
  std::int64_t NotBefore = 0; // validity period, Unix seconds
  std::int64_t NotAfter = 0;
};

// "subject CN=rclient, valid from 2026-01-01 00:00:00 UTC to 2026-01-31 00:00:00 UTC"
std::string describeCertificate(const certIdentity& cert);

// errUntrustedCertificate for this reason, naming the certificate in detail().
[[nodiscard]] error untrustedCertificate(certRefusal why, const certIdentity& cert);

}  // namespace qv
