// The HTTPS transport against the simulator base (tools/sim/simbase.py):
// trust, redirects, the body cap, the time limit, cancellation, and what
// actually arrives at the server.
#include "base/http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "support/sim_env.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::runningSim;

// The simulators this test runs beside (see tests/base/CMakeLists.txt):
//   league  leaf signed with SHA-256 by the version 1, SHA-1 league root
//   game    leaf itself signed with SHA-1 by the league root (port 2999's kind)
//   site    leaf from the ordinary version 3 site root
//   other   leaf from a root nobody trusts
//   expired leaf from the league root whose validity ended in 2020
//   future  leaf from the league root valid only from 2090 on
//   chain   leaf from the site root through one sound intermediate
//   bare    leaf from the site root without an extended key usage
// and, all under the site root, shapes a pinned client refuses:
//   md5     leaf signed with MD5
//   rsa1024 leaf with a 1024-bit key
//   noeku   leaf whose extended key usage lists nothing
//   nosign  intermediate whose key usage does not allow signing certificates
//   pathlen two intermediates below one limited to path length 0
//   tls10   a server that speaks TLS 1.0 only
runningSim sim(const char* label) {
  auto s = test::findSim(label);
  if (!s) {
    ADD_FAILURE() << "simulator " << label << " is not running; run this test through ctest";
    return {};
  }
  return *s;
}

std::string pem(const char* root) {
  auto text = test::readWholeFile(test::hostPath(std::string(QV_PKI_DIR) + "/" + root + ".pem"));
  EXPECT_TRUE(text) << root;
  return text.value_or("");
}

httpClient pinnedClient(const char* root, std::chrono::milliseconds limit = 20s) {
  return httpClient(httpTrust::pinned(pem(root)), limit);
}

httpRequest get(const runningSim& s, const std::string& target) {
  httpRequest r;
  r.Url = s.Url + target;
  return r;
}

// Waits until every connection the simulator accepted has ended, so that
// anything a client sent on it has been recorded.
void settle(const runningSim& s) {
  EXPECT_TRUE(test::waitFor([&] { return s.events().allClosed(); }, 15s))
      << s.Label << ": a connection stayed open";
}

// The two kinds of trust a client can have. The answers and failures below
// hold for both; the system-roots kind needs a root the test may add to the
// user's store, which only the Windows build does (http_test_win.cpp).
struct transportMode {
  const char* name;
  const char* sim;   // simulator whose leaf the mode trusts
  const char* root;  // pinned root, or null for the system's roots
};

// The system-roots check compares the host with the certificate's names;
// Wine's matches DNS names only, so that mode reaches the simulator as
// localhost (which its leaf names) rather than as 127.0.0.1.
runningSim byName(runningSim s) {
  s.Url = "https://localhost:" + std::to_string(s.Port);
  return s;
}

const transportMode kPinned{"pinned", "site", "site-root"};
const transportMode kSystem{"system", "sys", nullptr};

std::vector<transportMode> modes() {
#ifdef _WIN32
  return {kPinned, kSystem};
#else
  return {kPinned};
#endif
}

class HttpModes : public ::testing::TestWithParam<transportMode> {
 protected:
  runningSim server() const { return GetParam().root ? sim(GetParam().sim) : byName(sim(GetParam().sim)); }
  httpClient client(std::chrono::milliseconds limit = 20s) const {
    if (GetParam().root) return pinnedClient(GetParam().root, limit);
    return httpClient(httpTrust::systemRoots(), limit);
  }
};

std::string modeName(const ::testing::TestParamInfo<transportMode>& info) { return info.param.name; }
void PrintTo(const transportMode& m, std::ostream* os) { *os << m.name; }

// ---------------------------------------------------------------- URLs

