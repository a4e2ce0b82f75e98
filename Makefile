# Front door: `make run` and `make test` do all set-up on a fresh machine.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test test-asan test-tsan bench fuzz preview clean

all: build

setup:
	@bash scripts/setup

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: $(BUILD)/build.ninja

build: setup configure
	cmake --build $(BUILD) -j $(JOBS)

# The presentation, from the build folder where the data pack is. Without a
# display it runs headless at 30 frames a second and records the show into
# $(BUILD)/headless-run: the video kavlan.mp4 with its sound track, the sound
# track kavlan.wav and the log log.jsonl. Frames as PNG files only when asked:
# make run ARGS="--capture headless-run/frames" (a folder under $(BUILD)).
run: build
	@cd $(BUILD) && if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  ./kavlan $(ARGS); \
	else \
	  echo "make run: no display found; recording the show headless (30 frames a second) into $(BUILD)/headless-run"; \
	  rm -rf headless-run && mkdir -p headless-run && \
	  video="" && if command -v ffmpeg >/dev/null 2>&1; then video="--video headless-run/kavlan.mp4"; fi && \
	  ./kavlan --headless --fps 30 --wav headless-run/kavlan.wav $$video \
	    --log headless-run/log.jsonl $(ARGS) && \
	  if [ -n "$$video" ]; then \
	    echo "make run: video in $(BUILD)/headless-run/kavlan.mp4"; \
	  else \
	    echo "make run: no video: ffmpeg is not installed (bash scripts/setup installs it)"; \
	  fi && \
	  echo "make run: sound in $(BUILD)/headless-run/kavlan.wav, log in $(BUILD)/headless-run/log.jsonl"; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again in a build with the address and undefined-behaviour
# sanitizers (leaks included), or with the thread sanitizer; each in a build
# folder of its own. TESTS narrows the run to the tests matching a regular
# expression (ctest -R).
TESTS ?=
test-asan: setup
	@[ -f build-asan/build.ninja ] || cmake -S . -B build-asan -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVLAN_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

# The threaded parts under the thread sanitizer: the output device and its
# audio thread, the player's sync queue, the window and its events, the shell
# and the whole program headless and in a window. TSAN_SUITES names the test
# folders whose programs are built and run.
TSAN_SUITES ?= audio music platform shell e2e
empty :=
space := $(empty) $(empty)
test-tsan: setup
	@[ -f build-tsan/build.ninja ] || cmake -S . -B build-tsan -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVLAN_TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target kavlan data $(addprefix test_,$(TSAN_SUITES))
	cd build-tsan && ctest --output-on-failure -j $(JOBS) \
	  -L '^($(subst $(space),|,$(strip $(TSAN_SUITES))))$$' $(if $(TESTS),-R '$(TESTS)')

bench: build
	@bash scripts/setup --bench
	@for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true
	@echo "== bench/music/compare_players.sh" && bench/music/compare_players.sh $(BUILD) || true

# The fuzz targets (fuzz/), built with clang 14, libFuzzer and the address and
# undefined-behaviour sanitizers in their own build folder, each run for
# FUZZ_SECONDS (FUZZ_TARGETS narrows the set: pack picture xm lwo scene
# envelope).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz:
	@bash scripts/setup --fuzz
	@[ -f $(FUZZ_BUILD)/build.ninja ] || cmake -S . -B $(FUZZ_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DKAVLAN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TARGETS)

# One PNG contact sheet: every generated picture and a frame from each part.
preview: build
	@bash tools/datagen/preview.sh $(BUILD)

clean:
	rm -rf $(BUILD)
