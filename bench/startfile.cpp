// The program started with a big SQL file on its command line, as the user
// starts it: the real start-up (splash, main window, login dialog) with the
// file as its argument. Prints the milliseconds from the process start until
// the main window is exposed, until it first paints, and until the file's
// whole text is in the editor, and the longest the event loop went without
// turning (a 2 ms timer) between the expose and the end of the load.
//   bench_startfile count FILE        the text's length in the editor
//   bench_startfile open FILE CHARS   CHARS: what count printed
// BENCH_START (the shell's $EPOCHREALTIME at the launch) times from the
// process start; without it the clock starts in main().
#include "app/startup.h"
#include "app/tfmain.h"
#include "app/windowrefs.h"
#include "editor/sqlfileformat.h"
#include "widgets/sqleditor.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The editor holds one character for each of the text's, but one for each
// CR LF pair (a line end), plus the document's closing paragraph mark.
qint64 editorLength(const QString& path) {
    const QString text = SqlFileFormat::read(path);
    return text.size() - text.count(QLatin1String("\r\n")) + 1;
}

class StartClock : public QObject {
public:
    explicit StartClock(qint64 expected) : m_expected(expected) {
        bool given = false;
        const double start = qEnvironmentVariable("BENCH_START").toDouble(&given);
        m_startMs = given ? start * 1000.0 : now();
        connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
        m_tick.start(2);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!FMain)
            return false;
        if (m_exposed < 0 && event->type() == QEvent::Expose && watched == FMain->windowHandle() &&
            FMain->windowHandle()->isExposed()) {
            m_exposed = elapsed();
            m_lastTick = m_exposed;
        }
        if (m_exposed >= 0 && m_painted < 0 && event->type() == QEvent::Paint &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == FMain)
            m_painted = elapsed();
        return false;
    }

private:
    static double now() { return double(QDateTime::currentMSecsSinceEpoch()); }
    double elapsed() const { return now() - m_startMs; }

    void tick() {
        if (m_exposed < 0)
            return;
        const double t = elapsed();
        m_stall = std::max(m_stall, t - m_lastTick);
        m_lastTick = t;
        SqlEditor* editor = FMain->currentEditor();
        if (!editor || editor->document()->characterCount() != m_expected)
            return;
        std::printf("exposed %.0f ms, painted %.0f ms, text %.0f ms, longest stall %.0f ms\n",
                    m_exposed, m_painted, t, m_stall);
        std::fflush(stdout);
        std::_Exit(0); // the figures are out; tearing 20 MB down is not measured
    }

    qint64 m_expected;
    double m_startMs = 0;
    double m_exposed = -1, m_painted = -1, m_lastTick = 0, m_stall = 0;
    QTimer m_tick;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "count") {
        std::printf("%lld\n", static_cast<long long>(editorLength(QFile::decodeName(argv[2]))));
        return 0;
    }
    if (argc != 4 || QByteArray(argv[1]) != "open") {
        std::fprintf(stderr, "usage: bench_startfile count FILE | open FILE CHARS\n");
        return 2;
    }
    // The program's own command line: the file alone.
    int appArgc = 2;
    char* appArgv[] = {argv[0], argv[2], nullptr};
    QApplication app(appArgc, appArgv);
    StartClock clock(std::atoll(argv[3]));
    app.installEventFilter(&clock);
    return runVantelo(app);
}
