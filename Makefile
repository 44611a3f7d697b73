# Thin wrapper over CMake presets. The two commands a newcomer needs:
#   make play   install, build, start the embedded server and the client
#   make test   install, build, run every test
WERROR ?= OFF
JOBS ?= $(shell nproc)

.PHONY: deps configure build test test-asan fuzz play bench package format clean

deps:
	@scripts/deps.sh

configure:
	@cmake --preset default -DPIXORA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

test: deps build
	@ctest --preset default

test-asan: deps
	@cmake --preset asan -DPIXORA_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

fuzz: deps
	@cmake --preset fuzz -DPIXORA_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@scripts/fuzz.sh build-fuzz/fuzz $(or $(FUZZ_SECONDS),20)

play: deps build
	@scripts/play.sh

bench: deps build
	@build/bin/pixora-bench $(BENCH_ARGS)

# Debian packages pixora and pixora-server in build/packages/.
package: deps build
	@cd build && cpack -G DEB >/dev/null && ls -1 "$$PWD"/packages/*.deb

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz
