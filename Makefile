# The two commands of this project: `make run` and `make test`.
BUILD ?= build

.PHONY: run test build deps

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)

run: build
	@./scripts/run $(BUILD)

test: build
	@./scripts/test $(BUILD)
