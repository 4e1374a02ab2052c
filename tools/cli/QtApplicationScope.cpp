/*
 * Creates a Qt core application with a fixed one-word command line, but only when the process has
 * none yet, and removes it with the scope.
 */
#include "cli/QtApplicationScope.h"

#include <QCoreApplication>

namespace dl::cli {

struct QtApplicationScope::Application {
    int argc = 1;
    char name[13] = "drivlook-cli";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

QtApplicationScope::QtApplicationScope() {
    if (!QCoreApplication::instance()) application_ = std::make_unique<Application>();
}

QtApplicationScope::~QtApplicationScope() = default;

}  // namespace dl::cli
