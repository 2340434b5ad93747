// Completion candidates from a catalogue of 20,000 tables and 200,000
// columns, for the places a user asks at: a table's place with nothing
// typed (every table offered), a prefix after FROM, an alias's columns, a
// column of the statement without a prefix, a keyword. Each is timed over
// many calls; the reference is the cheapest thing a completion can do, a
// case-insensitive prefix scan over the table names alone. Prints the
// median and the worst per call beside the frame's 16.7 ms, and fails
// (exit status 1) when a median exceeds a quarter of a frame.
//   bench_completion [CALLS]   (200 unless given)
#include "sql/completion.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

SqlCatalogue bigCatalogue() {
    QList<CatalogueTable> tables;
    tables.reserve(20000);
    for (int t = 0; t < 20000; ++t) {
        CatalogueTable table{QStringLiteral("schema_%1").arg(t % 40),
                             QStringLiteral("tabela_%1").arg(t, 5, 10, QLatin1Char('0')),
                             {}};
        for (int c = 0; c < 10; ++c)
            table.columns.append(c == 3 ? QStringLiteral("DataPedido_%1").arg(c)
                                        : QStringLiteral("coluna_%1_%2").arg(t).arg(c));
        tables.append(table);
    }
    QList<CatalogueRoutine> routines;
    for (int r = 0; r < 2000; ++r)
        routines.append(
            {QStringLiteral("schema_%1").arg(r % 40), QStringLiteral("rotina_%1").arg(r)});
    return SqlCatalogue(std::move(tables), std::move(routines), u'"', SqlDialect::PostgreSQL);
}

struct Figures {
    double median = 0, worst = 0;
    qsizetype offered = 0;
};

template <typename Call> Figures time(int calls, Call call) {
    std::vector<double> ms;
    qsizetype offered = 0;
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer clock;
        clock.start();
        offered = call();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), offered};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QElapsedTimer build;
    build.start();
    const SqlCatalogue catalogue = bigCatalogue();
    std::printf("catalogue: 20000 tables, 200000 columns, 2000 routines; built and indexed in "
                "%.1f ms\n\n",
                build.nsecsElapsed() / 1e6);
    const struct {
        const char* what;
        QString text; // | is the cursor
    } places[] = {
        {"after FROM, nothing typed", "select * from |"},
        {"after FROM, prefix tabela_1", "select * from tabela_1|"},
        {"alias's columns", "select t.| from schema_2.tabela_00042 t"},
        {"column without prefix",
         "select * from tabela_00042 t join tabela_00043 u on true where co|"},
        {"keyword", "select * from tabela_00042 t wh|"},
    };
    bool slow = false;
    std::printf("%-30s %10s %10s %9s\n", "place", "median ms", "worst ms", "offered");
    for (const auto& p : places) {
        QString text = p.text;
        const qsizetype cursor = text.indexOf(u'|');
        text.remove(cursor, 1);
        const Figures f = time(calls, [&] {
            return SqlCompletion::complete(text, cursor, catalogue, SqlDialect::PostgreSQL)
                .candidates.size();
        });
        std::printf("%-30s %10.3f %10.3f %9lld\n", p.what, f.median, f.worst,
                    static_cast<long long>(f.offered));
        slow = slow || f.median > 16.7 / 4;
    }
    const Figures ref = time(calls, [&] {
        QStringList names;
        for (const CatalogueTable& t : catalogue.tables())
            if (t.name.startsWith(QLatin1String("tabela_1"), Qt::CaseInsensitive))
                names.append(t.name);
        return names.size();
    });
    std::printf("%-30s %10.3f %10.3f %9lld\n", "reference: prefix scan", ref.median, ref.worst,
                static_cast<long long>(ref.offered));
    std::printf("\na frame: 16.7 ms\n");
    return slow ? 1 : 0;
}
