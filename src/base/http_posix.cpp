// The transport over libcurl, for the native build.
//
// Each transfer runs on a multi handle of its own so the calling thread can
// sleep in curl_multi_poll and be woken by curl_multi_wakeup the moment the
// stop token fires. Idle (multi, easy) pairs are kept for reuse: the multi
// handle holds the connection cache, so keeping the pair keeps the
// connection.
//
// curl does the framing, but it is more forgiving than we want to be with a
// peer: every head line it hands over goes through the same httpAnswerChecker
// as the Schannel client's, a pinned chain through the same checkPinnedChain,
// a body without length must end with the TLS close, and a request that may
// not be repeated is never sent twice. curl resends a request whose kept
// connection dies before the answer; to do so it has to read the body again
// from the start, and for such a request we refuse to rewind it, which ends
// the transfer instead. So every request may use a kept connection, as the
// Schannel client's do, and a pass pays one handshake, not one per upload.
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

#include "base/guard.h"
#include "base/http.h"
#include "base/http_cert_policy.h"
#include "base/http_framing.h"

namespace qv {
namespace {

constexpr std::size_t kMaxIdle = 4;
// OpenSSL's default level refuses SHA-1 signatures, which the League root and
// the game's certificate use. Only ever applied with a pinned root, whose
// chain verifyPinned then holds to checkPinnedChain's rules (no MD5, no short
// keys, SHA-1 only under a SHA-1 root), and with TLS 1.2 at least.
constexpr const char* kPinnedCipherList = "DEFAULT:@SECLEVEL=0";

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the TLS layer of a slot's connections tells its transfers. It lives
// as long as the slot, and so as long as every connection that points at it.
struct tlsWatch {
  bool pinned = false;                   // apply checkPinnedChain
  std::atomic<bool> closeNotify{false};  // the peer's TLS close arrived during this transfer
  // Set by verifyPinned, on the thread of the transfer, when the server's
  // certificate does not lead to the pinned root or is out of its dates.
  std::optional<error> refused;
};

struct curlSlot {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  tlsWatch watch;

