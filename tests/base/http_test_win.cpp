// Windows only: the system-roots path (WinHTTP) against a simulator whose
// root this test adds to the current user's root store for its duration.
// The store belongs to the test's own Wine prefix; the root is used by no
// other test, so nothing else starts trusting a simulator meanwhile.
// Also the pinned client's name lookup, which must honour the time limit and
// cancellation however long the resolver takes.
#include "base/http_detail_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "base/http.h"
#include "support/prerequisite.h"
#include "support/sim_env.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// A file that cannot be read comes back as an empty string, which SetUp turns into a failure
// naming the missing file.
std::string readRoot() {
  auto text = test::readWholeFile(test::hostPath(std::string(QV_PKI_DIR) + "/system-test-root.pem"));
  return text.value_or("");
}

// Puts the test root in the store before the first test and takes it out after the last. The DER
// bytes link the two halves: SetUp decodes them from the PEM text and adds them, and TearDown
// builds a context from the same bytes to find the store's entry again.
class installedRoot : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string pem = readRoot();
    ASSERT_FALSE(pem.empty()) << "system-test-root.pem is missing";
    DWORD size = 0;
    // The first call has no buffer and only reports how many bytes are needed; the second, after
    // the resize, does the decoding and sets size to the bytes written.
    ASSERT_TRUE(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr));
    der_.resize(size);
    ASSERT_TRUE(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der_.data(), &size, nullptr, nullptr));
    HCERTSTORE store = openRootStore();
    ASSERT_NE(store, nullptr);
    // Replacing an existing entry lets the run succeed when the same root is still there from a
    // run that ended before TearDown.
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der_.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    ASSERT_TRUE(added) << "cannot add the test root: " << GetLastError();
  }

  void TearDown() override {
    HCERTSTORE store = openRootStore();
    if (!store) return;
    // Bytes that do not form a certificate, such as an empty der_ after a SetUp that failed early,
    // give null here, and there is then nothing to remove.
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

// The initialiser does the work: it registers the environment during static initialisation, before
// the tests run. GoogleTest takes ownership of the object, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new installedRoot);

// The first request proves that the installed root is accepted, so the refusal of the second can
// be put down to the name and not to an unknown root.
TEST(HttpSystemRoots, TheHostNameMustMatch) {
  // Same installed root; one leaf names 127.0.0.1, the other only "rclient".
  auto good = test::findSim("sys");
  auto wrongName = test::findSim("sysname");
  QV_NEEDS(good && wrongName, "the simulators labelled sys and sysname");
  httpClient client(httpTrust::systemRoots(), 20s);

  // By name: Wine's check matches DNS names only, not addresses.
  httpRequest r;
  r.Url = "https://localhost:" + std::to_string(good->Port) + "/_sim/ok?body=yes";
  auto res = client.send(r);
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(res->Body, "yes");

  // The second request carries a bearer token, so an error result is not enough: the simulator's
  // request count must stay the same, showing that the header was never delivered.
  const std::size_t before = wrongName->events().Requests.size();
  r.Url = "https://localhost:" + std::to_string(wrongName->Port) + "/_sim/ok";
  r.Headers.push_back({"Authorization", "Bearer secret"});
  res = client.send(r);
  ASSERT_FALSE(res) << "answered " << res->Status;
  EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
  // Waits until the simulator reports its connections closed before comparing counts; an earlier
  // look could miss a request that was still arriving.
  EXPECT_TRUE(test::waitFor([&] { return wrongName->events().allClosed(); }, 15s));
  EXPECT_EQ(wrongName->events().Requests.size(), before);
}

// ---------------------------------------------------------------- name lookup

// A resolver that hangs until the test lets it go, as one does when the DNS
// server never answers.
HANDLE gRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
// Both counters run on across tests and are never reset, so each test notes the starting value and
// waits for an increase. They are atomic because lookups run on other threads.
std::atomic<int> gStarted{0};
std::atomic<int> gFinished{0};

INT WSAAPI hangingResolver(PCSTR, PCSTR, const ADDRINFOA*, PADDRINFOA* out) {
  ++gStarted;
  // The wait is capped at two minutes, so a test that fails before setting gRelease does not leave
  // this thread blocked for good.
  WaitForSingleObject(gRelease, 120000);
  *out = nullptr;
  ++gFinished;
  return EAI_FAIL;
}

// A manual-reset event, closed with its scope. Once set it stays set, so a lookup that begins
// waiting late still sees the stop.
struct transportEvent {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~transportEvent() { CloseHandle(h); }
};

TEST(HttpNameLookup, AHangingLookupEndsAtTheLimitOrOnStop) {
  ASSERT_NE(gRelease, nullptr);
  const int before = gStarted;
  transportEvent stop;
  auto timed = std::async(std::launch::async, [&] {
    // The 300 ms limit is the only thing that can end this call, since neither the stop event nor
    // gRelease is set yet.
    return detail::lookupHost("slow.quarvelin.test", 443, std::chrono::steady_clock::now() + 300ms, stop.h,
                              &hangingResolver);
  });
  ASSERT_EQ(timed.wait_for(30s), std::future_status::ready) << "the lookup outlived its time limit";
  auto late = timed.get();
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().is(errTransport));
  EXPECT_NE(late.error().text().find("time limit"), std::string::npos) << late.error().text();

  auto cancelled = std::async(std::launch::async, [&] {
    // With a limit of 300 s, ending within the 30 s wait below can only come from the stop event.
    return detail::lookupHost("slow.quarvelin.test", 443, std::chrono::steady_clock::now() + 300s, stop.h,
                              &hangingResolver);
  });
  // The first lookup raised gStarted by one, so before + 2 means the second is inside the
  // resolver. Stopping sooner could test only a check made before the lookup began.
  ASSERT_TRUE(test::waitFor([&] { return gStarted >= before + 2; }, 30s));
  SetEvent(stop.h);
  ASSERT_EQ(cancelled.wait_for(30s), std::future_status::ready) << "the stop did not end the lookup";
  auto stopped = cancelled.get();
  ASSERT_FALSE(stopped);
  EXPECT_NE(stopped.error().text().find("cancelled"), std::string::npos) << stopped.error().text();

  // The abandoned lookups end on their own once the resolver returns.
  SetEvent(gRelease);
  EXPECT_TRUE(test::waitFor([&] { return gFinished >= before + 2; }, 30s));
  // Reset only after both resolver calls have returned: one that had not yet reached its wait
  // would otherwise hang again. The next test needs the event unset.
  ResetEvent(gRelease);
}