TEST(HttpsUrl, AcceptsWhatCallersBuild) {
  struct exchangeCase {
    const char* url;
    const char* host;
    int port;
    const char* target;
  } cases[] = {
      {"https://127.0.0.1:2999/liveclientdata/allgamedata", "127.0.0.1", 2999, "/liveclientdata/allgamedata"},
      {"https://example.org", "example.org", 443, "/"},
      {"HTTPS://Example.org/", "Example.org", 443, "/"},
      {"https://example.org?x=1", "example.org", 443, "/?x=1"},
      {"https://ddragon.leagueoflegends.com/cdn/14.1.1/data/en_US/item.json", "ddragon.leagueoflegends.com", 443,
       "/cdn/14.1.1/data/en_US/item.json"},
      {"https://h:1/api/player/Ana%20Maria%23EUNE?limit=10", "h", 1, "/api/player/Ana%20Maria%23EUNE?limit=10"},
      {"https://h:65535/api/build-recommendations?champion=Miss+Fortune", "h", 65535,
       "/api/build-recommendations?champion=Miss+Fortune"},
      {"https://[::1]:8443/x", "::1", 8443, "/x"},
  };
  for (const exchangeCase& c : cases) {
    auto u = parseHttpsUrl(c.url);
    ASSERT_TRUE(u) << c.url << ": " << u.error().text();
    EXPECT_EQ(u->Host, c.host) << c.url;
    EXPECT_EQ(u->Port, c.port) << c.url;
    EXPECT_EQ(u->Target, c.target) << c.url;
  }
}

TEST(HttpsUrl, RejectsEverythingElse) {
  const char* cases[] = {
      "",
      "http://example.org/",           // not https
      "ftp://example.org/",
      "https://",                      // no host
      "https:///path",
      "https://user:pw@example.org/",  // user info
      "https://example.org:0/",        // port out of range
      "https://example.org:65536/",
      "https://example.org:/",
      "https://example.org:12a/",
      "https://example.org:000443/",
      "https://exa mple.org/",         // space in host
      "https://example.org/a b",       // space in path
      "https://example.org/a\r\nX-Evil: 1",
      "https://example.org/#frag",     // fragments never go on the wire
      "https://example.org/%zz",       // broken escape
      "https://example.org/%4",
      "https://example.org/\xc8\x99",  // raw UTF-8 must be escaped by the caller
      "https://[::1/x",
      "https://[]/x",
      "https://[::1]x/",
  };
  for (const char* url : cases) {
    auto u = parseHttpsUrl(url);
    ASSERT_FALSE(u) << url;
    EXPECT_TRUE(u.error().is(errHttpRequestInvalid)) << url;
  }
}

TEST(HttpRequestChecks, RefuseHeadersThatWouldSplitTheRequest) {
  const httpHeader bad[] = {
      {"", "x"},
      {"X Y", "1"},
      {"X:Y", "1"},
      {"X-Evil", "a\r\nInjected: 1"},
      {"X-Evil", std::string("a\0b", 3)},
      {"Host", "elsewhere"},
      {"content-length", "1"},
      {"Transfer-Encoding", "chunked"},
  };
  for (const httpHeader& h : bad) {
    auto ok = checkHttpHeader(h);
    ASSERT_FALSE(ok) << h.Name;
    EXPECT_TRUE(ok.error().is(errHttpRequestInvalid));
  }
  EXPECT_TRUE(checkHttpHeader({"Authorization", "Basic cmlvdDpwdw=="}));
  EXPECT_TRUE(checkHttpHeader({"X-Empty", ""}));
  EXPECT_TRUE(checkHttpHeader({"X-Utf8", "Ștefan"}));
  EXPECT_FALSE(checkHttpMethod(""));
  EXPECT_FALSE(checkHttpMethod("GET /x"));
  EXPECT_TRUE(checkHttpMethod("PATCH"));
}

TEST(HttpRequestChecks, AnInvalidRequestNeverReachesTheServer) {
  runningSim s = sim("site");
  const int before = s.events().Accepted;
  httpClient client = pinnedClient("site-root");
  httpRequest r = get(s, "/_sim/x");
  r.Headers.push_back({"X-Evil", "a\nb"});
  auto res = client.send(r);
  ASSERT_FALSE(res);
  EXPECT_TRUE(res.error().is(errHttpRequestInvalid));
  r.Headers.clear();
  r.Url = s.Url + "/a b";
  res = client.send(r);
  ASSERT_FALSE(res);
  EXPECT_TRUE(res.error().is(errHttpRequestInvalid));
  EXPECT_EQ(s.events().Accepted, before);
}

