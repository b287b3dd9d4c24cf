# Thin wrapper over CMake. `make demo` and `make test` are the two commands of the README.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= $(ASAN_BUILD)
JOBS       ?= $(shell nproc)
KELO_WERROR ?= OFF
DEMO_DIR   ?= demo-ostrel
CMAKE_FLAGS = -DKELO_WERROR=$(KELO_WERROR)

.PHONY: all deps build-deps build test asan demo bench clean windows-deps windows-test format format-check tidy fuzz check-deps

all: build

deps:
	@scripts/install-deps

build-deps:
	@scripts/install-deps build

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKELO_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every library and system header the build used comes from a package that install-deps installs.
check-deps: build
	scripts/check-deps $(BUILD)

# Extracts the demo payload twice: the second run finds everything in place. Builds only what
# the demo runs, with only the packages that needs.
demo: build-deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kelo_demo
	mkdir -p $(DEMO_DIR)
	$(BUILD)/dist/kelomanager/kelomanager extract $(DEMO_DIR)
	$(BUILD)/dist/kelomanager/kelomanager extract $(DEMO_DIR)

# The sanitizer tree: clang-16 with AddressSanitizer and UndefinedBehaviorSanitizer, assertions
# on, every file of the product compiled on its own (not in unity batches, so that each still
# includes what it uses; the tests are batched). The same tree builds the libFuzzer targets of
# fuzz/: every library is instrumented for their coverage feedback, which costs the tests little.
SANITIZER_FLAGS = -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
  -DKELO_SANITIZE=ON -DKELO_FUZZ=ON -DKELO_TESTS=ON -DCMAKE_UNITY_BUILD=OFF -DKELO_UNITY_TESTS=ON

# The tests in random order: a test that shares a path or a state with another one fails here.
asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) $(SANITIZER_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --schedule-random

# The libFuzzer targets; fuzz/run.sh SECONDS runs each of them on its seed corpus.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) $(SANITIZER_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Windows: a mingw-w64 cross build whose tests, unit and end-to-end, run under wine.
# One wine server and its services are started before the build (which may run the
# built tools) and CTest, and stopped after them; without that every test waits for
# wine's services to let go of CTest's output pipe.
WINDOWS_BUILD ?= build-windows
WINEPREFIX    ?= $(abspath $(WINDOWS_BUILD))/wineprefix
WINDOWS_ENV    = WINEDEBUG=-all WINEPREFIX="$(WINEPREFIX)"

windows-deps:
	@scripts/install-windows-deps

windows-test: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) $(CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-toolchain.cmake
	mkdir -p "$(WINEPREFIX)"
	$(WINDOWS_ENV) wineserver -p || true
	$(WINDOWS_ENV) wine cmd /c exit </dev/null >/dev/null 2>&1 || true
	export $(WINDOWS_ENV); \
	  cmake --build $(WINDOWS_BUILD) -j $(JOBS) && ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS); \
	  status=$$?; wineserver -k; exit $$status

bench: build
	@for b in bench/*.sh; do [ -x "$$b" ] && "$$b" "$(BUILD)"; done; true

# The style is pinned by .clang-format; CI refuses a tree that differs from it.
CLANG_FORMAT ?= clang-format-16
FORMATTED     = git ls-files -z '*.cpp' '*.hpp'

format: deps
	$(FORMATTED) | xargs -0 $(CLANG_FORMAT) -i

format-check: deps
	$(FORMATTED) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

# clang-tidy (.clang-tidy) over the product's sources: every library, tool and program source
# of the build; tests are left out, they follow the same rules by review. It reads the sanitizer
# tree's compilation database, where each product file is compiled on its own (the default
# tree's lists unity batches); configuring that tree is enough.
RUN_CLANG_TIDY ?= run-clang-tidy-16
TIDY_SOURCES    = '^$(CURDIR)/(src|tools)/(?!.*_test\.cpp$$).*\.cpp$$'

tidy: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) $(SANITIZER_FLAGS)
	$(RUN_CLANG_TIDY) -p $(ASAN_BUILD) -j $(JOBS) -quiet $(TIDY_SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD) $(FUZZ_BUILD)
