# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, starts the standalone ZEB-VARN
#   make test   installs what is missing, builds, runs every test through ctest

BUILD      ?= build
CONFIG     ?= Release
JOBS       ?= $(shell nproc)
STANDALONE  = $(BUILD)/targets/ZebVarn_artefacts/$(CONFIG)/Standalone/ZEB-VARN
VST3        = $(BUILD)/targets/ZebVarn_artefacts/$(CONFIG)/VST3/ZEB-VARN.vst3

# Debian packages the build needs; juce-modules-source brings juceaide and JUCE's -dev packages.
PACKAGES = cmake ninja-build g++ pkg-config juce-modules-source libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev

CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
  LAUNCHER = -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR := $(CURDIR)
endif

.PHONY: all deps configure build test run bench sanitize clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(CONFIG) $(LAUNCHER)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error --parallel $(JOBS) --timeout 600

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "ZEB-VARN is built ($(STANDALONE)), but there is no display to open its window on."; \
	  echo "Run 'make run' from a desktop session (or set DISPLAY, e.g. under xvfb-run)."; \
	  exit 1; \
	fi
	$(STANDALONE)

bench: build
	$(BUILD)/bench/varn_bench --benchmark_counters_tabular=true

# The engine and processor tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug $(LAUNCHER) -DVARN_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build build-sanitize --parallel $(JOBS) --target engine_tests processor_tests
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error --parallel $(JOBS) -L "^(engine|processor)_tests$$"

clean:
	rm -rf $(BUILD) build-sanitize
