#!/usr/bin/env bash
# Quarvelin naming pass: applies the naming convention written in the README
# ("Contributing", "Names") to the C++ sources. Generated commit, re-runnable:
#
#   bash tools/migrate/lower_camel_names.sh [repo-root]      (default: the current folder)
#
# Idempotent: every rule matches only the old spelling, and the few rules that
# could match their own output are guarded by a test for the old spelling, so a
# second run changes nothing. Run it again after merging a branch that still
# uses the old names, then build: a new clash (a variable named like a renamed
# type, say) shows up as a compile error and is fixed by hand.
#
# What it renames (old -> new):
#   base/ types              Error -> error, ErrorKind -> errorKind,
#                            Result<T> -> result<T>, Status -> result<void>,
#                            SteadyTime -> steadyTime, Waitable -> waitable,
#                            BoundedQueue -> boundedQueue, Signal -> signal,
#                            Ticker -> ticker, Ticker::TimeSource -> timeSource,
#                            detail::Waiter -> waiterState,
#                            detail::Registration -> waiterRegistration,
#                            Fd -> uniqueFd, AppendFile -> appendFile,
#                            HttpHeader/HttpRequest/HttpResponse/HttpTrust/
#                            HttpsUrl/HttpClient -> httpHeader/httpRequest/
#                            httpResponse/httpTrust/httpsUrl/httpClient,
#                            HttpClient::Impl -> impl,
#                            detail::CertContext -> certContext,
#                            detail::PinnedTransport -> pinnedTransport,
#                            PinnedTransport::Connection -> pinnedConnection,
#                            Json -> jsonValue, JsonWriteOptions -> jsonWriteOptions,
#                            OmitEmpty -> omitEmptyTag, JsonField -> jsonFieldSpec,
#                            JsonRecord -> jsonRecord, JsonMismatch -> jsonMismatchInfo,
#                            JsonReadResult -> jsonReadResult, JsonWriter -> jsonWriter,
#                            JsonCodec -> jsonCodec, JsonCodec<map>::Map -> mapType,
#                            Log -> logWriter, TimePoint -> timePoint,
#                            Clock -> wallClock, LocalTime -> localDateTime,
#                            detail::CaseRun -> caseRun (also in tools/gen_unicode_tables.py)
#   base/ file-local types   http_win.cpp: Session -> winHttpSession,
#                            Exchange -> requestExchange, Outcome -> exchangeOutcome
#                            (enumerators Pending.. -> pending..);
#                            http_pinned_win.cpp: EventHandle -> eventHandle,
#                            Fault -> readFault (None/Lost/Other -> none/lost/other),
#                            Limits -> requestLimits, Head -> responseHead,
#                            BodyEnd -> bodyEnd (Complete/Full/ClosedByPeer ->
#                            complete/full/closedByPeer);
#                            http_posix.cpp: Slot -> curlSlot,
#                            HeaderList -> curlHeaderList, Sink -> bodySink
#   other PascalCase types   WallTime -> wallTime, site detail::ReplyDecoder ->
#                            replyDecoder, overlayLoader/overlayFeed::Clock ->
#                            wallClock, overlayAssets::Clock -> steadyClock,
#                            normalize.cpp Result3 -> teamResult,
#                            protect_posix.cpp CipherFree/Cipher -> cipherFree/uniqueCipher
#   variables                worker.cpp and overlay_feed.cpp: the local `ticker`
#                            -> passTicker / feedTicker (the type took its name);
#                            `ctx` that is a std::stop_source (worker.cpp, the
#                            Random task) -> cancel, so `ctx` is always a stop_token
#   functions                crypt(bytes, false) -> protect(bytes),
#                            crypt(bytes, true) -> unprotect(bytes)
#   comments                 base(): why the short name stays; the data folder,
#                            mutex and window class "Tessomardel": fixed by
#                            existing installs and running copies
# Untouched: record fields (UpperCamel: Status, Error, ... in records), the
# documented record `Match`, GoogleTest suite and fixture names, text inside
# string literals, the simulators (Python).
set -euo pipefail

root="${1:-.}"
cd "$root"
test -f src/base/error.h || { echo "rename.sh: run it from the repository root" >&2; exit 1; }

mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'src/*.h.in' 'tests/*.h' 'tests/*.cpp' \
                                     'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'tools/gen_unicode_tables.py')

rules=$(mktemp)
trap 'rm -f "$rules"' EXIT
cat >"$rules" <<'PERL'
my $f = $ARGV;
my $py = $f =~ /\.py$/;

if ($py) {
  s/\bCaseRun\b/caseRun/g;
  next LINE;
}

