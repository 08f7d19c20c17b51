# The engine alone, built straight from the sources with one compiler command, as
# OpenBench builds the engines it tests:
#
#   make EXE=talvor-ob [CXX=clang++]      then   ./talvor-ob bench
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

$(EXE): $(SOURCES) $(wildcard */*.h)
	$(CXX) $(OPTIONS) $(CXXFLAGS) $(SOURCES) -o $(EXE) $(LDFLAGS)

.PHONY: clean
clean:
	rm -f $(EXE) $(EXE).exe
