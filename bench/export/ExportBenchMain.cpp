// The export benchmarks. The MP4 export draws its overlay with Qt, which needs an application
// object (offscreen without a display).
#include <benchmark/benchmark.h>

#ifdef DRIVLOOK_BENCH_WITH_QT
#include <QGuiApplication>
#endif

int main(int argc, char** argv) {
#ifdef DRIVLOOK_BENCH_WITH_QT
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
