# Thin wrapper over CMake presets. The two commands a newcomer needs:
#   make play   install, build, start the embedded server and the client
#   make test   install, build, run every test
WERROR ?= OFF
JOBS ?= $(shell nproc)
# Which package sets of scripts/packages.txt a target installs (none: playing only).
DEPS_SETS ?=
# The tests and benchmarks are built when their libraries are installed (make
# test installs them; make play does not need them).
TESTING ?= $(if $(shell dpkg-query -W -f='$${Status}\n' libgtest-dev libbenchmark-dev 2>/dev/null | grep -c 'ok installed' | grep -x 2),ON,OFF)

.PHONY: deps configure build test test-asan fuzz play bench package format clean

deps:
	@scripts/deps.sh $(DEPS_SETS)

configure:
	@cmake --preset default -DPIXORA_WERROR=$(WERROR) -DBUILD_TESTING=$(TESTING) >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

test test-asan fuzz bench: DEPS_SETS = test package
test bench: TESTING = ON
package: DEPS_SETS = package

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