// ---------------------------------------------------------------- trust

TEST(HttpTrust, PinnedLeagueRootAcceptsTheLeagueKindsOfChain) {
  // The league root is version 1 and SHA-1 signed, like Riot's; the game's
  // leaf is itself SHA-1 signed. Neither carries the name 127.0.0.1 as its CN.
  for (const char* label : {"league", "game"}) {
    runningSim s = sim(label);
    httpClient client = pinnedClient("league-root");
    auto res = client.send(get(s, "/_sim/ok?body=hello"));
    ASSERT_TRUE(res) << label << ": " << res.error().text();
    EXPECT_EQ(res->Status, 200) << label;
    EXPECT_EQ(res->Body, "hello") << label;
    EXPECT_FALSE(res->Truncated);
  }
}

TEST(HttpTrust, PinnedSiteRootAcceptsItsServer) {
  runningSim s = sim("site");
  httpClient client = pinnedClient("site-root");
  auto res = client.send(get(s, "/_sim/ok?body=fine"));
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(res->Body, "fine");
}

TEST(HttpTrust, AChainToAnotherRootGetsNoRequestAtAll) {
  // The secret header must never reach a server that fails the check. A
  // certificate that does not lead to the pinned root, or is out of its
  // dates, is told apart from the other refusals, and names itself.
  constexpr int kNotChained = static_cast<int>(certRefusal::notChained);
  constexpr int kOutside = static_cast<int>(certRefusal::outsideValidity);
  struct exchangeCase {
    const char* pinned;
    const char* server;
    int refusal;          // certRefusal of errUntrustedCertificate; 0: errTransport
    const char* dates;    // the validity the detail names, when fixed
  } cases[] = {
      {"league-root", "other", kNotChained, nullptr},
      {"league-root", "site", kNotChained, nullptr},
      {"site-root", "league", kNotChained, nullptr},
      {"site-root", "game", kNotChained, nullptr},
      {"league-root", "expired", kOutside, "valid from 2020-01-01 00:00:00 UTC to 2020-02-01 00:00:00 UTC"},
      {"league-root", "future", kOutside, "valid from 2090-01-01 00:00:00 UTC to 2090-02-01 00:00:00 UTC"},
      {"site-root", "md5", 0, nullptr},
      {"site-root", "rsa1024", 0, nullptr},
      {"site-root", "noeku", 0, nullptr},
      {"site-root", "nosign", 0, nullptr},
      {"site-root", "pathlen", 0, nullptr},
      {"site-root", "tls10", 0, nullptr},
  };
  for (const exchangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.pinned) + " -> " + c.server);
    runningSim s = sim(c.server);
    const test::simEvents before = s.events();
    httpClient client = pinnedClient(c.pinned);
    httpRequest r = get(s, "/_sim/secret");
    r.Headers.push_back({"Authorization", "Basic cmlvdDpzZWNyZXQ="});
    auto res = client.send(r);
    if (res) {
      ADD_FAILURE() << "answered " << res->Status;
      continue;
    }
    if (c.refusal) {
      EXPECT_TRUE(res.error().is(errUntrustedCertificate)) << res.error().text();
      EXPECT_EQ(res.error().code(), c.refusal) << res.error().text();
      EXPECT_TRUE(res.error().detail().starts_with("subject CN=rclient, valid from ")) << res.error().detail();
      if (c.dates) {
        EXPECT_NE(res.error().detail().find(c.dates), std::string::npos) << res.error().detail();
      }
    } else {
      EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
    }
    settle(s);
    test::simEvents ev = s.events();
    EXPECT_GT(ev.Accepted, before.Accepted) << "the client never reached " << c.server;
    EXPECT_EQ(ev.Requests.size(), before.Requests.size()) << "a request arrived";
  }
}

