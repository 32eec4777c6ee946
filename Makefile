# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, starts the standalone ZEB-VARN
#   make test   installs what is missing, builds, runs every test through ctest

BUILD      ?= build
CONFIG     ?= Release
JOBS       ?= $(shell nproc)
STANDALONE  = $(BUILD)/targets/ZebVarn_artefacts/$(CONFIG)/Standalone/ZEB-VARN
VST3        = $(BUILD)/targets/ZebVarn_artefacts/$(CONFIG)/VST3/ZEB-VARN.vst3

# Debian packages the build needs; juce-modules-source brings juceaide and JUCE's -dev packages.
# xvfb and xauth give the tests that open windows a virtual display (xvfb-run). The two font
# packages give the font tests faces for Chinese, Japanese and Korean in files JUCE 7 reads (.ttf).
PACKAGES = cmake ninja-build g++ pkg-config juce-modules-source libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev libhwy-dev \
           xvfb xauth fonts-droid-fallback fonts-lexi-gulim
# The JACK headers, for the standalone's JACK devices (libjack itself is opened at run time).
PACKAGES += libjack-jackd2-dev
# XTest and a window manager (openbox), for the test that clicks an editor embedded in a host's window.
PACKAGES += libxtst-dev openbox

CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
  LAUNCHER = -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR := $(CURDIR)
endif

.PHONY: all deps configure build test run bench screenshot sanitize tsan fuzz format clean live-test daw-test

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

# The editor rendered headless, with a harmonic tone through the processor, once per theme.
screenshot: build
	$(BUILD)/tests/editor/editor_screenshot docs

# The engine, processor and editor tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# editor's window tests (menus and the save dialog completing after the editor closed) under xvfb-run.
sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug $(LAUNCHER) -DVARN_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build build-sanitize --parallel $(JOBS) --target engine_tests processor_tests editor_tests \
	  editor_window_tests
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error --parallel $(JOBS) -L "^(engine|processor|editor|editor_window)_tests$$"

# The preset name and state operations, voices preparing their transforms, and the editor ticking
# and painting while the audio thread runs, from several threads, under ThreadSanitizer.
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) -DVARN_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
	  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread"
	cmake --build build-tsan --parallel $(JOBS) --target processor_tests engine_tests editor_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  build-tsan/tests/processor/processor_tests --gtest_filter='PresetConcurrency.*'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  build-tsan/tests/engine/engine_tests --gtest_filter='SmoothVoice.VoicesPreparedOnSeveralThreads*'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  build-tsan/tests/editor/editor_tests --gtest_filter='EditorConcurrency.*'

# libFuzzer (clang, with ASan and UBSan) on setStateInformation and loadPresetFile, FUZZ_SECONDS
# each; a finding fails the target and lands in build-fuzz/ as a crash-*/timeout-*/leak-* file.
# Not part of make test. Debian's clang leaves libFuzzer's runtime to a recommended package.
FUZZ_SECONDS ?= 180
FUZZ_PACKAGES = clang libclang-rt-14-dev
FUZZ_FLAGS = -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined \
             -Wno-unknown-warning-option
fuzz: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DVARN_BUILD_TESTS=OFF -DVARN_BUILD_BENCH=OFF -DVARN_BUILD_FUZZERS=ON -DVARN_WARNINGS_AS_ERRORS=OFF \
	  -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build build-fuzz --parallel $(JOBS) --target state_fuzzer preset_file_fuzzer
	mkdir -p build-fuzz/corpus/state build-fuzz/corpus/preset
	cd build-fuzz && UBSAN_OPTIONS=print_stacktrace=1 ./tests/fuzz/state_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	  -timeout=10 -rss_limit_mb=4096 -max_len=262144 -dict=../tests/fuzz/xml.dict corpus/state ../tests/fuzz/seeds/state
	cd build-fuzz && UBSAN_OPTIONS=print_stacktrace=1 ./tests/fuzz/preset_file_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	  -timeout=10 -rss_limit_mb=4096 -max_len=262144 -dict=../tests/fuzz/xml.dict corpus/preset ../tests/fuzz/seeds/preset

# The standalone live on a JACK server of its own (dummy driver, no sound card, under xvfb-run):
# a tone through it at +7 semitones, its state kept across a window close, SIGTERM and SIGINT,
# and the server stopped, at other rates and absent. jackd2 and xdotool are installed if missing.
live-test: build
	@$(MAKE) --no-print-directory deps PACKAGES="jackd2 xdotool"
	xvfb-run -a -s "-screen 0 1280x1024x24" tests/live/live-test.sh $(STANDALONE) \
	  $(BUILD)/tests/live/live_settings $(BUILD)/tests/live/jack_probe

# The built plug-in rendered by Debian's Ardour 7, headless through ardour7-lua in a throw-away HOME:
# mono (strict I/O on and off) and stereo tracks at +7 st, exported, checked, saved and reopened.
daw-test: build
	@$(MAKE) --no-print-directory deps PACKAGES=ardour
	tests/daw/daw-test.sh $(VST3) $(BUILD)/tests/daw/daw_check

# Applies .clang-format to every C++ file the repository tracks (Debian's clang-format).
format:
	@command -v clang-format >/dev/null || { echo "make format needs clang-format (apt-get install clang-format)"; exit 1; }
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-fuzz
