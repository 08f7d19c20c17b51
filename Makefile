# The engine alone, built straight from the sources with one compiler command, as
# OpenBench builds the engines it tests:
#
#   make EXE=talvor-ob [CXX=clang++] [PGO=0]      then   ./talvor-ob bench
#
# It needs only a C++20 compiler and make (no CMake, no library): the endgame tablebase
# probing libraries are left out, and tablebases/sans_tables/ stands in for the code
# that calls them (the options are still answered; games on OpenBench are played
# without tables). The search is the CMake build's: bench prints the same node count. Use CMake for everything else
# (the tools, the tests, the packages: see README.md).

EXE      ?= talvor
CXX      ?= g++
CXXFLAGS ?= -O3 -DNDEBUG

SOUS_SYSTEMES := platform board eval search tablebases book learning uci
SOURCES := $(foreach d,$(SOUS_SYSTEMES),$(wildcard $(d)/*.cpp $(d)/*/*.cpp))
SOURCES := $(filter-out tablebases/kit.cpp tablebases/syzygy.cpp,$(SOURCES))

OPTIONS := -std=c++20 -Wall -Wextra -I. -pthread
ifeq ($(OS),Windows_NT)
    SOURCES := $(filter-out platform/plateforme_posix.cpp,$(SOURCES))
    OPTIONS += -march=x86-64-v2 -static
else
    SOURCES := $(filter-out platform/plateforme_windows.cpp,$(SOURCES))
    # As the CMake build: any x86-64 of the last fifteen years, never -march=native, and
    # the tables addressed directly by position-dependent code.
    ifneq ($(filter x86_64 amd64,$(shell uname -m)),)
        OPTIONS += -march=x86-64-v2 -fno-pie -no-pie
    endif
endif

# Profile-guided with GCC on Linux (PGO=0 for a plain build): built once to record how
# the search runs, bench run, then built again from that record, some 6 % faster. The
# two compiles must name the same output, as the records are named after it.
ifeq ($(OS),Windows_NT)
    PGO ?= 0
else
    PGO ?= $(if $(findstring Free Software Foundation,$(shell $(CXX) --version 2>/dev/null)),1,0)
endif
PROFILS := $(abspath $(EXE))-profils-pgo

$(EXE): $(SOURCES) $(wildcard */*.h)
ifeq ($(PGO),1)
	rm -rf $(PROFILS)
	$(CXX) $(OPTIONS) $(CXXFLAGS) -fprofile-generate=$(PROFILS) $(SOURCES) -o $(EXE) $(LDFLAGS)
	cd /tmp && $(abspath $(EXE)) bench > /dev/null
	$(CXX) $(OPTIONS) $(CXXFLAGS) -fprofile-use=$(PROFILS) -fprofile-partial-training -Wno-missing-profile \
	    $(SOURCES) -o $(EXE) $(LDFLAGS)
	rm -rf $(PROFILS)
else
	$(CXX) $(OPTIONS) $(CXXFLAGS) $(SOURCES) -o $(EXE) $(LDFLAGS)
endif

.PHONY: clean
clean:
	rm -rf $(EXE) $(EXE).exe $(PROFILS)
