// The transport on Windows: WinHTTP for servers verified against the
// system's roots (the site, Data Dragon), and HTTP/1.1 over Schannel for a
// pinned root (http_pinned_win.cpp), where the chain has to be checked before
// anything is sent.
//
// WinHTTP runs in asynchronous mode because its own timeouts apply per
// operation while the program wants one limit for the whole request, and
// because closing the request handle is the documented way to abort an
// operation in flight: the calling thread waits for "done", "stop" or the
// deadline and closes the handle on the latter two.
// Winsock's header has to come before <windows.h>; the shared header brings it.
#include "base/http_detail_win.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "base/guard.h"
#include "base/handle_win.h"
#include "base/http.h"

namespace qv {

namespace handleTraits {

// WinHTTP's sessions, connections and requests.
struct internet {
  using pointer = HINTERNET;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return WinHttpCloseHandle(h) != 0; }
};

}  // namespace handleTraits

namespace {

using detail::transportError;
using uniqueInternet = uniqueAny<handleTraits::internet>;

// A manual-reset event, not signalled.
uniqueHandle newEvent() { return uniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// Header and path text is ASCII after the checks in http.cpp; any other
// byte is passed through unchanged (WinHTTP narrows each unit back).
std::wstring widenBytes(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (char c : s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string describe(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return "time limit";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "cannot connect";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "name not found";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "connection lost";
    case ERROR_WINHTTP_SECURE_FAILURE: return "TLS failure";
    case ERROR_WINHTTP_OPERATION_CANCELLED: return "cancelled";
    default: {
      char text[48];
      std::snprintf(text, sizeof text, "WinHTTP error %lu", static_cast<unsigned long>(code));
      return text;
    }
  }
}

// The session: one per client, closed by closeIdle (which is what ends
// WinHTTP's kept connections) or when the last request using it ends.
struct winHttpSession {
  uniqueInternet handle;
};

std::shared_ptr<winHttpSession> openSession() {
  auto s = std::make_shared<winHttpSession>();
  // The system's proxy settings, found automatically where Windows can. No
  // agent name: the caller sends its own User-Agent.
  s->handle.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!s->handle)
    s->handle.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!s->handle) return nullptr;
  // TLS 1.2 at least, whatever the system still allows; 1.3 where WinHTTP
  // knows it (older Windows 10 refuses the flag).
  for (DWORD protocols : {DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3},
                          DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2}}) {
    if (WinHttpSetOption(s->handle.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) return s;
  }
  return nullptr;
}

enum class exchangeOutcome { pending, answered, full, failed, timedOut, cancelled };

// One request in flight. WinHTTP calls back on its own threads until the
// handle-closing notification; the exchange keeps itself alive until then,
// so the caller may walk away as soon as it has an outcome.
struct requestExchange {
  std::shared_ptr<winHttpSession> session;
  uniqueInternet connect;
  // Closed once, by close(): WinHTTP then reports HANDLE_CLOSING, and only
  // after that may the exchange go away.
  uniqueInternet request;
  std::shared_ptr<requestExchange> self;  // released on HANDLE_CLOSING
  std::atomic<bool> closeIssued{false};

  std::size_t limit = 0;  // cap + 1
  bool bodyless = false;  // HEAD: a Content-Length with no body after it

  uniqueHandle done = newEvent();
  std::mutex mutex;  // guards everything below
  exchangeOutcome outcome = exchangeOutcome::pending;
  DWORD error = 0;
  int status = 0;
  long long contentLength = -1;
  std::string body;
  char buffer[64 * 1024];

  bool finish(exchangeOutcome o, DWORD err = 0) {
    std::lock_guard lock(mutex);
    if (outcome != exchangeOutcome::pending) return false;
    outcome = o;
    error = err;
    SetEvent(done.get());
    return true;
  }

  bool finished() {
    std::lock_guard lock(mutex);
    return outcome != exchangeOutcome::pending;
  }

  void close() {
    if (!closeIssued.exchange(true)) WinHttpCloseHandle(request.release());
  }

  void readMore(HINTERNET h) {
    DWORD want;
    {
      std::lock_guard lock(mutex);
      if (outcome != exchangeOutcome::pending) return;
      want = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, limit - body.size()));
    }
    if (!WinHttpReadData(h, buffer, want, nullptr)) finish(exchangeOutcome::failed, GetLastError());
  }

  void onCallback(HINTERNET h, DWORD status, void* info, DWORD length);
};

