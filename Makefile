# Two commands for a fresh machine: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 45
MODEL_FUZZ_SECONDS ?= 15
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# warnings in the project's own code fail `make build` and `make test` (and so CI)
WERROR ?= ON

.PHONY: deps configure build run test format check-format asan clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_WERROR=$(WERROR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the desktop program when there is a display; without one, generates the bundled default
# model with the engine (printing the path of its LDraw file) and says how to start the program.
run: build
	@if [ -n "$${DISPLAY}$${WAYLAND_DISPLAY}" ]; then \
	  $(BUILD)/assets/Kelvaro; \
	else \
	  $(BUILD)/assets/KelvaroCore && \
	  echo "No display here: on a desktop, start the Kelvaro program with $(BUILD)/assets/Kelvaro"; \
	fi

test: build check-format
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 1500

# Lays out the C++ sources as .clang-format says; make test fails on a source laid out otherwise.
format: deps
	scripts/format

check-format: deps
	scripts/format --check

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer (float-to-integer overflow included) with
# assertions on, then short libFuzzer runs
# (clang) of the Minecraft region reader over mutated synthetic regions and of the engine's OBJ,
# STL and KVVS readers over mutated small models.
asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_SANITIZE=ON -DKELVARO_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 3000
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DKELVARO_FUZZ=ON -DKELVARO_BENCH=OFF -DKELVARO_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  -DKELVARO_MODEL_FUZZ_SECONDS=$(MODEL_FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target run_region_fuzz
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target run_model_fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
