/*
 * Judges a certificate chain that a transport has already reduced to plain facts, and words the
 * refusal of a certificate for the log. checkPinnedChain walks from leaf to root and stops at the
 * first broken rule, reported through refused() as errTransport. untrustedCertificate instead
 * builds errUntrustedCertificate, with describeCertificate supplying its detail. Nothing here
 * holds state, and the verdict rests on the caller passing the chain in the right order.
 */
#include "base/http_cert_policy.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "base/http_framing.h"
#include "base/text.h"

namespace qv {
namespace {

constexpr std::string_view kStrongSignatures[] = {
    "1.2.840.113549.1.1.11",  // sha256WithRSAEncryption
    "1.2.840.113549.1.1.12",  // sha384WithRSAEncryption
    "1.2.840.113549.1.1.13",  // sha512WithRSAEncryption
    "1.2.840.10045.4.3.2",    // ecdsa-with-SHA256
    "1.2.840.10045.4.3.3",    // ecdsa-with-SHA384
    "1.2.840.10045.4.3.4",    // ecdsa-with-SHA512
};

bool signatureAllowed(std::string_view oid, bool sha1Allowed) {
  // SHA-1 is missing from the strong list, so without the caller's exception it fails the search
  // below like an unknown algorithm.
  if (sha1Allowed && oid == kOidSha1Rsa) return true;
  return std::find(std::begin(kStrongSignatures), std::end(kStrongSignatures), oid) != std::end(kStrongSignatures);
}

bool keyAllowed(const certFacts& c) {
  if (c.KeyAlgorithm == kOidRsaKey) return c.KeyBits >= 2048;
  if (c.KeyAlgorithm == kOidEcKey) return c.KeyBits >= 256;
  return false;
}

std::unexpected<error> refused(std::string_view why) {
  return httpTransportError("the server's certificate chain is not acceptable: " + std::string(why));
}

// Unix seconds as a UTC date and time; the proleptic Gregorian calendar
// covers every date a certificate can carry.
std::string utcText(std::int64_t unixSeconds) {
  using namespace std::chrono;
  const sys_seconds t{seconds(unixSeconds)};
  // floor, unlike a truncating cast, also works before 1970: -1 gives day 1969-12-31 and leaves
  // 23:59:59.
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  return stringPrintf("%04d-%02u-%02u %02d:%02d:%02d UTC", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                      static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                      static_cast<int>(hms.seconds().count()));
}

}  // namespace

std::string describeCertificate(const certIdentity& cert) {
  return "subject " + (cert.Subject.empty() ? std::string("(none)") : cert.Subject) + ", valid from " +
         utcText(cert.NotBefore) + " to " + utcText(cert.NotAfter);
}

error untrustedCertificate(certRefusal why, const certIdentity& cert) {
  const char* text = why == certRefusal::outsideValidity
                         ? "HTTPS: the server's certificate chain is outside its validity period"
                         : "HTTPS: the server's certificate does not chain to the pinned root";
  return error(errUntrustedCertificate, text, static_cast<int>(why)).withDetail(describeCertificate(cert));
}

result<void> checkPinnedChain(const std::vector<certFacts>& chain) {
  // Also guards front() and back() below against an empty chain. A lone certificate is refused
  // even if it is the root itself.
  if (chain.size() < 2) return refused("no chain to the pinned root");
  const certFacts& leaf = chain.front();
  const certFacts& root = chain.back();
  const bool sha1Allowed = root.SignatureAlgorithm == kOidSha1Rsa;

  for (std::size_t i = 0; i < chain.size(); ++i) {
    const certFacts& c = chain[i];
    const bool isRoot = i + 1 == chain.size();
    // The root's own signature is not what we trust it for: it is pinned.
    if (!isRoot && !signatureAllowed(c.SignatureAlgorithm, sha1Allowed)) return refused("weak signature algorithm");
    // Unlike the signature check, this one covers the pinned root too.
    if (!keyAllowed(c)) return refused("weak or unknown public key");
    if (i == 0) continue;
    // Certificate authorities from here on: i - 1 of them stand below this one.
    if (!isRoot && !c.Authority) return refused("intermediate is not a certificate authority");
    // Only an explicit false refuses; an absent key usage does not compare equal to false and
    // passes.
    if (!isRoot && c.MaySignCerts == false) return refused("intermediate may not sign certificates");
    // The leaf has left the loop body by now, so i - 1 cannot wrap. In leaf, A, B, root the root
    // has i = 3 and two authorities below it: a path length of 1 is refused, 2 passes.
    if (c.PathLength && i - 1 > *c.PathLength) return refused("path length exceeded");
  }

  if (leaf.ExtendedUsage) {
    const auto& uses = *leaf.ExtendedUsage;
    if (std::find(uses.begin(), uses.end(), kOidServerAuth) == uses.end())
      return refused("leaf not meant for server authentication");
  }
  return {};
}

}  // namespace qv