void requestExchange::onCallback(HINTERNET h, DWORD code, void* info, DWORD length) {
  switch (code) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      if (finished()) return;
      if (!WinHttpReceiveResponse(h, nullptr)) finish(exchangeOutcome::failed, GetLastError());
      return;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: {
      if (finished()) return;
      DWORD value = 0;
      DWORD size = sizeof value;
      if (!WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &value, &size, WINHTTP_NO_HEADER_INDEX)) {
        finish(exchangeOutcome::failed, GetLastError());
        return;
      }
      wchar_t text[32] = {};
      DWORD textSize = sizeof text;
      long long declared = -1;
      if (WinHttpQueryHeaders(h, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &textSize,
                              WINHTTP_NO_HEADER_INDEX)) {
        declared = _wtoi64(text);
      }
      {
        std::lock_guard lock(mutex);
        status = static_cast<int>(value);
        contentLength = declared;
      }
      readMore(h);
      return;
    }
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: {
      bool again = false;
      {
        std::lock_guard lock(mutex);
        if (outcome != exchangeOutcome::pending) return;
        if (length == 0) {
          // A body shorter than announced means the connection was lost.
          if (!bodyless && contentLength >= 0 && static_cast<long long>(body.size()) < contentLength) {
            outcome = exchangeOutcome::failed;
            error = ERROR_WINHTTP_CONNECTION_ERROR;
          } else {
            outcome = exchangeOutcome::answered;
          }
          SetEvent(done.get());
        } else {
          body.append(static_cast<const char*>(info), length);
          if (body.size() >= limit) {
            outcome = exchangeOutcome::full;
            SetEvent(done.get());
          } else {
            again = true;
          }
        }
      }
      if (again) readMore(h);
      return;
    }
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      auto* result = static_cast<WINHTTP_ASYNC_RESULT*>(info);
      finish(exchangeOutcome::failed, result ? result->dwError : ERROR_WINHTTP_CONNECTION_ERROR);
      return;
    }
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      finish(exchangeOutcome::failed, ERROR_WINHTTP_OPERATION_CANCELLED);
      std::shared_ptr<requestExchange> last = std::move(self);  // may destroy *this on return
      return;
    }
    default:
      return;
  }
}

// Called on WinHTTP's threads, which must never see an exception. A
// notification that fails ends its request as failed, so the caller does not
// wait out the time limit.
void CALLBACK onStatus(HINTERNET h, DWORD_PTR context, DWORD code, LPVOID info, DWORD length) noexcept {
  auto* ex = reinterpret_cast<requestExchange*>(context);
  if (ex == nullptr) return;
  if (!guarded("WinHTTP notification", [&] { ex->onCallback(h, code, info, length); })) {
    guarded("WinHTTP notification", [&] { ex->finish(exchangeOutcome::failed, ERROR_WINHTTP_INTERNAL_ERROR); });
  }
}

}  // namespace

struct httpClient::impl {
  httpTrust trust;
  std::atomic<long long> limitMs;
  std::unique_ptr<detail::pinnedTransport> pinned;  // set when the trust is a pinned root

  std::mutex mutex;  // guards session only
  std::shared_ptr<winHttpSession> session;

  std::shared_ptr<winHttpSession> currentSession() {
    std::lock_guard lock(mutex);
    if (!session) session = openSession();
    return session;
  }
};

httpClient::httpClient(httpTrust trust, std::chrono::milliseconds timeLimit) : impl_(std::make_shared<impl>()) {
  impl_->trust = std::move(trust);
  impl_->limitMs = timeLimit.count();
  if (impl_->trust.isPinned()) {
    impl_->pinned = std::make_unique<detail::pinnedTransport>(
        std::make_shared<uniqueCertContext>(detail::certificateFromPem(impl_->trust.PinnedRootPem)));
  }
}

httpClient::~httpClient() = default;
httpClient::httpClient(httpClient&&) noexcept = default;
httpClient& httpClient::operator=(httpClient&&) noexcept = default;

void httpClient::setTimeLimit(std::chrono::milliseconds limit) { impl_->limitMs = limit.count(); }
std::chrono::milliseconds httpClient::timeLimit() const { return std::chrono::milliseconds(impl_->limitMs.load()); }
const httpTrust& httpClient::trust() const { return impl_->trust; }

