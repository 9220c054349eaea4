# The two entry points of a new user: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan

.PHONY: setup configure build run test test-release test-sanitize test-thread bench clean

setup:
	@bash tools/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTOLVAK_WERROR=OFF

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program, not the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tolvak
	./$(BUILD)/tolvak

test: test-release test-sanitize test-thread

# The test builds fail on any compiler warning.
test-release: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTOLVAK_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, with the debug board checks on.
test-sanitize: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOLVAK_SANITIZE=ON -DTOLVAK_NATIVE=OFF -DTOLVAK_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tolvak_unit_tests tolvak tolvak_tb_fixture tolvak_search_bench
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The tests that start threads (their names hold "Threads") again under ThreadSanitizer.
test-thread: setup
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOLVAK_TSAN=ON -DTOLVAK_NATIVE=OFF -DTOLVAK_WERROR=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tolvak_unit_tests
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L unit -R Threads

bench:
	@bash tools/setup.sh --bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTOLVAK_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/bench/tolvak_bench
	./$(BUILD)/bench/tolvak_search_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
