# Entry points. Each target installs missing system packages first.
#   make play   build and start the game in a window
#   make test   build and run every test
#   make install PREFIX=/usr/local [DESTDIR=/tmp/stage]   build and install
#   make package   the Debian packages tumblecrate and tumblecrate-server, checked
JOBS ?= $(shell nproc)
RUN_DISPLAY := $(shell if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then echo "xvfb-run -a"; fi)

.PHONY: deps play headless test test-asan bench balance build build-asan install package format format-check tidy update-replays clean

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
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(RUN_DISPLAY) ctest --preset asan -j $(JOBS)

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

clean:
	rm -rf build
