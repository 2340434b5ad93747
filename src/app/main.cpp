#include "app/startup.h"
#include "platform/processsignals.h"

#include <QApplication>

int main(int argc, char** argv) {
    ProcessSignals::ignoreFileSizeLimit();
    QApplication app(argc, argv);
    return runVantelo(app);
}
