# The two commands every user needs: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifeq ($(CI),true)
CMAKE_FLAGS += -DHALVO_WERROR=ON
endif
# CI builds everything from nothing, three times over, on two cores: there, line tables are all
# the debug information a failure's report needs, and they cost a third less to build.
ifeq ($(CI),true)
CI_DEBUG_FLAGS = "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
CMAKE_FLAGS += $(CI_DEBUG_FLAGS)
endif

.PHONY: play test bench build deps clean test-sanitized fuzz fuzz-build server install

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > $(BUILD).configure.log || (cat $(BUILD).configure.log; exit 1)
	@cmake --build $(BUILD) -j $(JOBS)

# The game with the stage server beside it (see scripts/play).
play: build
	@scripts/play $(BUILD) $(ARGS)

# The stage server in the foreground, as `make play` starts it.
SERVER_ARGS ?= --db $${XDG_DATA_HOME:-$$HOME/.local/share}/halvo/published-stages.sqlite --seed-dir data/published
server: build
	@mkdir -p $${XDG_DATA_HOME:-$$HOME/.local/share}/halvo
	$(BUILD)/halvo-stage-server $(SERVER_ARGS)

# The game, its data, desktop entry, icons and man pages under PREFIX (~/.local: no root
# needed, and desktops look there); halvo then runs from any folder.
PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/halvo_bench

# The whole suite again, built with clang under AddressSanitizer and UndefinedBehaviorSanitizer.
# Warnings are not errors here: clang warns on code that gcc passes.
SANITIZED_BUILD ?= build-clang
SANITIZED_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_SANITIZE=ON -DHALVO_BUILD_BENCH=OFF
SANITIZED_FLAGS += $(CI_DEBUG_FLAGS)

test-sanitized: deps
	@CC=clang CXX=clang++ cmake -S . -B $(SANITIZED_BUILD) $(SANITIZED_FLAGS) > $(SANITIZED_BUILD).configure.log || (cat $(SANITIZED_BUILD).configure.log; exit 1)
	@cmake --build $(SANITIZED_BUILD) -j $(JOBS)
	cd $(SANITIZED_BUILD) && ctest --output-on-failure -j $(JOBS)

# Fuzzing: each target of fuzz/ runs for FUZZ_SECONDS on its committed corpus, FUZZ_PARALLEL
# at a time. What it finds that is new goes to $(FUZZ_BUILD)/corpus/<target>/, never into
# fuzz/corpus/; a crash leaves its input in $(FUZZ_BUILD)/artifacts/ and fails the run. To
# keep a crash, copy its input into fuzz/corpus/<target>/ under a name that says what it does.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 2
FUZZ_TARGETS := stage store inputs
FUZZ_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_FUZZ=ON -DHALVO_BUILD_BENCH=OFF
FUZZ_FLAGS += $(CI_DEBUG_FLAGS)
# Inputs longer than this are not tried: each is a whole stage, store or inputs file, and a
# longer one mostly costs time.
FUZZ_MAXLEN_stage := 65536
FUZZ_MAXLEN_store := 16384
FUZZ_MAXLEN_inputs := 4096

fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(FUZZ_FLAGS) > $(FUZZ_BUILD).configure.log || (cat $(FUZZ_BUILD).configure.log; exit 1)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@$(MAKE) --no-print-directory -j $(FUZZ_PARALLEL) $(FUZZ_TARGETS:%=fuzz-run-%)

fuzz-run-%:
	@mkdir -p $(FUZZ_BUILD)/corpus/$* $(FUZZ_BUILD)/artifacts
	@echo "fuzz: $* for $(FUZZ_SECONDS) s (log: $(FUZZ_BUILD)/$*.log)"
	@if $(FUZZ_BUILD)/fuzz/$*_fuzz $(FUZZ_BUILD)/corpus/$* fuzz/corpus/$* -dict=fuzz/$*.dict \
	    -max_len=$(FUZZ_MAXLEN_$*) -timeout=10 -rss_limit_mb=2048 -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$*- -print_final_stats=1 > $(FUZZ_BUILD)/$*.log 2>&1; then \
	  echo "fuzz: $* done: $$(sed -nE 's/^#([0-9]+)[[:space:]]+DONE +/\1 runs, /p' $(FUZZ_BUILD)/$*.log)"; \
	else \
	  tail -n 60 $(FUZZ_BUILD)/$*.log; \
	  echo "fuzz: $* failed; its input is in $(FUZZ_BUILD)/artifacts/"; \
	  exit 1; \
	fi

clean:
	rm -rf $(BUILD) $(BUILD).configure.log
	rm -rf $(SANITIZED_BUILD) $(SANITIZED_BUILD).configure.log $(FUZZ_BUILD) $(FUZZ_BUILD).configure.log
