# The two everyday commands:
#   make run    builds and starts the program on its embedded database
#   make test   builds and runs every test on SQLite and PostgreSQL, headless

BUILD   ?= build
JOBS    ?= $(shell nproc)
# Empty: the test server takes a free port and a new temporary folder.
PGPORT  ?=
PGDIR   ?=

.PHONY: deps build run test bench clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/program && ./quom

# The throwaway server is stopped however the tests end, Ctrl-C included.
test: build
	QUOM_TEST_ENGINES=sqlite,postgres QUOM_TEST_PGHOST=127.0.0.1 \
	QUOM_TEST_PGUSER=postgres QT_QPA_PLATFORM=offscreen \
	./scripts/test-postgres.sh run "$(PGDIR)" "$(PGPORT)" \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# Times the program on a generated 10-year shop and one of a real shop's
# shapes against a 1-month one (and two counters on PostgreSQL); the SQLite
# shops are generated once into $(BENCH_DATA) and reused.
ENGINE     ?= sqlite
BENCH_DATA ?= $(BUILD)/bench-data
bench: build
ifeq ($(ENGINE),postgres)
	./scripts/test-postgres.sh run "$(PGDIR)" "$(PGPORT)" ./scripts/bench.sh postgres $(BUILD) $(BENCH_DATA)
else
	./scripts/bench.sh sqlite $(BUILD) $(BENCH_DATA)
endif

clean:
	rm -rf $(BUILD)
