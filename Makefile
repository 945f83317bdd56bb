# The two commands of this project: `make run` and `make test`; `make install`
# and `make package` install the program or build its Debian package; `make
# fuzz` builds and runs the fuzz targets (FUZZ_SECONDS each) in build-fuzz.
BUILD ?= build
PREFIX ?= /usr/local
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
# Further options of the CMake configuration; `make test` adds its own below.
CMAKE_OPTIONS ?=

.PHONY: run test build deps install package fuzz

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(BUILD)

run: build
	@./scripts/run $(BUILD)

# The project's own checks build with warnings as errors (the value holds for
# the build this target depends on); `make run` leaves the build's setting.
test: CMAKE_OPTIONS += -DORVANTA_WERROR=ON
test: build
	@./scripts/test $(BUILD)

# DESTDIR, when given, is put in front of every installed path.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	@cd $(BUILD) && cpack --config CPackConfig.cmake

fuzz:
	@FUZZ_SECONDS="$(FUZZ_SECONDS)" ./scripts/fuzz $(FUZZ_BUILD)
