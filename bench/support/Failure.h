#pragma once
#include <QString>

// A benchmark whose measured step did not do its work stops with a failure:
// its figures would time the refusal or the error instead of the work.
namespace bench {

// Prints "FAILED: what" and ends the program with exit code 1.
[[noreturn]] void fail(const QString& what);
// fail(what) unless done.
void require(bool done, const QString& what);

}  // namespace bench
