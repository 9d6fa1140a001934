// The rules a chain under a pinned root must follow, on described chains.
// The same shapes as real certificates, checked by both transports, are in
// http_test.cpp's wrong-chain table.
#include "base/http_cert_policy.h"

#include "base/http.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Dotted object identifiers, the form certFacts carries. The first three name signature
// algorithms, kDsaKey a key type and kClientAuth a purpose in the extended key usage.
constexpr const char* kSha256Rsa = "1.2.840.113549.1.1.11";
constexpr const char* kMd5Rsa = "1.2.840.113549.1.1.4";
constexpr const char* kEcdsaSha384 = "1.2.840.10045.4.3.3";
constexpr const char* kDsaKey = "1.2.840.10040.4.1";
constexpr const char* kClientAuth = "1.3.6.1.5.5.7.3.2";

// A leaf that passes as it stands. Cases change a copy of it, so a refusal can be traced to what
// they changed.
certFacts leaf() {
  certFacts c;
  c.SignatureAlgorithm = kSha256Rsa;
  c.KeyAlgorithm = kOidRsaKey;
  c.KeyBits = 2048;
  // An explicit no, which a leaf may say. An unset value means the certificate has no key usage at
  // all, and the cases treat the two differently for intermediates.
  c.MaySignCerts = false;
  c.ExtendedUsage = std::vector<std::string>{kOidServerAuth};
  return c;
}

// Serves as intermediate and as root. The path length is how many intermediates may stand below
// this certificate, so 0 allows leaves only and no value sets no limit.
certFacts authority(std::optional<unsigned> pathLength = std::nullopt) {
  certFacts c;
  c.SignatureAlgorithm = kSha256Rsa;
  c.KeyAlgorithm = kOidRsaKey;
  c.KeyBits = 2048;
  c.Authority = true;
  c.PathLength = pathLength;
  c.MaySignCerts = true;
  return c;
}

// Riot's kind of root: version 1 (no extensions at all), SHA-1 signed.
certFacts sha1Root() {
  // Authority, PathLength and MaySignCerts are not set, because a version 1 certificate has
  // nowhere to state them. It must still be accepted as the last element of a chain.
  certFacts c;
  c.SignatureAlgorithm = kOidSha1Rsa;
  c.KeyAlgorithm = kOidRsaKey;
  c.KeyBits = 2048;
  return c;
}

// Takes its certificate by value and returns the changed copy, so that a table entry can describe
// a variation in place.
template <typename F>
certFacts with(certFacts c, F change) {
  change(c);
  return c;
}

TEST(PinnedChain, AcceptsSoundChains) {
  struct policyCase {
    const char* what;
    // Ordered from the leaf up to the root. In leaf, authority(), authority(1), authority(2) the
    // third element has one intermediate below it and the root has two, so both are exactly at
    // their limits.
    std::vector<certFacts> chain;
  } cases[] = {
      {"leaf under the root", {leaf(), authority()}},
      {"leaf without extended key usage", {with(leaf(), [](certFacts& c) { c.ExtendedUsage.reset(); }), authority()}},
      {"leaf for servers and clients",
       {with(leaf(), [](certFacts& c) { c.ExtendedUsage = std::vector<std::string>{kClientAuth, kOidServerAuth}; }),
        authority()}},
      {"4096-bit key", {with(leaf(), [](certFacts& c) { c.KeyBits = 4096; }), authority()}},
      {"EC key, ECDSA signature", {with(leaf(), [](certFacts& c) {
                                     // Key type, size and signature change together to describe a
                                     // consistent EC certificate. Key sizes are judged by type:
                                     // 256 bits pass here, while an RSA key needs 2048.
                                     c.KeyAlgorithm = kOidEcKey;
                                     c.KeyBits = 256;
                                     c.SignatureAlgorithm = kEcdsaSha384;
                                   }),
                                   authority()}},
      {"SHA-1 leaf under a SHA-1 root",
       {with(leaf(), [](certFacts& c) { c.SignatureAlgorithm = kOidSha1Rsa; }), sha1Root()}},
      {"SHA-256 leaf under a SHA-1 root", {leaf(), sha1Root()}},
      {"intermediate within its path length", {leaf(), authority(0), authority()}},
      {"two intermediates within the path lengths", {leaf(), authority(), authority(1), authority(2)}},
      {"intermediate without key usage", {leaf(), with(authority(), [](certFacts& c) { c.MaySignCerts.reset(); }), authority()}},
      {"the root's own signature is not judged",
       {leaf(), with(authority(), [](certFacts& c) { c.SignatureAlgorithm = kMd5Rsa; })}},
  };
  for (const policyCase& c : cases) {
    auto ok = checkPinnedChain(c.chain);
    // The streamed text is evaluated only when the expectation fails, so error() is not asked of a
    // success.
    EXPECT_TRUE(ok) << c.what << ": " << ok.error().text();
  }
}

