#include "platform/interface.h"

#include <cstdarg>

void ecrit_interface(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}