TEST(HttpTrust, PinnedSiteRootAcceptsSoundChainsOfOtherShapes) {
  // The controls for the refusals above: an intermediate that may sign, and a
  // leaf that does not restrict its use at all.
  for (const char* label : {"chain", "bare"}) {
    runningSim s = sim(label);
    httpClient client = pinnedClient("site-root");
    auto res = client.send(get(s, "/_sim/ok?body=fine"));
    ASSERT_TRUE(res) << label << ": " << res.error().text();
    EXPECT_EQ(res->Body, "fine") << label;
  }
}

TEST(HttpTrust, SystemRootsRefuseAPrivateRoot) {
  for (const char* label : {"site", "league"}) {
    runningSim s = sim(label);
    const std::size_t before = s.events().Requests.size();
    httpClient client(httpTrust::systemRoots(), 20s);
    httpRequest r = get(s, "/_sim/ok");
    r.Headers.push_back({"Authorization", "Bearer token"});
    auto res = client.send(r);
    ASSERT_FALSE(res) << label;
    EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
    settle(s);
    EXPECT_EQ(s.events().Requests.size(), before) << label;
  }
}

TEST(HttpTrust, AMalformedPinnedRootTrustsNothing) {
  runningSim s = sim("league");
  const std::size_t before = s.events().Requests.size();
  for (std::string root : {std::string("not a certificate"),
                           std::string("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")}) {
    httpClient client(httpTrust::pinned(root), 20s);
    auto res = client.send(get(s, "/_sim/ok"));
    ASSERT_FALSE(res);
    EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
  }
  settle(s);
  EXPECT_EQ(s.events().Requests.size(), before);
}

// ---------------------------------------------------------------- answers

TEST_P(HttpModes, StatusAndBodyComeBackAsSent) {
  runningSim s = server();
  httpClient client = this->client();
  struct exchangeCase {
    const char* target;
    int status;
    const char* body;
  } cases[] = {
      {"/_sim/a?status=200&body=%7B%7D", 200, "{}"},
      {"/_sim/a?status=204", 204, ""},
      {"/_sim/a?status=401&body=expired", 401, "expired"},
      {"/_sim/a?status=404", 404, ""},
      {"/_sim/a?status=500&body=%7B%22error%22%3A%22x%22%7D", 500, "{\"error\":\"x\"}"},
  };
  for (const exchangeCase& c : cases) {
    auto res = client.send(get(s, c.target));
    ASSERT_TRUE(res) << c.target << ": " << res.error().text();
    EXPECT_EQ(res->Status, c.status) << c.target;
    EXPECT_EQ(res->Body, c.body) << c.target;
  }
}

TEST_P(HttpModes, ARedirectIsTheAnswer) {
  runningSim s = server();
  httpClient client = this->client();
  const int before = static_cast<int>(s.events().Requests.size());
  auto res = client.send(get(s, "/_sim/r?status=302&location=/_sim/elsewhere&body=moved"));
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(res->Status, 302);
  EXPECT_EQ(res->Body, "moved");
  auto requests = s.requests();
  ASSERT_EQ(static_cast<int>(requests.size()), before + 1);
  EXPECT_EQ(requests.back().Target, "/_sim/r?status=302&location=/_sim/elsewhere&body=moved");
}

TEST_P(HttpModes, TheCapPlusOneByteTellsFullFromTooLarge) {
  runningSim s = server();
  httpClient client = this->client();
  constexpr std::size_t mib8 = 8u << 20;
  struct exchangeCase {
    std::size_t cap;
    std::size_t size;
    std::size_t got;
    bool truncated;
  } cases[] = {
      {10, 0, 0, false},     {10, 9, 9, false},         {10, 10, 10, false},
      {10, 11, 11, true},    {10, 500000, 11, true},    {0, 0, 0, false},
      {0, 1, 1, true},       {mib8, mib8, mib8, false}, {mib8, mib8 + 1, mib8 + 1, true},
  };
  for (const exchangeCase& c : cases) {
    httpRequest r = get(s, "/_sim/big?size=" + std::to_string(c.size));
    r.BodyCap = c.cap;
    auto res = client.send(r);
    ASSERT_TRUE(res) << "cap " << c.cap << " size " << c.size << ": " << res.error().text();
    EXPECT_EQ(res->Status, 200);
    EXPECT_EQ(res->Body.size(), c.got) << "cap " << c.cap << " size " << c.size;
    EXPECT_EQ(res->Truncated, c.truncated) << "cap " << c.cap << " size " << c.size;
  }
  // The client is still usable after walking away from a body.
  auto res = client.send(get(s, "/_sim/a?body=after"));
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(res->Body, "after");
}