  curlSlot() : multi(curl_multi_init()), easy(curl_easy_init()) {}
  ~curlSlot() {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
  curlSlot(const curlSlot&) = delete;
  curlSlot& operator=(const curlSlot&) = delete;
};

struct curlHeaderList {
  curl_slist* list = nullptr;
  ~curlHeaderList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

// The request body as curl reads it. Rewinding is how curl sends a request
// again on a new connection after a kept one died under it.
struct bodySource {
  std::string_view bytes;
  std::size_t at = 0;
  bool mayRewind = false;
};

size_t onBodyRead(char* into, size_t size, size_t count, void* user) noexcept {
  auto* source = static_cast<bodySource*>(user);
  const size_t n = std::min(size * count, source->bytes.size() - source->at);
  std::memcpy(into, source->bytes.data() + source->at, n);
  source->at += n;
  return n;
}

int onBodySeek(void* user, curl_off_t offset, int origin) noexcept {
  auto* source = static_cast<bodySource*>(user);
  if (!source->mayRewind || origin != SEEK_SET || offset < 0 ||
      static_cast<std::size_t>(offset) > source->bytes.size())
    return CURL_SEEKFUNC_FAIL;
  source->at = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

struct bodySink {
  std::string body;
  std::size_t limit = 0;  // cap + 1
  bool full = false;
};

// curl's callbacks answer 0 to end the transfer; one that threw ends it too.
size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
  size_t taken = 0;
  guarded("receiving an answer", [&] {
    auto* sink = static_cast<bodySink*>(user);
    const size_t len = size * count;
    const size_t room = sink->limit - sink->body.size();
    if (len <= room) {
      sink->body.append(data, len);
      taken = len;
      return;
    }
    sink->body.append(data, room);
    sink->full = true;  // 0 ends the transfer: the rest is not wanted
  });
  return taken;
}

// Every head line curl received (status lines, fields, trailers) with its
// line end; the first refusal ends the transfer.
struct headCheck {
  httpAnswerChecker checker;
  std::optional<error> refused;
};

size_t onHeadLine(char* data, size_t size, size_t count, void* user) noexcept {
  size_t taken = 0;
  guarded("reading an answer's head", [&] {
    auto* check = static_cast<headCheck*>(user);
    std::string_view line(data, size * count);
    if (line.ends_with("\r\n")) line.remove_suffix(2);  // a bare LF stays and is refused
    if (auto ok = check->checker.line(line); !ok) {
      check->refused = ok.error();
      return;
    }
    taken = size * count;
  });
  return taken;
}

std::string oidText(const ASN1_OBJECT* oid) {
  char text[80] = {};
  if (!oid || OBJ_obj2txt(text, sizeof text, oid, 1) <= 0) return {};
  return text;
}

certFacts factsOf(X509* cert) {
  certFacts f;
  const X509_ALGOR* sig = X509_get0_tbs_sigalg(cert);
  const ASN1_OBJECT* sigOid = nullptr;
  if (sig) X509_ALGOR_get0(&sigOid, nullptr, nullptr, sig);
  f.SignatureAlgorithm = oidText(sigOid);
  ASN1_OBJECT* keyOid = nullptr;
  if (X509_PUBKEY* pub = X509_get_X509_PUBKEY(cert); pub && X509_PUBKEY_get0_param(&keyOid, nullptr, nullptr, nullptr, pub))
    f.KeyAlgorithm = oidText(keyOid);
  if (EVP_PKEY* key = X509_get0_pubkey(cert)) f.KeyBits = static_cast<unsigned>(std::max(0, EVP_PKEY_get_bits(key)));
  const uint32_t flags = X509_get_extension_flags(cert);
  f.Authority = (flags & EXFLAG_CA) != 0;
  if (const long len = X509_get_pathlen(cert); len >= 0) f.PathLength = static_cast<unsigned>(len);
  if (flags & EXFLAG_KUSAGE) f.MaySignCerts = (X509_get_key_usage(cert) & KU_KEY_CERT_SIGN) != 0;
  int critical = -1;
  auto* usage = static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert, NID_ext_key_usage, &critical, nullptr));
  if (usage || critical != -1) {
    f.ExtendedUsage.emplace();  // present: a list that does not decode allows nothing
    for (int i = 0; usage && i < sk_ASN1_OBJECT_num(usage); ++i) f.ExtendedUsage->push_back(oidText(sk_ASN1_OBJECT_value(usage, i)));
    EXTENDED_KEY_USAGE_free(usage);
  }
  return f;
}

// What OpenSSL's verdict means to the user: no way to the pinned root, or a
// certificate out of its dates; nothing for the other refusals.
std::optional<certRefusal> refusalOf(int verifyError) {
  switch (verifyError) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
      return certRefusal::notChained;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return certRefusal::outsideValidity;
    default:
      return std::nullopt;
  }
}

std::int64_t unixTimeOf(const ASN1_TIME* t) {
  std::tm tm{};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  using namespace std::chrono;
  const sys_days day{year(tm.tm_year + 1900) / month(static_cast<unsigned>(tm.tm_mon + 1)) /
                     std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
  return (day + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec)).time_since_epoch() / seconds(1);
}

certIdentity identityOf(X509* cert) {
  certIdentity id;
  if (!cert) return id;
  if (BIO* out = BIO_new(BIO_s_mem())) {
    if (X509_NAME_print_ex(out, X509_get_subject_name(cert), 0, XN_FLAG_RFC2253) >= 0) {
      char* data = nullptr;
      const long size = BIO_get_mem_data(out, &data);
      if (data && size > 0) id.Subject.assign(data, static_cast<std::size_t>(size));
    }
    BIO_free(out);
  }
  id.NotBefore = unixTimeOf(X509_get0_notBefore(cert));
  id.NotAfter = unixTimeOf(X509_get0_notAfter(cert));
  return id;
}

// OpenSSL's own verification first (signatures, validity, the CA and path
// length rules it knows), then ours on the chain it built.
int verifyPinned(X509_STORE_CTX* store, void* arg) noexcept {
  if (X509_verify_cert(store) <= 0) {
    guarded("describing a refused certificate", [&] {
      const auto why = refusalOf(X509_STORE_CTX_get_error(store));
      if (!why) return;
      // The certificate out of its dates, or the server's own when no way
      // leads to the root.
      X509* cert = *why == certRefusal::outsideValidity ? X509_STORE_CTX_get_current_cert(store) : nullptr;
      if (!cert) cert = X509_STORE_CTX_get0_cert(store);
      static_cast<tlsWatch*>(arg)->refused = untrustedCertificate(*why, identityOf(cert));
    });
    return 0;
  }
  bool accepted = false;
  guarded("checking a certificate chain", [&] {
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(store);
    std::vector<certFacts> facts;
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) facts.push_back(factsOf(sk_X509_value(chain, i)));
    accepted = checkPinnedChain(facts).has_value();
  });
  if (!accepted) {
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
  return 1;
}

void onTlsMessage(int written, int, int contentType, const void* data, size_t size, SSL*, void* arg) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!written && contentType == SSL3_RT_ALERT && size >= 2 && bytes[1] == SSL_AD_CLOSE_NOTIFY)
    static_cast<tlsWatch*>(arg)->closeNotify = true;
}

