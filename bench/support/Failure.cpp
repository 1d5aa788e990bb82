/*
 * Failures flush stdout before printing to stderr, so figures already printed appear ahead of the
 * failure line.
 */
#include "Failure.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

void fail(const QString& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
    std::exit(1);
}

void require(bool done, const QString& what)
{
    if (!done)
        fail(what);
}

}  // namespace bench