TEST_P(HttpModes, PostArrivesExactlyAsSent) {
  runningSim s = server();
  httpClient client = this->client();
  httpRequest r;
  r.Method = "POST";
  r.Url = s.Url + "/_sim/echo?status=201&body=ok";
  r.Headers = {{"User-Agent", "Quarvelin/1.0.0-beta.15"},
               {"Content-Type", "application/json"},
               {"Authorization", "Bearer t0k3n"},
               {"X-Empty", ""}};
  // A NUL and a byte that is not UTF-8 inside: the literal's own length
  // (19 bytes), not a count written beside it.
  using namespace std::string_literals;
  r.Body = "{\"code\":\"\xc8\x99 <&>\"}\0\xff"s;
  auto res = client.send(r);
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(res->Status, 201);
  EXPECT_EQ(res->Body, "ok");

  auto requests = s.requests();
  ASSERT_FALSE(requests.empty());
  const test::recordedRequest& got = requests.back();
  EXPECT_EQ(got.Method, "POST");
  EXPECT_EQ(got.Target, "/_sim/echo?status=201&body=ok");
  EXPECT_EQ(got.header("User-Agent"), "Quarvelin/1.0.0-beta.15");
  EXPECT_EQ(got.header("Content-Type"), "application/json");
  EXPECT_EQ(got.header("Authorization"), "Bearer t0k3n");
  EXPECT_EQ(got.header("X-Empty"), "");
  EXPECT_EQ(got.header("Content-Length"), "19");
  EXPECT_EQ(got.header("Host"), s.Url.substr(std::string("https://").size()));
  EXPECT_EQ(got.Body, *r.Body);
  EXPECT_FALSE(got.header("Expect"));
}

TEST_P(HttpModes, OnlyTheCallersHeadersGoOut) {
  runningSim s = server();
  httpClient client = this->client();
  for (const char* method : {"GET", "DELETE"}) {
    httpRequest r = get(s, "/_sim/plain");
    r.Method = method;
    auto res = client.send(r);
    ASSERT_TRUE(res) << method << ": " << res.error().text();
    auto requests = s.requests();
    ASSERT_FALSE(requests.empty());
    const test::recordedRequest& got = requests.back();
    EXPECT_EQ(got.Method, method);
    EXPECT_FALSE(got.header("Content-Type")) << method;
    EXPECT_FALSE(got.header("User-Agent")) << method;
    EXPECT_FALSE(got.header("Authorization")) << method;
    EXPECT_TRUE(got.Body.empty()) << method;
  }
}

// Pinned only: Wine's WinHTTP pools connections for the whole process, so
// closing a session there does not end them.
TEST(HttpAnswers, ConnectionsAreReusedUntilClosedIdle) {
  runningSim s = sim("site");
  httpClient client = pinnedClient("site-root");
  auto connOfLast = [&] { return s.events().Requests.back().first; };
  ASSERT_TRUE(client.send(get(s, "/_sim/one")));
  const int first = connOfLast();
  ASSERT_TRUE(client.send(get(s, "/_sim/two")));
  EXPECT_EQ(connOfLast(), first);
  client.closeIdle();
  ASSERT_TRUE(client.send(get(s, "/_sim/three")));
  EXPECT_NE(connOfLast(), first);
}

