#pragma once

// Consistency checks of the export that stay in release builds: a broken
// encoder or a call out of order would otherwise write a damaged movie
// without a word. The message is the expression that must hold.

#include <cstdio>
#include <cstdlib>

#define EXPORT_CHECK(expr)                                                                     \
    do {                                                                                       \
        if (!(expr)) {                                                                         \
            std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, #expr); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)
