# The two commands every user needs: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifeq ($(CI),true)
CMAKE_FLAGS += -DHALVO_WERROR=ON
endif
# CI builds everything from nothing, twice over and the page besides, on two cores: there, line
# tables are all the debug information a failure's report needs, and they cost a third less.
# It also builds in batches of sources (see the end of CMakeLists.txt), about half the work; a
# developer's build keeps a file a unit, so that changing one recompiles one.
ifeq ($(CI),true)
CI_DEBUG_FLAGS = "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
CMAKE_FLAGS += $(CI_DEBUG_FLAGS) -DCMAKE_UNITY_BUILD=ON
endif

.PHONY: play test bench build deps clean test-sanitized fuzz fuzz-build server install web serve-web web-check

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
# CI fuzzes with the sanitized build itself, made once with the fuzzer's instrumentation as
# well, rather than building everything a third time (FUZZ_FLAGS below are then the same).
ifeq ($(CI),true)
SANITIZED_FLAGS += -DHALVO_FUZZ=ON -DCMAKE_UNITY_BUILD=ON
endif

test-sanitized: deps
	@CC=clang CXX=clang++ cmake -S . -B $(SANITIZED_BUILD) $(SANITIZED_FLAGS) > $(SANITIZED_BUILD).configure.log || (cat $(SANITIZED_BUILD).configure.log; exit 1)
	@cmake --build $(SANITIZED_BUILD) -j $(JOBS)
	cd $(SANITIZED_BUILD) && ctest --output-on-failure -j $(JOBS)

# Fuzzing: each target of fuzz/ runs for FUZZ_SECONDS on its committed corpus, FUZZ_PARALLEL
# at a time. What it finds that is new goes to $(FUZZ_BUILD)/corpus/<target>/, never into
# fuzz/corpus/; a crash leaves its input in $(FUZZ_BUILD)/artifacts/ and fails the run. To
# keep a crash, copy its input into fuzz/corpus/<target>/ under a name that says what it does.
ifeq ($(CI),true)
FUZZ_BUILD = $(SANITIZED_BUILD)
endif
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 2
FUZZ_TARGETS := stage store inputs
FUZZ_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_FUZZ=ON -DHALVO_BUILD_BENCH=OFF
FUZZ_FLAGS += $(CI_DEBUG_FLAGS)
ifeq ($(CI),true)
FUZZ_FLAGS = $(SANITIZED_FLAGS)
endif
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

# The game for the browser: WEB_BUILD/halvo/ is a folder any static server can serve
# (index.html, halvo.js, halvo.wasm, halvo.data). Emscripten and its libraries come from
# Debian (scripts/install-web-deps, scripts/web-deps: built once per machine into WEB_CACHE);
# the atlas and the catalogue tool come from the native build in WEB_NATIVE.
WEB_BUILD ?= build-web
WEB_CACHE ?= $${XDG_CACHE_HOME:-$$HOME/.cache}/halvo-web
WEB_NATIVE ?= $(BUILD)
# Debian's emscripten finds its node modules here.
WEB_ENV := NODE_PATH=/usr/share/nodejs
# The page as it is served is optimized fully; CI, which only tests it, builds it at -O1 and in
# batches of sources.
WEB_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
ifeq ($(CI),true)
WEB_FLAGS += "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON
endif

web: deps
	@scripts/install-web-deps
	@scripts/web-deps "$(WEB_CACHE)"
	@cmake -S . -B $(WEB_NATIVE) $(CMAKE_FLAGS) > $(WEB_NATIVE).configure.log || (cat $(WEB_NATIVE).configure.log; exit 1)
	@cmake --build $(WEB_NATIVE) -j $(JOBS) --target halvo-catalogue bake_assets
	@mkdir -p $(WEB_BUILD)
	@$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD)/web -G Ninja $(WEB_FLAGS) \
	  -DHALVO_WEB_DEPS="$(WEB_CACHE)" -DHALVO_NATIVE_DIR=$(abspath $(WEB_NATIVE)) \
	  -DHALVO_PAGE_DIR=$(abspath $(WEB_BUILD))/halvo > $(WEB_BUILD)/web.configure.log 2>&1 || (cat $(WEB_BUILD)/web.configure.log; exit 1)
	@$(WEB_ENV) cmake --build $(WEB_BUILD)/web -j $(JOBS)
	@echo "web: the page is in $(WEB_BUILD)/halvo/"

# The page in headless Chromium on a phone-sized viewport, against a stage server on the
# loopback; the screenshots go to WEB_BUILD/check/ (see web/browser-check.mjs).
WEB_CHECK_TAPS := KEYS=1 SELECT_BOX=73,461 WALK_BUTTON=87,552 PUBLISHED_BUTTON=208,411 SOUND_BUTTON=75,411
web-check: web
	@cmake --build $(BUILD) -j $(JOBS) --target halvo-stage-server
	@mkdir -p $(WEB_BUILD)/check
	@python3 -m http.server 8641 --bind 127.0.0.1 --directory $(WEB_BUILD)/halvo > $(WEB_BUILD)/check/http.log 2>&1 & page=$$!; \
	 $(BUILD)/halvo-stage-server --listen 127.0.0.1:8643 --db $(WEB_BUILD)/check/stages.sqlite \
	   --seed-dir data/published > $(WEB_BUILD)/check/server.log 2>&1 & server=$$!; \
	 sleep 1; status=0; \
	 $(WEB_CHECK_TAPS) node --experimental-websocket --no-warnings web/browser-check.mjs \
	   "http://127.0.0.1:8641/?server=http://127.0.0.1:8643" $(WEB_BUILD)/check 390x844 || status=$$?; \
	 kill $$page $$server; exit $$status

# The browser test (web/test-web.mjs): headless Chromium on a phone's viewport wins stage 1
# with key events, keeps the progress over a reload and lists the published stages of a stage
# server of its own; all on the loopback. Screenshots in WEB_BUILD/test/.
WEB_NODE := node --experimental-websocket --no-warnings
.PHONY: test-web bench-web
test-web: web
	@cmake --build $(BUILD) -j $(JOBS) --target halvo-stage-server
	@$(WEB_NODE) web/test-web.mjs $(WEB_BUILD)/halvo $(BUILD)/halvo-stage-server $(WEB_BUILD)/test

# The browser benchmark (web/bench-web.mjs): the time to the select screen, then frames a
# second and the longest frame over 30 s of stage 20's solution; one JSON line.
WEB_BENCH_SIZE ?= 844x390@2
bench-web: web
	@$(WEB_NODE) web/bench-web.mjs $(WEB_BUILD)/halvo $(WEB_BENCH_SIZE)

# The page and the stage server together on the loopback (see web/serve.sh).
WEB_PORT ?= 8640
serve-web: web
	@cmake --build $(BUILD) -j $(JOBS) --target halvo-stage-server
	@web/serve.sh $(BUILD) $(WEB_BUILD)/halvo $(WEB_PORT)

clean:
	rm -rf $(BUILD) $(BUILD).configure.log
	rm -rf $(SANITIZED_BUILD) $(SANITIZED_BUILD).configure.log $(FUZZ_BUILD) $(FUZZ_BUILD).configure.log
