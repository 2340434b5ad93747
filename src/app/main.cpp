/*
 * Handles --help and --version before the QApplication exists, so they need no display; otherwise
 * it starts the program.
 */
#include "app/commandline.h"
#include "app/startup.h"
#include "platform/processsignals.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const auto code = answerInformationRequest(argc, argv))
        return *code;
    ProcessSignals::ignoreFileSizeLimit();
    QApplication app(argc, argv);
    return runVantelo(app);
}