TEST(HttpNameLookup, NamesAndAddressesStillResolve) {
  transportEvent stop;
  for (const char* host : {"localhost", "127.0.0.1", "::1"}) {
    // No resolver is passed, so the default one is used, with a name, an IPv4 address and an IPv6
    // address.
    auto found = detail::lookupHost(host, 8443, std::chrono::steady_clock::now() + 30s, stop.h);
    ASSERT_TRUE(found) << host << ": " << found.error().text();
    ASSERT_NE(found->get(), nullptr) << host;
  }
}

TEST(HttpNameLookup, ThePinnedClientsRequestKeepsItsLimitsThroughTheLookup) {
  auto pem = test::readWholeFile(test::hostPath(std::string(QV_PKI_DIR) + "/site-root.pem"));
  ASSERT_TRUE(pem);
  // The same hanging resolver goes in through the constructor, so send never gets an address to
  // connect to, and the limits are tested on the lookup alone.
  detail::pinnedTransport transport(std::make_shared<uniqueCertContext>(detail::certificateFromPem(*pem)),
                                    &hangingResolver);
  httpRequest r;
  r.Url = "https://slow.quarvelin.test/api/sync/config";
  auto url = parseHttpsUrl(r.Url);
  ASSERT_TRUE(url);

  const int before = gStarted;
  auto timed = std::async(std::launch::async, [&] {
    // The empty stop token can never be triggered, which leaves the one-second deadline as the
    // only way out.
    return transport.send(r, *url, std::chrono::steady_clock::now() + 1s, {});
  });
  ASSERT_EQ(timed.wait_for(30s), std::future_status::ready) << "the request outlived its time limit";
  auto late = timed.get();
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().is(errTransport)) << late.error().text();

  std::stop_source stop;
  auto cancelled = std::async(std::launch::async, [&] {
    return transport.send(r, *url, std::chrono::steady_clock::now() + 300s, stop.get_token());
  });
  ASSERT_TRUE(test::waitFor([&] { return gStarted >= before + 2; }, 30s));
  // Requested only once the second lookup has started, so the token has to interrupt a lookup in
  // progress.
  stop.request_stop();
  ASSERT_EQ(cancelled.wait_for(30s), std::future_status::ready) << "the stop did not end the request";
  auto stopped = cancelled.get();
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().is(errTransport)) << stopped.error().text();

  SetEvent(gRelease);
  EXPECT_TRUE(test::waitFor([&] { return gFinished >= before + 2; }, 30s));
  ResetEvent(gRelease);
}

}  // namespace
}  // namespace qv