// Called by curl for every new connection's TLS context.
CURLcode prepareTls(CURL*, void* sslContext, void* watch) noexcept {
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  // curl takes a connection that ends without the TLS close as the end of a
  // body without length; we have to see the close ourselves.
  SSL_CTX_set_msg_callback(ctx, &onTlsMessage);
  SSL_CTX_set_msg_callback_arg(ctx, watch);
  if (static_cast<tlsWatch*>(watch)->pinned) SSL_CTX_set_cert_verify_callback(ctx, &verifyPinned, watch);
  return CURLE_OK;
}

bool hasHeader(const httpRequest& r, std::string_view name) {
  return std::any_of(r.Headers.begin(), r.Headers.end(), [&](const httpHeader& h) {
    return h.Name.size() == name.size() &&
           std::equal(h.Name.begin(), h.Name.end(), name.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
  });
}

bool isLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

std::unexpected<error> transportError(const std::string& why) { return httpTransportError(why); }

}  // namespace

struct httpClient::impl {
  httpTrust trust;
  std::atomic<long long> limitMs;
  std::mutex mutex;  // guards idle only
  std::vector<std::unique_ptr<curlSlot>> idle;

  std::unique_ptr<curlSlot> take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        auto slot = std::move(idle.back());
        idle.pop_back();
        return slot;
      }
    }
    auto slot = std::make_unique<curlSlot>();
    if (!slot->multi || !slot->easy) return nullptr;
    return slot;
  }

  void give(std::unique_ptr<curlSlot> slot) {
    std::lock_guard lock(mutex);
    if (idle.size() < kMaxIdle) idle.push_back(std::move(slot));
  }
};

httpClient::httpClient(httpTrust trust, std::chrono::milliseconds timeLimit) : impl_(std::make_shared<impl>()) {
  initCurlOnce();
  impl_->trust = std::move(trust);
  impl_->limitMs = timeLimit.count();
}

httpClient::~httpClient() = default;
httpClient::httpClient(httpClient&&) noexcept = default;
httpClient& httpClient::operator=(httpClient&&) noexcept = default;

void httpClient::setTimeLimit(std::chrono::milliseconds limit) { impl_->limitMs = limit.count(); }
std::chrono::milliseconds httpClient::timeLimit() const { return std::chrono::milliseconds(impl_->limitMs.load()); }
const httpTrust& httpClient::trust() const { return impl_->trust; }

void httpClient::closeIdle() {
  std::vector<std::unique_ptr<curlSlot>> doomed;
  {
    std::lock_guard lock(impl_->mutex);
    doomed.swap(impl_->idle);
  }
}

