# Sorvane: `make run` builds and starts it, `make test` builds and runs every test, `make bench`
# measures it against its peers, `make package` builds the Debian package $(BUILD)/sorvane_*.deb.
# Each first installs whatever Debian packages are missing.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run package test test-core test-asan test-tsan test-page test-shell bench fuzz format format-check clean

all: build

deps:
	scripts/deps.sh all

build:
	scripts/deps.sh app
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run.sh $(BUILD)

package: build
	scripts/deps.sh package
	cpack --config $(BUILD)/CPackConfig.cmake

test:
	scripts/deps.sh test
	scripts/test.sh

# Each fuzz target for FUZZ_SECONDS (all at once), from its seeds in tests/fuzz/corpus.
FUZZ_SECONDS ?= 300
fuzz:
	scripts/deps.sh test
	scripts/fuzz.sh $(FUZZ_SECONDS) build-fuzz

bench: build
	scripts/deps.sh bench
	bench/run.sh $(BUILD)

format:
	find src tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

format-check:
	find src tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-asan build-tsan build-fuzz
