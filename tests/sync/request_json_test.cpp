// requestJSON against the site simulator: headers, statuses, size limit,
// cancellation.
#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "base/json.h"
#include "build_config.h"
#include "sync/remote_config.h"
#include "site/site_client.h"
#include "sync_fixture.h"

namespace qv {
namespace {

using test::SiteTest;

// Serves both as the path requested and as the key under which the simulator's counts and last
// request are looked up, so the two cannot drift apart.
constexpr const char* kConfigPath = "/api/sync/config";

// Each test starts without rules: SiteTest posts an empty rule list before and after it, so a
// failure or delay set up by one test does not reach the next.
class RequestJsonTest : public SiteTest {
 protected:
  httpClient http = cloudClient();
  std::string url(std::string_view path) const { return site().url() + std::string(path); }
};

TEST_F(RequestJsonTest, SendsTheHeadersAndDecodesTheReply) {
  // The token has to be seeded as well as sent, since the owner and game name expected below come
  // from the account the site holds for it. The players and aliases are the fixed ones that
  // seedAccounts writes into every seed.
  const std::string token = test::tokenFor("headers");
  seedAccount("HDR-1", token, "Ana", "AnaLoL");

  remoteConfig cfg;
  ASSERT_TRUE(requestJSON({}, http, "GET", url(kConfigPath), token, nullptr, &cfg));
  EXPECT_EQ(cfg.Owner, "Ana");
  EXPECT_EQ(cfg.GameName, "AnaLoL");
  EXPECT_EQ(cfg.Players, (std::vector<std::string>{"Ana", "Bogdan#EUNE", "Cezar"}));
  EXPECT_EQ(cfg.Aliases, (std::map<std::string, std::string>{{"Ani", "Ana"}}));
  auto sent = site().last(kConfigPath);
  ASSERT_TRUE(sent);
  // The literal pins what goes over the wire and the next check ties it to the constant, so a
  // change of version in the build configuration has to be repeated here.
  EXPECT_EQ(sent->header("User-Agent"), "Quarvelin/1.0.0-beta.15");
  EXPECT_EQ(sent->header("User-Agent"), config::kUserAgent);
  EXPECT_EQ(sent->header("Authorization"), "Bearer " + token);
  EXPECT_FALSE(sent->header("Content-Type"));
  EXPECT_EQ(sent->Body, "");

  // A body, no token: JSON with the program's escapes and no Authorization.
  struct codeBody {
    std::string Code;
    static constexpr auto jsonFields() { return std::tuple{jsonField("code", &codeBody::Code)}; }
  };
  auto paired = requestJSON({}, http, "POST", url("/api/sync/pair"), "", codeBody{"<&>"});
  ASSERT_FALSE(paired);
  EXPECT_TRUE(paired.error().is(errExpired));  // no such code: the site answers 401
  sent = site().last("/api/sync/pair");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->Method, "POST");
  EXPECT_EQ(sent->header("Content-Type"), "application/json");
  EXPECT_FALSE(sent->header("Authorization"));
  EXPECT_EQ(sent->Body, R"({"code":"\u003c\u0026\u003e"})");
}

TEST_F(RequestJsonTest, StatusesBecomeTheirTexts) {
  // One text on each side of the length limit for the site's own messages: 199 characters are
  // shown as they are, 200 give way to the general text.
  const std::string e199(199, 'e'), e200(200, 'e');
  struct requestCase {
    std::string rule;  // fields of the rule on the config path
    std::string want;
    // Null where the site's own message comes through; such an error is compared by its text
    // alone.
    const errorKind* kind;
  };
  // The size limit is 8 * 1024 * 1024 = 8388608 bytes. A 401 of exactly that size still reads as
  // expired, while one byte more gives the size error for 401 and 200 alike, so an oversized reply
  // wins over its status. An error message that is empty, not a string or not in JSON falls back
  // to the general text with the status in it.
  const requestCase cases[] = {
      {R"("status":401)", "Conectarea a expirat. Generează un cod nou cu /sync în Discord.", &errExpired},
      {R"("status":401,"size":8388609)", "Răspuns prea mare.", &errReplyTooLarge},
      {R"("status":401,"size":8388608)", "Conectarea a expirat. Generează un cod nou cu /sync în Discord.",
       &errExpired},
      {R"("status":200,"size":8388609)", "Răspuns prea mare.", &errReplyTooLarge},
      {R"("status":302,"location":"/api/sync/config")", "Server indisponibil (302); reîncerc automat.",
       &errServerUnavailable},
      {R"("status":500,"body":"{\"error\":\"x\"}")", "x", nullptr},
      {R"("status":500,"body":"{\"error\":\")" + e199 + R"(\"}")", e199, nullptr},
      {R"("status":500,"body":"{\"error\":\")" + e200 + R"(\"}")", "Server indisponibil (500); reîncerc automat.",
       &errServerUnavailable},
      {R"("status":500,"body":"{\"error\":\"\"}")", "Server indisponibil (500); reîncerc automat.",
       &errServerUnavailable},
      {R"("status":502,"body":"{\"error\":7}")", "Server indisponibil (502); reîncerc automat.",
       &errServerUnavailable},
      {R"("status":503)", "Server indisponibil (503); reîncerc automat.", &errServerUnavailable},
      {R"("status":404,"body":"<html>")", "Server indisponibil (404); reîncerc automat.", &errServerUnavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    ASSERT_TRUE(site().rules(R"([{"path":"/api/sync/config",)" + c.rule + "}]"));
    // Taken anew for each case because the count keeps growing through the loop. The 302 case
    // points back at this same path, so following it would add more than one.
    const int before = site().count(kConfigPath);
    remoteConfig cfg;
    auto r = requestJSON({}, http, "GET", url(kConfigPath), "", nullptr, &cfg);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.want);
    if (c.kind) {
      EXPECT_TRUE(r.error().is(*c.kind));
    }
    EXPECT_EQ(site().count(kConfigPath), before + 1);  // a redirect is never followed
  }
}

TEST_F(RequestJsonTest, SuccessWithAndWithoutBody) {
  // With no target to fill, a reply without a body is a success; the empty 200 below fails only
  // because a target is passed.
  ASSERT_TRUE(site().rules(R"([{"path":"/api/sync","status":204}])"));
  EXPECT_TRUE(requestJSON({}, http, "POST", url("/api/sync"), ""));

  ASSERT_TRUE(site().rules(R"([{"path":"/api/sync","status":200,"body":""}])"));
  remoteConfig cfg;
  auto r = requestJSON({}, http, "POST", url("/api/sync"), "", nullptr, &cfg);
  ASSERT_FALSE(r);
  remoteConfig unused;
  // Comparing with what the decoder itself says for the same input keeps this test independent of
  // its wording.
  EXPECT_EQ(r.error().text(), decodeJson("", unused).error().text());

  // A reply that does not fit the target is the decoder's error.
  ASSERT_TRUE(site().rules(R"([{"path":"/api/sync","status":200,"body":"{\"players\":\"Ana\"}"}])"));
  // The site sends a single string where Players is a list, so the JSON is well formed and still
  // cannot be decoded into the target.
  r = requestJSON({}, http, "POST", url("/api/sync"), "", nullptr, &cfg);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), decodeJson(R"({"players":"Ana"})", unused).error().text());
}

TEST_F(RequestJsonTest, CancellingARequestInFlight) {
  // The delay outlasts the 20 seconds allowed below for the request to arrive, so the stop comes
  // while the answer is still held back.
  ASSERT_TRUE(site().rules(R"([{"path":"/api/sync/config","delay":60}])"));
  const int before = site().count(kConfigPath);
  std::stop_source cancel;
  result<void> answer;
  std::thread call([&] { answer = requestJSON(cancel.get_token(), http, "GET", url(kConfigPath), ""); });
  const bool arrived = test::waitFor([&] { return site().count(kConfigPath) > before; }, std::chrono::seconds(20));
  // Stop and join come before any assertion: a failed ASSERT returns from the test, and destroying
  // a thread that is still joinable would end the whole program. The join also makes it safe to
  // read answer, which the other thread writes.
  cancel.request_stop();
  call.join();
  ASSERT_TRUE(arrived);
  ASSERT_FALSE(answer);
  // The caller's own cancellation is reported just like a lost connection, with the same text and
  // kind.
  EXPECT_TRUE(answer.error().is(errNoConnection));
  EXPECT_EQ(answer.error().text(), "Conexiune indisponibilă; reîncerc automat.");
}

// The site acts, then the answer is lost: the caller sees no connection, and
// the code is spent all the same.
TEST_F(RequestJsonTest, LostAnswer) {
  seedAccount("LOST-1", test::tokenFor("lost"), "Ana");
  ASSERT_TRUE(site().rules(R"([{"path":"/api/sync/pair","lost":1}])"));
  const std::string body = R"({"code":"LOST-1"})";
  jsonValue reply;
  auto r = requestJSON({}, http, "POST", url("/api/sync/pair"), "", parseJson(body).value(), &reply);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(errNoConnection));

