// Keystrokes into a 5 MB SQL file in the editor with its colours on, beside
// the same keystrokes into the same editor without colours (the reference).
// Each keystroke is timed from the key press to the end of the repaint it
// causes; prints the median, the 99th percentile and the worst, and fails
// (exit status 1) when the 99th percentile with colours exceeds 16 ms.
//   bench_keystrokes [KEYS]   (400 keys unless given)
#include "editor/sqlhighlighter.h"
#include "widgets/sqleditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// About 5 MB of the SQL people keep in files: comments, strings, numbers,
// quoted names, dollar quotes.
QString fiveMegabytes() {
    QString text;
    for (int i = 0; text.size() < 5 * 1024 * 1024; ++i)
        text += QStringLiteral(
                    "-- relatório %1 de vendas\n"
                    "SELECT c.cod_cli, c.\"Nome\", sum(v.valor) AS total, 'loja ''%1''' AS origem\n"
                    "  FROM zm_cli c JOIN zm_ven v ON v.cod_cli = c.cod_cli /* só ativos */\n"
                    " WHERE v.data >= DATE '2024-01-01' AND v.valor > %1.50 AND c.obs <> $$x;y$$\n"
                    " GROUP BY c.cod_cli, c.\"Nome\" ORDER BY total DESC;\n\n")
                    .arg(i);
    return text;
}

struct Figures {
    double median, p99, worst;
};

// Types keys at a place in the middle of the text, then at the top (where an
// opening quote changes every line after it).
Figures type(SqlEditor& editor, int keys) {
    const QList<int> pattern = {
        Qt::Key_A,      Qt::Key_B,     Qt::Key_Space,    Qt::Key_Apostrophe, Qt::Key_C,
        Qt::Key_Return, Qt::Key_Slash, Qt::Key_Asterisk, Qt::Key_Backspace,  Qt::Key_Backspace};
    std::vector<double> ms;
    QElapsedTimer clock;
    for (int k = 0; k < keys; ++k) {
        if (k == 0 || k == keys / 2) {
            QTextCursor cursor(editor.document());
            cursor.setPosition(k == 0 ? editor.document()->characterCount() / 2 : 0);
            editor.setTextCursor(cursor);
            editor.ensureCursorVisible();
            editor.viewport()->repaint();
        }
        const int key = pattern[k % pattern.size()];
        const QString text = key == Qt::Key_Return      ? QStringLiteral("\r")
                             : key == Qt::Key_Backspace ? QStringLiteral("\b")
                                                        : QString(QChar(key)).toLower();
        clock.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &release);
        editor.viewport()->repaint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
    return {at(0.5), at(0.99), ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(10, atoi(argv[1])) : 400;
    const QString text = fiveMegabytes();
    Figures coloured{}, plain{};
    for (bool colours : {true, false}) {
        SqlEditor editor;
        if (colours)
            new SqlHighlighter(editor, [] { return SqlLexer::Dialect::PostgreSQL; });
        editor.resize(1000, 600);
        QElapsedTimer load;
        load.start();
        editor.setText(text);
        editor.show();
        QApplication::processEvents();
        editor.viewport()->repaint();
        std::printf("%-12s load and first paint: %.0f ms\n", colours ? "colours" : "no colours",
                    double(load.elapsed()));
        (colours ? coloured : plain) = type(editor, keys);
    }
    std::printf("%d keystrokes into %.1f MB of SQL, ms per keystroke (key to repaint):\n", keys,
                double(text.size()) / (1024 * 1024));
    std::printf("%-12s %8s %8s %8s\n", "", "median", "p99", "worst");
    std::printf("%-12s %8.2f %8.2f %8.2f\n", "colours", coloured.median, coloured.p99,
                coloured.worst);
    std::printf("%-12s %8.2f %8.2f %8.2f\n", "no colours", plain.median, plain.p99, plain.worst);
    const bool ok = coloured.p99 <= 16.0;
    std::printf("p99 with colours %s 16 ms\n", ok ? "within" : "ABOVE");
    return ok ? 0 : 1;
}