TEST_P(HttpModes, SeveralThreadsShareOneClient) {
  runningSim s = server();
  httpClient client = this->client();
  std::vector<std::future<result<httpResponse>>> running;
  for (int i = 0; i < 4; ++i) {
    running.push_back(std::async(std::launch::async, [&, i] {
      return client.send(get(s, "/_sim/t?delay=0.3&body=" + std::to_string(i)));
    }));
  }
  for (int i = 0; i < 4; ++i) {
    auto res = running[i].get();
    ASSERT_TRUE(res) << res.error().text();
    EXPECT_EQ(res->Body, std::to_string(i));
  }
}

// ---------------------------------------------------------------- failures

TEST_P(HttpModes, NoAnswerIsTheTransportError) {
  runningSim s = server();
  httpClient client = this->client(10s);
  const std::string cases[] = {
      s.Url + "/_sim/a?drop=1",                       // closed without answering
      s.Url + "/_sim/a?size=1000&cut=10",             // lost in the middle of the body
      "https://127.0.0.1:1/",                         // refused
      "https://quarvelin-test.invalid/",              // no such name
  };
  for (const std::string& url : cases) {
    httpRequest r;
    r.Url = url;
    auto res = client.send(r);
    ASSERT_FALSE(res) << url << " answered " << res->Status;
    EXPECT_TRUE(res.error().is(errTransport)) << url << ": " << res.error().text();
  }
}

TEST_P(HttpModes, TheTimeLimitCoversTheWholeRequest) {
  runningSim s = server();
  // Each wait on its own is shorter than the limit for the trickling body;
  // only an overall limit stops it.
  const char* cases[] = {
      "/_sim/slow?delay=60",
      "/_sim/slow?size=100&stall=60",
      "/_sim/slow?size=64&trickle=16&interval=0.5",
  };
  for (const char* target : cases) {
    httpClient client = this->client(2s);
    const auto start = std::chrono::steady_clock::now();
    auto res = client.send(get(s, target));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(res) << target << " answered " << res->Status;
    EXPECT_TRUE(res.error().is(errTransport)) << target << ": " << res.error().text();
    EXPECT_LT(took, 30s) << target;
  }
}

TEST_P(HttpModes, CancellingAbortsARequestInFlight) {
  runningSim s = server();
  const char* cases[] = {
      "/_sim/cancel?delay=120",             // waiting for the headers
      "/_sim/cancel?size=4000&stall=120",   // in the middle of the body
  };
  for (const char* target : cases) {
    httpClient client = this->client(300s);
    const std::size_t before = s.events().Requests.size();
    std::stop_source stop;
    auto running = std::async(std::launch::async, [&] { return client.send(get(s, target), stop.get_token()); });
    ASSERT_TRUE(test::waitFor([&] { return s.events().Requests.size() > before; }, 30s)) << target;
    std::this_thread::sleep_for(200ms);  // let the answer begin
    const auto start = std::chrono::steady_clock::now();
    stop.request_stop();
    ASSERT_EQ(running.wait_for(60s), std::future_status::ready) << target << ": cancellation did not end the request";
    auto res = running.get();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << target;
    ASSERT_FALSE(res) << target;
    EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
  }
}

TEST_P(HttpModes, AStoppedTokenSendsNothing) {
  runningSim s = server();
  const int before = s.events().Accepted;
  httpClient client = this->client();
  std::stop_source stop;
  stop.request_stop();
  auto res = client.send(get(s, "/_sim/never"), stop.get_token());
  ASSERT_FALSE(res);
  EXPECT_TRUE(res.error().is(errTransport));
  EXPECT_EQ(s.events().Accepted, before);
}

