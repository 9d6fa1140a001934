// What a test needs to talk to the simulators that tools/sim/harness.py
// started around it: their addresses, their records and their rules file.
//
// The harness runs on Linux and exports Linux paths; a Windows test under
// Wine opens them through the Z: drive, which hostPath takes care of.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

// A path from the harness as this process can open it.
inline std::string hostPath(std::string path) {
#ifdef _WIN32
  if (!path.empty() && path.front() == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
#endif
  return path;
}

inline std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Gives a simulator a new control file (rules, seeds) in one step: written
// whole beside it, then moved over it, so the simulator never reads half.
inline bool replaceSimFile(const std::string& path, std::string_view text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {  // some platforms refuse to rename over a file
    std::filesystem::remove(path, ec);
    std::filesystem::rename(tmp, path, ec);
  }
  return !ec;
}

struct recordedRequest {
  int Number = 0;
  std::string Method;
  std::string Target;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;

  // The value of the first header with this name (any case).
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [k, v] : Headers) {
      if (k.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < k.size() && same; ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        same = lower(k[i]) == lower(name[i]);
      }
      if (same) return v;
    }
    return std::nullopt;
  }
};

// The connection events of one simulator so far.
struct simEvents {
  int Accepted = 0;  // TCP connections
  int Secured = 0;   // of which finished the TLS handshake
  int Closed = 0;
  std::vector<std::pair<int, int>> Requests;  // (connection, request number)
  bool allClosed() const { return Accepted == Closed; }
};

struct runningSim {
  std::string Label;
  std::string Url;  // https://127.0.0.1:<port>
  int Port = 0;
  std::string RecordDir;
  std::string RulesPath;
  std::string RootPath;

  std::string rootPem() const { return readWholeFile(RootPath).value_or(""); }

  simEvents events() const {
    simEvents ev;
    std::ifstream in(RecordDir + sep() + "events.log");
    std::string word;
    int a = 0, b = 0;
    while (in >> word) {
      if (word == "request") {
        in >> a >> b;
        ev.Requests.emplace_back(a, b);
      } else {
        in >> a;
        if (word == "accept") ++ev.Accepted;
        if (word == "tls") ++ev.Secured;
        if (word == "close") ++ev.Closed;
      }
    }
    return ev;
  }

  // Request number n (from 1) exactly as the simulator parsed it.
  std::optional<recordedRequest> request(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "req-%04d.http", n);
    auto raw = readWholeFile(RecordDir + sep() + name);
    if (!raw) return std::nullopt;
    recordedRequest r;
    r.Number = n;
    std::size_t pos = 0;
    auto line = [&]() {
      std::size_t end = raw->find("\r\n", pos);
      if (end == std::string::npos) end = raw->size();
      std::string l = raw->substr(pos, end - pos);
      pos = std::min(raw->size(), end + 2);
      return l;
    };
    std::string first = line();
    std::size_t s1 = first.find(' ');
    std::size_t s2 = first.find(' ', s1 + 1);
    r.Method = first.substr(0, s1);
    r.Target = first.substr(s1 + 1, s2 - s1 - 1);
    for (std::string h = line(); !h.empty(); h = line()) {
      std::size_t colon = h.find(':');
      std::size_t v = h.find_first_not_of(' ', colon + 1);
      r.Headers.emplace_back(h.substr(0, colon), v == std::string::npos ? "" : h.substr(v));
    }
    r.Body = raw->substr(pos);
    return r;
  }

  std::vector<recordedRequest> requests() const {
    std::vector<recordedRequest> out;
    for (const auto& [conn, n] : events().Requests) {
      if (auto r = request(n)) out.push_back(std::move(*r));
    }
    return out;
  }

  // Replaces the simulator's rules (a JSON list; see tools/sim/simbase.py).
  bool setRules(std::string_view json) const {
    return replaceSimFile(RulesPath, json);
  }

 private:
  static const char* sep() {
#ifdef _WIN32
    return "\\";
#else
    return "/";
#endif
  }
};

// The simulator the harness labelled `label`, or nothing when the test runs
// without it.
inline std::optional<runningSim> findSim(std::string label) {
  std::string prefix = "QV_SIM_";
  for (char c : label) prefix += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : (c == '-' ? '_' : c);
  prefix += '_';
  auto get = [&](const char* key) -> std::optional<std::string> {
    const char* v = std::getenv((prefix + key).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
  auto url = get("URL"), port = get("PORT"), record = get("RECORD"), rules = get("RULES"), root = get("ROOT");
  if (!url || !port || !record || !rules || !root) return std::nullopt;
  runningSim s;
  s.Label = std::move(label);
  s.Url = *url;
  s.Port = std::atoi(port->c_str());
  s.RecordDir = hostPath(*record);
  s.RulesPath = hostPath(*rules);
  s.RootPath = hostPath(*root);
  return s;
}

// Polls until pred() holds or the bound passes; returns whether it held.
template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (true) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace qv::test
