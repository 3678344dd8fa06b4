#pragma once

#include "common/clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include <functional>

namespace tavomi::bench {

// The main() of a benchmark program whose commands see the clock pinned to one moment, as the
// generated companies' bills are dated from it. prepare runs once the options are read (to make
// what every benchmark of the program reads).
inline int runWithPinnedClock(int argc, char **argv, const std::function<void()> &prepare = {})
{
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0)));
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tavomi::bench
