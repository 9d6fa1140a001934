#include "base/http_cert_policy.h"

#include <algorithm>
#include <string_view>

#include "base/http_framing.h"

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
  if (sha1Allowed && oid == kOidSha1Rsa) return true;
  return std::find(std::begin(kStrongSignatures), std::end(kStrongSignatures), oid) != std::end(kStrongSignatures);
}

bool keyAllowed(const CertFacts& c) {
  if (c.KeyAlgorithm == kOidRsaKey) return c.KeyBits >= 2048;
  if (c.KeyAlgorithm == kOidEcKey) return c.KeyBits >= 256;
  return false;
}

std::unexpected<error> refused(std::string_view why) {
  return httpTransportError("the server's certificate chain is not acceptable: " + std::string(why));
}

}  // namespace

result<void> checkPinnedChain(const std::vector<CertFacts>& chain) {
  if (chain.size() < 2) return refused("no chain to the pinned root");
  const CertFacts& leaf = chain.front();
  const CertFacts& root = chain.back();
  const bool sha1Allowed = root.SignatureAlgorithm == kOidSha1Rsa;

  for (std::size_t i = 0; i < chain.size(); ++i) {
    const CertFacts& c = chain[i];
    const bool isRoot = i + 1 == chain.size();
    // The root's own signature is not what we trust it for: it is pinned.
    if (!isRoot && !signatureAllowed(c.SignatureAlgorithm, sha1Allowed)) return refused("weak signature algorithm");
    if (!keyAllowed(c)) return refused("weak or unknown public key");
    if (i == 0) continue;
    // Certificate authorities from here on: i - 1 of them stand below this one.
    if (!isRoot && !c.Authority) return refused("intermediate is not a certificate authority");
    if (!isRoot && c.MaySignCerts == false) return refused("intermediate may not sign certificates");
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