TEST(HttpFailures, AHandshakeThatNeverEndsIsAbortedToo) {
  // This server sits on every connection before its TLS handshake.
  runningSim s = sim("stall");
  for (bool pinned : {true, false}) {
    auto make = [&](std::chrono::milliseconds limit) {
      return pinned ? pinnedClient("site-root", limit) : httpClient(httpTrust::systemRoots(), limit);
    };
    const char* kind = pinned ? "pinned" : "system";
    {
      httpClient client = make(2s);
      auto res = client.send(get(s, "/_sim/x"));
      ASSERT_FALSE(res) << kind;
      EXPECT_TRUE(res.error().is(errTransport)) << kind << ": " << res.error().text();
    }
    {
      httpClient client = make(300s);
      const int before = s.events().Accepted;
      std::stop_source stop;
      auto running = std::async(std::launch::async, [&] { return client.send(get(s, "/_sim/x"), stop.get_token()); });
      ASSERT_TRUE(test::waitFor([&] { return s.events().Accepted > before; }, 30s)) << kind;
      std::this_thread::sleep_for(200ms);
      stop.request_stop();
      ASSERT_EQ(running.wait_for(60s), std::future_status::ready) << kind << ": cancellation did not end the handshake";
      auto res = running.get();
      ASSERT_FALSE(res) << kind;
      EXPECT_TRUE(res.error().is(errTransport)) << kind << ": " << res.error().text();
    }
  }
}

// This server answers every hello with a ServerHello that never ends, one
// byte per record, as fast as the client takes them, for a minute: the
// client always has bytes to read, so it never waits on the socket. The
// bounds below are far above the limit; the server's minute is what a
// client that misses both the limit and the stop would take.
TEST(HttpFailures, AHandshakeKeptBusyEndsAtTheTimeLimit) {
  runningSim s = sim("endless");
  httpClient client = pinnedClient("site-root", 2s);
  auto running = std::async(std::launch::async, [&] { return client.send(get(s, "/_sim/x")); });
  ASSERT_EQ(running.wait_for(30s), std::future_status::ready) << "the time limit did not end the handshake";
  auto res = running.get();
  ASSERT_FALSE(res);
  EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
  settle(s);
}

TEST(HttpFailures, AHandshakeKeptBusyEndsOnStop) {
  runningSim s = sim("endless");
  httpClient client = pinnedClient("site-root", 300s);
  const int before = s.events().Accepted;
  std::stop_source stop;
  auto running = std::async(std::launch::async, [&] { return client.send(get(s, "/_sim/x"), stop.get_token()); });
  ASSERT_TRUE(test::waitFor([&] { return s.events().Accepted > before; }, 30s));
  std::this_thread::sleep_for(500ms);  // well into the records
  stop.request_stop();
  ASSERT_EQ(running.wait_for(30s), std::future_status::ready) << "cancellation did not end the handshake";
  auto res = running.get();
  ASSERT_FALSE(res);
  EXPECT_TRUE(res.error().is(errTransport)) << res.error().text();
  settle(s);
}

// ---------------------------------------------------------------- hostile peers

// A raw answer for the simulator's switch: every byte percent-escaped.
std::string rawQuery(std::string_view raw, std::string_view repeat = {}, const char* end = "close") {
  auto escape = [](std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    return out;
  };
  std::string q = "/_sim/raw?raw=" + escape(raw) + "&raw_end=" + end;
  if (!repeat.empty()) q += "&raw_repeat=" + escape(repeat);
  return q;
}

// Pinned only: these are the answers a local peer that passed the chain
// check could give; the same table runs over libcurl natively and over the
// Schannel client under Wine.
TEST(HttpHostileAnswers, EachEndsInTheTransportErrorWithinTheLimit) {
  runningSim s = sim("site");
  struct exchangeCase {
    const char* what;
    std::string target;
  } cases[] = {
      {"chunk size of spaces",
       rawQuery("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n  \t \r\nabc\r\n0\r\n\r\n")},
      {"both framing headers",
       rawQuery("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")},
      {"space before the colon", rawQuery("HTTP/1.1 200 OK\r\nContent-Length : 3\r\n\r\nabc")},
      {"endless trailers",
       rawQuery("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n", "X-More: 1\r\n")},
      {"endless 100 Continue", rawQuery("", "HTTP/1.1 100 Continue\r\n\r\n")},
      {"body without length cut without the TLS close",
       rawQuery("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"players\":[1,2", {}, "cut")},
  };
  constexpr auto kLimit = 8s;
  for (const exchangeCase& c : cases) {
    httpClient client = pinnedClient("site-root", kLimit);
    const auto start = std::chrono::steady_clock::now();
    auto res = client.send(get(s, c.target));
    const auto took = std::chrono::steady_clock::now() - start;
    if (res) {
      ADD_FAILURE() << c.what << ": answered " << res->Status << " with " << res->Body.size() << " bytes";
      continue;
    }
    EXPECT_TRUE(res.error().is(errTransport)) << c.what << ": " << res.error().text();
    EXPECT_LT(took, kLimit + 5s) << c.what;
  }
  settle(s);
}

