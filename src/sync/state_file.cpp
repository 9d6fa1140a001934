/*
 * Loads and saves the worker's state as JSON and recovers the clear token while loading. Loading
 * decodes the bytes, migrates older versions, then decodes and unprotects the token, so a failure
 * in the token steps still returns the rest of the state. Saving encodes first and touches the
 * disk only afterwards; it writes ProtectedToken as it stands, so the caller must have protected
 * the token already.
 */
#include "base/crypto.h"
#include "base/files.h"
#include "sync/protect.h"
#include "sync/state.h"

namespace qv {

namespace {

void migrate(state& s) {
  // A Version above kStateVersion passes through unchanged.
  if (s.Version < kStateVersion) {
    s.Version = kStateVersion;
    s.LastSync.clear();
    s.Total = 0;
    s.Done.clear();
    s.Receipts.clear();
  }
}

}  // namespace

loadedState loadState(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) {
    loadedState out{freshState(), {}, {}};
    if (!bytes.error().is(errFileMissing)) out.Err = bytes.error();
    return out;
  }
  return stateFromBytes(*bytes);
}

loadedState stateFromBytes(std::string_view bytes) {
  loadedState out{freshState(), {}, {}};
  // A file without "version" is version 0. Null or missing maps stay empty.
  state read = freshState();
  read.Version = 0;
  // Decodes into a separate object, so fields filled before a failure do not reach the caller.
  if (auto decoded = decodeJson(bytes, read); !decoded) {
    out.Err = error(kStateDamagedText);
    return out;
  }
  migrate(read);
  out.State = std::move(read);

  // No stored token is not an error: Token and Err both stay empty.
  if (out.State.ProtectedToken.empty()) return out;
  auto blob = base64Decode(out.State.ProtectedToken);
  if (!blob) {
    out.Err = blob.error();
    return out;
  }
  auto token = unprotect(*blob);
  if (!token) {
    out.Err = token.error();
    return out;
  }
  out.Token = std::move(*token);
  return out;
}

result<std::string> encodeState(const state& s) { return encodeJson(s); }

result<void> saveState(const std::string& path, const state& s, const std::function<void()>& beforeReplace) {
  auto bytes = encodeState(s);
  if (!bytes) return fail(bytes.error());
  return saveStateBytes(path, *bytes, beforeReplace);
}

result<void> saveStateBytes(const std::string& path, std::string_view bytes, const std::function<void()>& beforeReplace) {
  if (auto made = createPrivateDirs(parentPath(path)); !made) return made;
  return writeFileAtomic(path, bytes, beforeReplace);
}

}  // namespace qv