  // With the rule gone the same body gets a real answer. Being refused as expired shows that the
  // first call used up the code, although its caller saw only a lost connection.
  ASSERT_TRUE(site().rules("[]"));
  r = requestJSON({}, http, "POST", url("/api/sync/pair"), "", parseJson(body).value(), &reply);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(errExpired));
}

TEST_F(RequestJsonTest, NoServerAtAll) {
  // Port 1 on the loopback: nothing listens there.
  auto r = requestJSON({}, http, "GET", "https://127.0.0.1:1/api/sync/config", "");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(errNoConnection));
}

TEST_F(RequestJsonTest, ARefusedCertificateIsNoConnectionToTheUserAndKeepsItsKind) {
  // A client pinned to another root than the site's: nothing reaches the site,
  // the user reads the usual text, and a caller can still tell why.
  const auto other = test::readWholeFile(test::hostPath(std::string(QV_PKI_DIR) + "/other-root.pem"));
  ASSERT_TRUE(other);
  // Only the root differs from the fixture's client; the address is the one that works in the
  // other tests, so the refusal can come from nothing but the certificate.
  httpClient pinnedElsewhere(httpTrust::pinned(*other), std::chrono::seconds(20));
  const int before = site().count(kConfigPath);
  auto r = requestJSON({}, pinnedElsewhere, "GET", url(kConfigPath), test::tokenFor("cert"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Conexiune indisponibilă; reîncerc automat.");
  EXPECT_TRUE(r.error().is(errUntrustedCertificate));
  // The error's code carries the reason for the refusal as an integer, and its detail describes
  // the certificate for the log, neither of which appears in the user's text.
  EXPECT_EQ(r.error().code(), static_cast<int>(certRefusal::notChained));
  EXPECT_TRUE(r.error().detail().starts_with("subject CN=rclient, valid from ")) << r.error().detail();
  // An unchanged count shows that the connection was dropped before the request, and the token in
  // it, was sent.
  EXPECT_EQ(site().count(kConfigPath), before);
}

}  // namespace
}  // namespace qv