TEST(HttpHostileAnswers, OddButSoundFramingStillArrives) {
  // The controls for the table above: the same switch, answers a client must take.
  runningSim s = sim("site");
  struct exchangeCase {
    const char* what;
    std::string target;
    int status;
    const char* body;
  } cases[] = {
      {"chunked with an extension and trailers",
       rawQuery("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n2 \r\nde\r\n0\r\nX-T: 1\r\n\r\n"),
       200, "abcde"},
      {"body without length ended by the TLS close",
       rawQuery("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"players\":[1,2]}"), 200,
       "{\"players\":[1,2]}"},
      {"interim answers first",
       rawQuery("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n"
                "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"),
       201, "ok"},
      {"HTTP/1.0 without length", rawQuery("HTTP/1.0 404 Not Found\r\n\r\nnope"), 404, "nope"},
  };
  for (const exchangeCase& c : cases) {
    httpClient client = pinnedClient("site-root", 20s);
    auto res = client.send(get(s, c.target));
    ASSERT_TRUE(res) << c.what << ": " << res.error().text();
    EXPECT_EQ(res->Status, c.status) << c.what;
    EXPECT_EQ(res->Body, c.body) << c.what;
  }
  settle(s);
}

// Pinned only, like the reuse test above.
TEST(HttpResend, OnlyIdempotentRequestsAreSentAgainAfterAKeptConnectionDies) {
  runningSim s = sim("site");
  struct exchangeCase {
    const char* method;
    const char* target;
    std::size_t arrivals;  // how often the server saw the request
    bool answered;
    bool bodyless = false;
  } cases[] = {
      // The server takes the request and closes without a word: whether it
      // acted on it is unknown, so a POST must not go out again.
      {"POST", "/_sim/pay?drop=1", 1, false},
      {"PATCH", "/_sim/pay?drop=1", 1, false},
      {"POST", "/_sim/pay?drop=1", 1, false, true},
      // The same loss on a request that may be repeated: one fresh try.
      {"GET", "/_sim/read?drop_reused=1&body=again", 2, true},
      {"PUT", "/_sim/put?drop_reused=1&body=again", 2, true},
      {"DELETE", "/_sim/del?drop_reused=1&body=again", 2, true},
  };
  for (const exchangeCase& c : cases) {
    httpClient client = pinnedClient("site-root");
    ASSERT_TRUE(client.send(get(s, "/_sim/warm"))) << c.method;  // leaves a kept connection
    const std::size_t before = s.requests().size();
    httpRequest r = get(s, c.target);
    r.Method = c.method;
    if (!c.bodyless && (r.Method == "POST" || r.Method == "PATCH" || r.Method == "PUT")) r.Body = "{\"n\":1}";
    auto res = client.send(r);
    client.closeIdle();
    settle(s);
    auto requests = s.requests();
    const auto arrived = std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                                       [&](const test::recordedRequest& got) { return got.Method == c.method; });
    EXPECT_EQ(static_cast<std::size_t>(arrived), c.arrivals) << c.method;
    if (c.answered) {
      ASSERT_TRUE(res) << c.method << ": " << res.error().text();
      EXPECT_EQ(res->Body, "again") << c.method;
    } else {
      ASSERT_FALSE(res) << c.method;
      EXPECT_TRUE(res.error().is(errTransport)) << c.method << ": " << res.error().text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Trust, HttpModes, ::testing::ValuesIn(modes()), modeName);

}  // namespace
}  // namespace qv
