// Windows only: the system-roots path (WinHTTP) against a simulator whose
// root this test adds to the current user's root store for its duration.
// The store belongs to the test's own Wine prefix; the root is used by no
// other test, so nothing else starts trusting a simulator meanwhile.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include "base/http.h"
#include "support/sim_env.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

std::string readRoot() {
  auto text = test::readWholeFile(test::hostPath(std::string(QV_PKI_DIR) + "/system-test-root.pem"));
  return text.value_or("");
}

class InstalledRoot : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string pem = readRoot();
    ASSERT_FALSE(pem.empty()) << "system-test-root.pem is missing";
    DWORD size = 0;
    ASSERT_TRUE(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr));
    der_.resize(size);
    ASSERT_TRUE(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der_.data(), &size, nullptr, nullptr));
    HCERTSTORE store = openRootStore();
    ASSERT_NE(store, nullptr);
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der_.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    ASSERT_TRUE(added) << "cannot add the test root: " << GetLastError();
  }

  void TearDown() override {
    HCERTSTORE store = openRootStore();
    if (!store) return;
    PCCERT_CONTEXT mine = CertCreateCertificateContext(X509_ASN_ENCODING, der_.data(), static_cast<DWORD>(der_.size()));
    if (mine) {
      PCCERT_CONTEXT found =
          CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, mine, nullptr);
      if (found) CertDeleteCertificateFromStore(found);  // frees `found`
      CertFreeCertificateContext(mine);
    }
    CertCloseStore(store, 0);
  }

 private:
  static HCERTSTORE openRootStore() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  }
  std::vector<BYTE> der_;
};

[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new InstalledRoot);

TEST(HttpSystemRoots, TheHostNameMustMatch) {
  // Same installed root; one leaf names 127.0.0.1, the other only "rclient".
  auto good = test::findSim("sys");
  auto wrongName = test::findSim("sysname");
  ASSERT_TRUE(good && wrongName) << "run this test through ctest";
  httpClient client(httpTrust::systemRoots(), 20s);

  // By name: Wine's check matches DNS names only, not addresses.
  httpRequest r;
  r.Url = "https://localhost:" + std::to_string(good->Port) + "/_sim/ok?body=yes";
  auto res = client.send(r);
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(res->Body, "yes");

  const std::size_t before = wrongName->events().Requests.size();
  r.Url = "https://localhost:" + std::to_string(wrongName->Port) + "/_sim/ok";
  r.Headers.push_back({"Authorization", "Bearer secret"});
  res = client.send(r);
  ASSERT_FALSE(res) << "answered " << res->Status;
  EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
  EXPECT_TRUE(test::waitFor([&] { return wrongName->events().allClosed(); }, 15s));
  EXPECT_EQ(wrongName->events().Requests.size(), before);
}

}  // namespace
}  // namespace qv