result<httpResponse> httpClient::send(const httpRequest& request, std::stop_token stop) {
  auto url = validateHttpRequest(request);
  if (!url) return std::unexpected(url.error());
  if (stop.stop_requested()) return transportError("cancelled");

  std::unique_ptr<curlSlot> slot = impl_->take();
  if (!slot) return transportError("cannot create a transfer");
  CURL* easy = slot->easy;
  CURLM* multi = slot->multi;
  curl_easy_reset(easy);

  curlHeaderList headers;
  bool ok = true;
  for (const httpHeader& h : request.Headers) {
    // "Name:" would delete a header in curl; "Name;" sends it empty.
    ok = ok && headers.add(h.Value.empty() ? h.Name + ";" : h.Name + ": " + h.Value);
  }
  // Only what the caller asked for goes out: drop curl's own defaults.
  if (!hasHeader(request, "Accept")) ok = ok && headers.add("Accept:");
  if (!hasHeader(request, "Expect")) ok = ok && headers.add("Expect:");
  if (request.Body && !hasHeader(request, "Content-Type")) ok = ok && headers.add("Content-Type:");
  if (!ok) return transportError("out of memory");

  bodySink sink;
  sink.limit = request.BodyCap + 1;
  headCheck heads{httpAnswerChecker(request.Method == "HEAD" && !request.Body), std::nullopt};
  char errorText[CURL_ERROR_SIZE] = {};
  const long long limitMs = std::max<long long>(1, impl_->limitMs.load());

  curl_easy_setopt(easy, CURLOPT_URL, request.Url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limitMs));
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeadLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &heads);
  // A proxy's answer to CONNECT is not the server's; keep it from the check.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  slot->watch.pinned = impl_->trust.isPinned();
  slot->watch.closeNotify = false;
  slot->watch.refused.reset();
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &prepareTls);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &slot->watch);
  // Whether a request that may not be repeated reached the server is unknown
  // once a kept connection dies under it: its body cannot be rewound, so curl
  // gives up instead of sending it again. Without body bytes curl would have
  // nothing to rewind and would send it again: such a request gets a
  // connection of its own.
  bodySource source;
  source.mayRewind = httpMethodMayBeResent(request.Method);
  if (!source.mayRewind && (!request.Body || request.Body->empty()))
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  if (request.Method == "GET" && !request.Body) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.Method == "HEAD" && !request.Body) {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (request.Body || request.Method == "POST") {
      if (request.Body) source.bytes = *request.Body;
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(source.bytes.size()));
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, &onBodyRead);
      curl_easy_setopt(easy, CURLOPT_READDATA, &source);
      curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &onBodySeek);
      curl_easy_setopt(easy, CURLOPT_SEEKDATA, &source);
    }
    if (request.Method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
  }

  const httpTrust& trust = impl_->trust;
  if (trust.isPinned()) {
    curl_blob blob{};
    blob.data = const_cast<char*>(trust.PinnedRootPem.data());
    blob.len = trust.PinnedRootPem.size();
    blob.flags = CURL_BLOB_COPY;
    // The blob is the only trust: no CA file, no CA folder.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The League interfaces are reached as 127.0.0.1 with a certificate that
    // names "rclient": the chain, not the name, is what identifies them.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CIPHER_LIST, kPinnedCipherList);
  } else {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  }
  // A pinned peer is always on this machine; a proxy has no business there.
  // Public hosts may go through the proxy the environment names.
  if (trust.isPinned() || isLoopback(url->Host)) curl_easy_setopt(easy, CURLOPT_PROXY, "");

  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return transportError("cannot start the transfer");

  bool cancelled = false;
  CURLMcode mc = CURLM_OK;
  {
    std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    int running = 1;
    while (true) {
      if (stop.stop_requested()) {
        cancelled = true;
        break;
      }
      mc = curl_multi_perform(multi, &running);
      if (mc != CURLM_OK || running == 0) break;
      mc = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
      if (mc != CURLM_OK) break;
    }
  }

  CURLcode code = CURLE_OK;
  bool finished = false;
  int pending = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &pending)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
      code = msg->data.result;
      finished = true;
    }
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // Removing an unfinished transfer closes its connection.
  curl_multi_remove_handle(multi, easy);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  const bool tlsClosed = slot->watch.closeNotify;
  std::optional<error> refusedCertificate = std::move(slot->watch.refused);
  impl_->give(std::move(slot));

  if (cancelled) return transportError("cancelled");
  if (mc != CURLM_OK) return transportError(curl_multi_strerror(mc));
  if (!finished) return transportError("transfer ended without a result");
  if (heads.refused) return std::unexpected(*heads.refused);
  if (code != CURLE_OK && refusedCertificate) return std::unexpected(std::move(*refusedCertificate));
  if (code == CURLE_WRITE_ERROR && sink.full) code = CURLE_OK;
  // A whole body without length: only the TLS close says it is whole.
  if (code == CURLE_OK && !sink.full && heads.checker.stage() != httpAnswerChecker::answerStage::head &&
      heads.checker.head().Body == httpBodyKind::untilClose && !tlsClosed)
    return transportError("connection cut before the TLS close: the answer may be incomplete");
  if (code != CURLE_OK) {
    std::string why = curl_easy_strerror(code);
    if (errorText[0]) why += std::string(" (") + errorText + ")";
    return transportError(why);
  }
  httpResponse response;
  response.Status = static_cast<int>(status);
  response.Body = std::move(sink.body);
  response.Truncated = response.Body.size() > request.BodyCap;
  return response;
}

}  // namespace qv
