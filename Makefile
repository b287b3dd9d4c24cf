# Thin wrapper over CMake. `make demo` and `make test` are the two commands of the README.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
KELO_WERROR ?= OFF
DEMO_DIR   ?= demo-ostrel
CMAKE_FLAGS = -DKELO_WERROR=$(KELO_WERROR)

.PHONY: all deps build test asan demo bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DKELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

demo: build
	$(BUILD)/dist/kelomanager/kelomanager --advanced-help

bench: build
	@for b in bench/*.sh; do [ -x "$$b" ] && "$$b" "$(BUILD)"; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