# ---------------------------------------------------------------- manual fixes
# error.h: one alias, result<T>; an operation without a value is result<void>.
if ($f eq 'src/base/error.h') {
  s/\nusing Status = std::expected<void, Error>;//;
  s/\busing Result = /using result = /;
}
# The stop_source that cancels a task's requests is `cancel`; `ctx` is a token.
if ($f eq 'src/sync/worker.cpp' && /std::stop_source&? ctx\b/) {
  s/(?<![.>\w])ctx\b/cancel/g;
}
if ($f eq 'src/random/random.cpp' && /std::stop_source ctx;/) {
  s{(void randomTeams::run\(.*?\n\}\n)}{ my $b = $1; $b =~ s/(?<![.>\w])ctx\b/cancel/g; $b }se;
}
# A local named like its type reads badly: the tickers get their own names.
if ($f eq 'src/sync/worker.cpp' && /\bTicker\b/) { s/\bticker\b/passTicker/g; }
if ($f eq 'src/overlay/overlay_feed.cpp' && /\bTicker\b/) { s/\bticker\b/feedTicker/g; }
# A test's result variable would share its name with the type.
if ($f eq 'tests/sync/request_json_test.cpp' && /\bStatus result;/) {
  s{(\n  Status result;\n.*?\n\}\n)}{ my $b = $1; $b =~ s/\bresult\b/answer/g; $b }se;
}
# crypt(bytes, bool) becomes two named directions.
if ($f eq 'src/sync/protect.h' && /\bcrypt\(/) {
  s~// Protects \(unprotect false\) or unprotects \(true\) the bytes for the current\n// user\.\n\[\[nodiscard\]\] Result<std::string> crypt\(std::string_view bytes, bool unprotect\);~// Protects the bytes for the current user: the blob unprotects for that user only.
[[nodiscard]] Result<std::string> protect(std::string_view bytes);
// The bytes protect() was given, back from its blob; errProtectedKey for a
// blob of another user or key, or a damaged one.
[[nodiscard]] Result<std::string> unprotect(std::string_view blob);~;
}
if ($f eq 'src/sync/protect_win.cpp' && /\bcrypt\(/) {
  s~\nResult<std::string> crypt\(std::string_view bytes, bool unprotect\) \{~\nnamespace {\n\nResult<std::string> callDpapi(std::string_view bytes, bool unprotect) {~;
  s~(\n  return output;\n\}\n)(\n\}  // namespace qv)~$1\n}  // namespace\n\nResult<std::string> protect(std::string_view bytes) { return callDpapi(bytes, false); }\n\nResult<std::string> unprotect(std::string_view blob) { return callDpapi(blob, true); }\n$2~;
}
if ($f eq 'src/sync/protect_posix.cpp' && /\bcrypt\(/) {
  s~\n\}  // namespace\n\nResult<std::string> crypt\(std::string_view bytes, bool unprotect\) \{~\nResult<std::string> withUserKey(std::string_view bytes, bool unprotect) {~;
  s~(  return unprotect \? unseal\(\*key, bytes\) : seal\(\*key, bytes\);\n\}\n)(\n\}  // namespace qv)~$1\n}  // namespace\n\nResult<std::string> protect(std::string_view bytes) { return withUserKey(bytes, false); }\n\nResult<std::string> unprotect(std::string_view blob) { return withUserKey(blob, true); }\n$2~;
}
if ($f eq 'tests/sync/state_file_test.cpp') {
  s/for \(bool unprotect : \{false, true\}\) \{\n    auto r = crypt\("", unprotect\);/for (auto direction : {protect, unprotect}) {\n    auto r = direction("");/;
}
# Calls: crypt(x, false) protects, crypt(x, true) unprotects.
s/\bcrypt\(((?:[^(),]++|,|(\((?:[^()]++|(?2))*\)))*?)\s*,\s*false\)/protect($1)/g;
s/\bcrypt\(((?:[^(),]++|,|(\((?:[^()]++|(?2))*\)))*?)\s*,\s*true\)/unprotect($1)/g;

# Comments the names need.
if ($f eq 'src/base/text.h' && !/Called base everywhere/) {
  s~(// surrounding white space, lower-cased\. Names are compared by this key\.\n)~$1// Called base everywhere (the key a name is based on): the short name stays,
// though it says less than "nameKey" would.\n~;
}
if ($f eq 'src/shell/startup.h' && !/would orphan the data/) {
  s~(\ninline constexpr const char\* kDataFolderName = "Tessomardel";)~\n// "Tessomardel", not the program's name: existing installs keep their state,
// token and logs in this folder, and a second copy finds the running one by
// this mutex and window class. The names are fixed by those installs and
// running copies; renaming them would orphan the data and allow two copies.$1~;
}

# ---------------------------------------------------------------- file-local types
if ($f eq 'src/base/http_win.cpp') {
  s/\bSession\b/winHttpSession/g;
  s/\bExchange\b/requestExchange/g;
  s/enum class Outcome \{ Pending, Answered, Full, Failed, TimedOut, Cancelled \};/enum class exchangeOutcome { pending, answered, full, failed, timedOut, cancelled };/;
  s/\bOutcome::([A-Z])/exchangeOutcome::\l$1/g;
  s/\bOutcome\b/exchangeOutcome/g;
}
if ($f eq 'src/base/http_pinned_win.cpp') {
  s/\bEventHandle\b/eventHandle/g;
  s/enum class Fault \{ None, Lost, Other \};/enum class readFault { none, lost, other };/;
  s/\bFault::([A-Z])/readFault::\l$1/g;
  s/\bFault\b/readFault/g;
  s/\bLimits\b/requestLimits/g;
  s/\bHead\b/responseHead/g;
  s/enum class BodyEnd \{ Complete, Full, ClosedByPeer \};/enum class bodyEnd { complete, full, closedByPeer };/;
  s/\bBodyEnd::([A-Z])/bodyEnd::\l$1/g;
  s/\bBodyEnd\b/bodyEnd/g;
}
if ($f eq 'src/base/http_detail_win.h' || $f eq 'src/base/http_pinned_win.cpp') {
  s/(?<!")\bConnection\b(?!:\s)/pinnedConnection/g;
}
if ($f eq 'src/base/http_posix.cpp') {
  s/\bSlot\b/curlSlot/g;
  s/\bHeaderList\b/curlHeaderList/g;
  s/\bSink\b/bodySink/g;
}
if ($f eq 'src/base/json.h') { s/\bMap\b/mapType/g; }
if ($f eq 'src/sync/normalize.cpp') { s/\bResult3\b/teamResult/g; }
if ($f eq 'src/sync/protect_posix.cpp') { s/\bCipherFree\b/cipherFree/g; s/\bCipher\b/uniqueCipher/g; }
# The asset task's clock is a steady one.
if ($f =~ m{^src/overlay/assets\.(h|cpp)$}) { s/\bClock\b/steadyClock/g; }
s/\boverlayAssets::Clock\b/overlayAssets::steadyClock/g;

# ---------------------------------------------------------------- shared types
# Not inside a string, not a GoogleTest suite name.
my $free = qr/(?<!")(?<!TEST\()(?<!TEST_F\()(?<!TEST_P\()/;
# Error and Status are also record fields (randomReply::Error, HttpResponse::Status,
# ...): a field follows '.', '->' or '::', or is declared "type Name;" / "Name = ...".
s/\bqv::Error\b/qv::error/g;
s/$free(?<![.>:])\bError\b(?!\s*[;=])/error/g;
s/\bErrorKind\b/errorKind/g;
s/\bqv::Status\b/qv::result<void>/g;
s/$free(?<![.>:])\bStatus\b(?!\s*[;=])/result<void>/g;
s/$free\bResult(?=\s*<)/result/g;

my %map = (
  SteadyTime => 'steadyTime', Waitable => 'waitable', BoundedQueue => 'boundedQueue',
  Signal => 'signal', Ticker => 'ticker', TimeSource => 'timeSource',
  Waiter => 'waiterState', Registration => 'waiterRegistration',
  Fd => 'uniqueFd', AppendFile => 'appendFile',
  HttpHeader => 'httpHeader', HttpRequest => 'httpRequest', HttpResponse => 'httpResponse',
  HttpTrust => 'httpTrust', HttpsUrl => 'httpsUrl', HttpClient => 'httpClient', Impl => 'impl',
  CertContext => 'certContext', PinnedTransport => 'pinnedTransport',
  Json => 'jsonValue', JsonWriteOptions => 'jsonWriteOptions', OmitEmpty => 'omitEmptyTag',
  JsonField => 'jsonFieldSpec', JsonRecord => 'jsonRecord', JsonMismatch => 'jsonMismatchInfo',
  JsonReadResult => 'jsonReadResult', JsonWriter => 'jsonWriter', JsonCodec => 'jsonCodec',
  Log => 'logWriter', TimePoint => 'timePoint', Clock => 'wallClock',
  LocalTime => 'localDateTime', CaseRun => 'caseRun',
  WallTime => 'wallTime', ReplyDecoder => 'replyDecoder',
);
my $names = join '|', sort { length($b) <=> length($a) } keys %map;
s/$free\b($names)\b/$map{$1}/g;
PERL

perl -0777 -i -p "$rules" "${files[@]}"
