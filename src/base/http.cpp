// The checks both transports share, so a URL or header is accepted or
// refused the same way on Windows and in the native build.
#include "base/http.h"

#include <cctype>
#include <charconv>

namespace qv {
namespace {

// Plain ASCII ranges rather than std::isalnum, so the locale has no say and bytes of accented
// letters are refused.
bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isTokenChar(char c) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return isAlnum(c) || extra.find(c) != std::string_view::npos;
}

// Characters a URL path or query may hold unescaped.
bool isTargetChar(char c) {
  static constexpr std::string_view extra = "-._~!$&'()*+,;=:@/?";
  return isAlnum(c) || extra.find(c) != std::string_view::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// std::unexpected converts to a result of any value type, so checks returning different results
// can share this.
std::unexpected<error> invalid(const char* why) {
  return fail(errHttpRequestInvalid, std::string("Cerere HTTP invalidă: ") + why);
}

}  // namespace

// Splits off the authority at the first "/", "?" or "#", then takes host, port and target in turn.
// Nothing is decoded or normalised. A user name before the host is refused, since "@" is not
// accepted in a host or a port.
result<httpsUrl> parseHttpsUrl(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() < scheme.size() || !equalsNoCase(url.substr(0, scheme.size()), scheme))
    return invalid("adresa nu începe cu https://");
  url.remove_prefix(scheme.size());

  const std::size_t authorityEnd = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, authorityEnd);
  // A fragment ends up here with its "#", which isTargetChar does not allow, so such a URL is
  // refused rather than cut.
  std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view{} : url.substr(authorityEnd);

  httpsUrl out;
  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    // close == 1 is the empty "[]". Beyond that, the characters are checked but not the shape of
    // the address, and Host is stored without brackets.
    if (close == std::string_view::npos || close == 1) return invalid("adresă IPv6 greșită");
    std::string_view v6 = authority.substr(1, close - 1);
    for (char c : v6) {
      if (!isHex(c) && c != ':' && c != '.') return invalid("adresă IPv6 greșită");
    }
    out.Host.assign(v6);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return invalid("gazdă greșită");
      hasPort = true;
      portText = after.substr(1);
    }
  } else {
    const std::size_t colon = authority.find(':');
    std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      hasPort = true;
      portText = authority.substr(colon + 1);
    }
    if (host.empty()) return invalid("lipsește gazda");
    for (char c : host) {
      if (!isAlnum(c) && c != '-' && c != '.' && c != '_') return invalid("gazdă greșită");
    }
    out.Host.assign(host);
  }
  if (hasPort) {
    unsigned value = 0;
    const char* first = portText.data();
    const char* last = first + portText.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // ptr != last refuses "443x", and the length limit refuses padded forms such as "000443". "0"
    // and "65536" fail the range test. Without a colon, Port keeps its initial value.
    if (portText.empty() || portText.size() > 5 || ec != std::errc{} || ptr != last || value < 1 || value > 65535)
      return invalid("port greșit");
    out.Port = static_cast<std::uint16_t>(value);
  }

  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '%') {
      // Both hex digits must lie inside rest: in "/a%4" the "%" is at 2 and the size is 4, so 2 +
      // 2 >= 4 refuses it.
      if (i + 2 >= rest.size() || !isHex(rest[i + 1]) || !isHex(rest[i + 2]))
        return invalid("secvență % greșită");
      i += 2;
      continue;
    }
    if (!isTargetChar(c)) return invalid("caracter nepermis în adresă");
  }
  if (rest.empty()) {
    out.Target = "/";
  } else if (rest.front() == '?') {
    out.Target = "/" + std::string(rest);
  } else {
    out.Target.assign(rest);
  }
  return out;
}

result<void> checkHttpMethod(std::string_view method) {
  if (method.empty()) return invalid("metodă lipsă");
  for (char c : method) {
    if (!isTokenChar(c)) return invalid("metodă greșită");
  }
  return {};
}

result<void> checkHttpHeader(const httpHeader& header) {
  if (header.Name.empty()) return invalid("antet fără nume");
  for (char c : header.Name) {
    if (!isTokenChar(c)) return invalid("nume de antet greșit");
  }
  for (char c : header.Value) {
    const auto u = static_cast<unsigned char>(c);
    // A CR or LF would end the header line early, so control characters other than tab are
    // refused. Bytes from 0x80 up pass.
    if ((u < 0x20 && u != '\t') || u == 0x7f) return invalid("valoare de antet greșită");
  }
  // The transport writes these itself from the URL and the body.
  for (std::string_view owned : {"Host", "Content-Length", "Transfer-Encoding"}) {
    if (equalsNoCase(header.Name, owned)) return invalid("antet rezervat transportului");
  }
  return {};
}

// Checks method, headers and URL in that order and returns the first error. On success the caller
// gets the parsed URL and need not parse it again.
result<httpsUrl> validateHttpRequest(const httpRequest& request) {
  if (auto ok = checkHttpMethod(request.Method); !ok) return std::unexpected(ok.error());
  for (const httpHeader& h : request.Headers) {
    if (auto ok = checkHttpHeader(h); !ok) return std::unexpected(ok.error());
  }
  return parseHttpsUrl(request.Url);
}

}  // namespace qv