// Near misses of the accepted chains. SHA-1 on a leaf passes only below a root that is itself
// signed with SHA-1, and MD5 is refused even there. A path length counts the intermediates below
// it: two of them under authority(1) are one too many.
TEST(PinnedChain, RefusesWeakOrBrokenChains) {
  struct policyCase {
    const char* what;
    std::vector<certFacts> chain;
    // Part of the expected error text. It ties the refusal to the rule under test, so a chain
    // refused for some other reason fails its case.
    const char* reason;
  } cases[] = {
      {"only a leaf", {leaf()}, "no chain"},
      {"MD5 leaf", {with(leaf(), [](certFacts& c) { c.SignatureAlgorithm = kMd5Rsa; }), authority()}, "signature"},
      {"SHA-1 leaf under a SHA-256 root",
       {with(leaf(), [](certFacts& c) { c.SignatureAlgorithm = kOidSha1Rsa; }), authority()}, "signature"},
      {"MD5 leaf under a SHA-1 root", {with(leaf(), [](certFacts& c) { c.SignatureAlgorithm = kMd5Rsa; }), sha1Root()},
       "signature"},
      {"unknown signature", {with(leaf(), [](certFacts& c) { c.SignatureAlgorithm = "1.2.3"; }), authority()},
       "signature"},
      {"MD5 intermediate",
       {leaf(), with(authority(), [](certFacts& c) { c.SignatureAlgorithm = kMd5Rsa; }), authority()}, "signature"},
      {"1024-bit leaf", {with(leaf(), [](certFacts& c) { c.KeyBits = 1024; }), authority()}, "key"},
      {"2047-bit leaf", {with(leaf(), [](certFacts& c) { c.KeyBits = 2047; }), authority()}, "key"},
      {"1024-bit intermediate", {leaf(), with(authority(), [](certFacts& c) { c.KeyBits = 1024; }), authority()}, "key"},
      {"1024-bit root", {leaf(), with(authority(), [](certFacts& c) { c.KeyBits = 1024; })}, "key"},
      {"224-bit EC key", {with(leaf(), [](certFacts& c) {
                            c.KeyAlgorithm = kOidEcKey;
                            // Just below the 256 bits that pass for EC, as 2047 is just below the
                            // RSA limit.
                            c.KeyBits = 224;
                          }),
                          authority()},
       "key"},
      {"DSA key", {with(leaf(), [](certFacts& c) { c.KeyAlgorithm = kDsaKey; }), authority()}, "key"},
      {"empty extended key usage",
       {with(leaf(), [](certFacts& c) { c.ExtendedUsage = std::vector<std::string>{}; }), authority()},
       "server authentication"},
      {"client authentication only",
       {with(leaf(), [](certFacts& c) { c.ExtendedUsage = std::vector<std::string>{kClientAuth}; }), authority()},
       "server authentication"},
      {"intermediate not an authority", {leaf(), with(authority(), [](certFacts& c) { c.Authority = false; }), authority()},
       "not a certificate authority"},
      {"intermediate that may not sign certificates",
       {leaf(), with(authority(), [](certFacts& c) { c.MaySignCerts = false; }), authority()}, "may not sign"},
      {"intermediate below one limited to path length 0", {leaf(), authority(), authority(0), authority()},
       "path length"},
      {"root limited to path length 0 above an intermediate", {leaf(), authority(), authority(0)}, "path length"},
      {"two authorities below a path length of 1", {leaf(), authority(), authority(), authority(1)}, "path length"},
  };
  for (const policyCase& c : cases) {
    auto ok = checkPinnedChain(c.chain);
    // An accepted chain has no error to inspect, so the case is reported and skipped while the
    // others still run.
    if (ok) {
      ADD_FAILURE() << c.what << ": accepted";
      continue;
    }
    EXPECT_TRUE(ok.error().is(errTransport)) << c.what;
    EXPECT_NE(ok.error().text().find(c.reason), std::string::npos) << c.what << ": " << ok.error().text();
  }
}

TEST(RefusedCertificate, NamesItsSubjectAndDatesInUtcAndKeepsItsReason) {
  struct policyCase {
    // The dates are seconds since 1970 in UTC. 1577836800 is 18262 whole days, which is
    // 2020-01-01. 4102444800 does not fit a signed 32-bit number, and -86400 must come out as the
    // midnight one day before the epoch.
    certIdentity cert;
    const char* detail;
  } cases[] = {
      {{"CN=rclient", 1577836800, 1580515200},
       "subject CN=rclient, valid from 2020-01-01 00:00:00 UTC to 2020-02-01 00:00:00 UTC"},
      // A leap day, the last second of a day, and dates past 2038.
      {{"CN=rclient,O=Riot Games", 1709164799, 4102444800},
       "subject CN=rclient,O=Riot Games, valid from 2024-02-28 23:59:59 UTC to 2100-01-01 00:00:00 UTC"},
      // Before 1970 (a certificate may say so) and no subject at all.
      {{"", -86400, 0}, "subject (none), valid from 1969-12-31 00:00:00 UTC to 1970-01-01 00:00:00 UTC"},
  };
  for (const policyCase& c : cases) EXPECT_EQ(describeCertificate(c.cert), c.detail);

  // Both refusals share one error kind. The reason travels as the number in code(), and the detail
  // is the same text whatever the reason.
  for (certRefusal why : {certRefusal::notChained, certRefusal::outsideValidity}) {
    const error e = untrustedCertificate(why, cases[0].cert);
    EXPECT_TRUE(e.is(errUntrustedCertificate));
    EXPECT_EQ(e.code(), static_cast<int>(why));
    EXPECT_EQ(e.detail(), cases[0].detail);
  }
}

}  // namespace
}  // namespace qv