void httpClient::closeIdle() {
  if (impl_->pinned) impl_->pinned->closeIdle();
  std::shared_ptr<winHttpSession> old;
  {
    std::lock_guard lock(impl_->mutex);
    old.swap(impl_->session);
  }
}

result<httpResponse> httpClient::send(const httpRequest& request, std::stop_token stop) {
  auto url = validateHttpRequest(request);
  if (!url) return std::unexpected(url.error());
  if (stop.stop_requested()) return transportError("cancelled");
  const long long limitMs = std::max<long long>(1, impl_->limitMs.load());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  if (impl_->pinned) return impl_->pinned->send(request, *url, deadline, stop);

  auto ex = std::make_shared<requestExchange>();
  ex->session = impl_->currentSession();
  if (!ex->session || !ex->done) return transportError("WinHTTP is not available");
  ex->limit = request.BodyCap + 1;
  ex->bodyless = request.Method == "HEAD";

  ex->connect.reset(WinHttpConnect(ex->session->handle.get(), widenBytes(url->Host).c_str(), url->Port, 0));
  if (!ex->connect) return transportError(describe(GetLastError()));
  ex->request.reset(WinHttpOpenRequest(ex->connect.get(), widenBytes(request.Method).c_str(),
                                       widenBytes(url->Target).c_str(), nullptr, WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES,
                                       WINHTTP_FLAG_SECURE | WINHTTP_FLAG_ESCAPE_DISABLE |
                                           WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
  if (!ex->request) return transportError(describe(GetLastError()));

  // From here the request handle exists: it must be closed on every path,
  // and once the callback is set the exchange lives until WinHTTP says the
  // handle is gone.
  HINTERNET h = ex->request.get();
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(ex.get());
  WinHttpSetOption(h, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
  const DWORD notifications = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                              WINHTTP_CALLBACK_FLAG_HANDLES;
  if (WinHttpSetStatusCallback(h, &onStatus, notifications, 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    return transportError("cannot watch the request");  // the request handle closes with the exchange
  }
  ex->self = ex;

  auto abandon = [&](const std::string& why) {
    ex->close();
    return transportError(why);
  };

  DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION;
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features) ||
      !WinHttpSetOption(h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy))
    return abandon("cannot turn off redirects");
  // Per-operation limits as a backstop; the overall limit is enforced below.
  const int perOp = static_cast<int>(std::min<long long>(limitMs, 0x7fffffff));
  WinHttpSetTimeouts(h, perOp, perOp, perOp, perOp);

  std::wstring headers;
  for (const httpHeader& hd : request.Headers) headers += widenBytes(hd.Name + ": " + hd.Value + "\r\n");
  const std::string* body = request.Body ? &*request.Body : nullptr;
  const DWORD bodySize = body ? static_cast<DWORD>(body->size()) : 0;
  if (!WinHttpSendRequest(h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          headers.empty() ? 0 : static_cast<DWORD>(-1L),
                          body ? const_cast<char*>(body->data()) : WINHTTP_NO_REQUEST_DATA, bodySize, bodySize,
                          context))
    return abandon(describe(GetLastError()));

  const uniqueHandle stopped = newEvent();
  if (!stopped) return abandon("WinHTTP is not available");
  {
    std::stop_callback wake(stop, [&stopped] { SetEvent(stopped.get()); });
    HANDLE waits[2] = {ex->done.get(), stopped.get()};
    while (!ex->finished()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ex->finish(exchangeOutcome::timedOut);
        break;
      }
      const DWORD r = WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 60000)));
      if (r == WAIT_OBJECT_0 + 1) ex->finish(exchangeOutcome::cancelled);
    }
  }
  // Ends whatever is still running; a finished request returns its
  // connection to the session for reuse.
  ex->close();

  std::lock_guard lock(ex->mutex);
  switch (ex->outcome) {
    case exchangeOutcome::answered:
    case exchangeOutcome::full: {
      httpResponse response;
      response.Status = ex->status;
      response.Body = std::move(ex->body);
      response.Truncated = response.Body.size() > request.BodyCap;
      return response;
    }
    case exchangeOutcome::timedOut: return transportError("time limit");
    case exchangeOutcome::cancelled: return transportError("cancelled");
    case exchangeOutcome::failed: return transportError(describe(ex->error));
    case exchangeOutcome::pending: break;
  }
  return transportError("no outcome");
}

}  // namespace qv
