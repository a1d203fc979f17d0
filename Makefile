# Entry points. Each target installs missing system packages first.
#   make play   build and start the game in a window
#   make test   build and run every test
#   make fuzz   build the libFuzzer targets and run each for FUZZ_SECONDS (default 300)
#   make install PREFIX=/usr/local [DESTDIR=/tmp/stage]   build and install
#   make package   the Debian packages tumblecrate, tumblecrate-data and tumblecrate-server, checked
JOBS ?= $(shell nproc)
RUN_DISPLAY := $(shell if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then echo "xvfb-run -a"; fi)

.PHONY: deps web-deps web play-web test-web play headless test test-asan fuzz fuzz-short build-fuzz bench soak balance build build-asan install package format format-check tidy update-replays clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

play: build
	./build/release/game/app/tumblecrate $(ARGS)

headless: build
	./build/release/game/app/tumblecrate --headless $(ARGS)

test: build
	$(RUN_DISPLAY) ctest --preset release -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(RUN_DISPLAY) ctest --preset asan -j $(JOBS)

# libFuzzer targets (clang): `make fuzz` runs each for FUZZ_SECONDS (default 300), all at once.
FUZZ_SECONDS ?= 300
build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets

fuzz: build-fuzz
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# The short run CI makes.
fuzz-short: build-fuzz
	bash scripts/fuzz.sh 20

PREFIX ?= /usr/local
install: deps
	cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build --preset release -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install build/release

# Its own build: prefix /usr, the game in /usr/games, no tests.
package: deps
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	rm -f build/package/*.deb
	cd build/package && cpack -G DEB
	@bash scripts/check-packages.sh build/package

bench: build
	@bash scripts/run-benchmarks.sh

# The careful and the random bot play every level over 50 seeds headless (10,000 games) and fail
# on a board unchanged for 60 game seconds or an exception, printing the seed and the driver
# commands that replay it. Not part of make test.
SOAK_JOBS ?= $(shell n=$$(nproc); echo $$(( n > 6 ? 6 : n )))
soak: build
	./build/release/tools/balance/tumblecrate-balance soak --jobs $(SOAK_JOBS) $(ARGS)

# Plays every level with the balancing bot and writes docs/levels/ (table, plots, previews).
# Not part of make test: it takes a few minutes of every core.
balance: build
	./build/release/tools/balance/tumblecrate-balance report --jobs $(JOBS)

# Writes the records of tests/replays anew after a meant change of the game's play.
update-replays: deps
	@bash scripts/update-replays.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails on any tracked C++ file that `make format` would change.
format-check: deps
	@bash scripts/check-format.sh

# clang-tidy on the C++ files changed since the commit in .ci/tidy-base (as CI runs it).
tidy: deps
	cmake --preset release
	@bash scripts/tidy-changed.sh build/release

# The web build (emscripten, in build/web/) and its browser test; their packages are large, so
# only these targets install them (scripts/install-web-deps.sh).
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080
web-deps:
	@bash scripts/install-web-deps.sh

web: deps web-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tc_art tc_audio_content tc_translations tumblecrate-server
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B build/web-obj -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTC_GENERATED_DIR=$(CURDIR)/build/release/generated/resources
	rm -f build/web-obj/tumblecrate.js  # the packed data changes without the linker knowing
	NODE_PATH=/usr/share/nodejs cmake --build build/web-obj -j $(JOBS)
	bash web/stage.sh build/web-obj build/release/generated/resources build/web

# Serves the web build and the leaderboard from one local server (WEB_HOST=0.0.0.0 lets a phone
# in the same network in, at this machine's address).
play-web: web
	@echo "Open http://$(WEB_HOST):$(WEB_PORT)/play/"
	./build/release/server/tumblecrate-server --web build/web --listen $(WEB_HOST):$(WEB_PORT) --db build/web-scores.db $(ARGS)

# The browser test: headless chromium, a phone's viewport and touch.
test-web: web
	node tests/web/web_test.js

clean:
	rm -rf build
