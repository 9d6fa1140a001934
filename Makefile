# The front door: `make test` and `make demo` (see README.md).
SHELL := /bin/bash
JOBS ?= $(shell nproc)
SITE_ORIGIN ?=
# Optional code signing of the program and the installer (README, "Installer").
SIGN_CERT ?=
SIGN_KEY ?=
SIGN_TIMESTAMP ?=
SIGN_PASS_FILE ?=
SIGN_SETTINGS = -DQV_SIGN_CERT="$(SIGN_CERT)" -DQV_SIGN_KEY="$(SIGN_KEY)" \
  -DQV_SIGN_TIMESTAMP="$(SIGN_TIMESTAMP)" -DQV_SIGN_PASS_FILE="$(SIGN_PASS_FILE)"

.PHONY: all setup native native-asan win-local fuzz release-check test demo bench footprint release installer reliability clean

all: native win-local

setup:
	@bash tools/setup.sh

native: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native -j $(JOBS)

# The native unit tests again, under AddressSanitizer and UBSan (tests asan.*).
native-asan: setup
	@cmake --preset native-asan >/dev/null
	@cmake --build --preset native-asan -j $(JOBS)

win-local: setup
	@cmake --preset win-local >/dev/null
	@cmake --build --preset win-local -j $(JOBS)

# The fuzz targets (sanitizers, libFuzzer); each runs briefly inside `make test`.
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# The release build with a placeholder origin: a release that does not link,
# or that carries debug sections or a non-system import, or whose installer
# cannot be made, fails `make test`.
release-check: setup
	@cmake --preset win-release-check >/dev/null
	@cmake --build --preset win-release-check -j $(JOBS)
	@cmake --build --preset win-release-check -j $(JOBS) --target installer

# One ctest run over every tree, so one summary covers the native, sanitizer
# and Wine tests. A test that times out runs once more: Wine on a loaded
# machine has hung a test binary that passes in a second; a real hang times
# out twice. ctest counts a test whose cases skipped as passed, so the run
# ends with tools/skip_report.py, which lists every skip from the whole output
# of every test (kept in build/ctest-results.xml) and fails the run for any
# reason but the one no machine of ours can meet.
test: native native-asan win-local fuzz release-check
	@printf 'subdirs("native" "native-asan" "win-local" "fuzz" "win-release-check")\n' > build/CTestTestfile.cmake
	@rm -f build/ctest-results.xml
	@status=0; ctest --test-dir build -j $(JOBS) --output-on-failure --repeat after-timeout:2 \
	    --output-junit $(CURDIR)/build/ctest-results.xml --test-output-size-passed 67108864 || status=$$?; \
	  bash tools/wine/stop.sh; \
	  python3 tools/skip_report.py build/ctest-results.xml || status=1; \
	  exit $$status

demo: win-local
	@bash tools/demo.sh

# By hand, about an hour: the reliability harnesses at full length (kill
# loops, the peer-fault matrix, the soak run) and a bounded run of every fuzz
# target, with the figures in build/reliability/figures.txt. Their short
# modes run inside `make test` (label reliability).
reliability: setup
	@JOBS=$(JOBS) bash tools/reliability/run.sh

# The benchmarks built at -O2 in a tree of their own (the test trees are
# built at -O1 for a shorter make test): build/bench/bench/*.
bench: setup
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)

# Quarvelin.exe's memory, threads, descriptors, CPU and wake-ups under Wine,
# each beside a bare window program's (bench/footprint).
footprint: setup
	@JOBS=$(JOBS) bash bench/footprint/run.sh

release: setup
	@cmake --preset win-release -DQV_SITE_ORIGIN="$(SITE_ORIGIN)" $(SIGN_SETTINGS) >/dev/null
	@cmake --build --preset win-release -j $(JOBS)
	@set -o pipefail; bash tools/release/check_exe.sh build/win-release/src/shell/Quarvelin.exe | sed "s/^/release: /"

# The per-user installer around the release build (installer/).
installer: release
	@cmake --build --preset win-release -j $(JOBS) --target installer

clean:
	@bash tools/wine/stop.sh
	rm -rf build
