// What an export does to the name it is given and to the result it is
// given: a device, FIFO or socket is refused, a symbolic link is written
// through to its target, exports racing on one target each put a whole file
// there in one step and leave nothing beside it, a result whose reading
// failed is never exported as if complete, and a value the field refuses
// stops F12 before any dialog.
#include "formatexport.h"

#include "engine/query.h"
#include "results/formatcombo.h"
#include "support/programs.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProcess>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

void writeEarlier(const QString& path) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
}

const char* const threeRows = "select g as n, 'linha ' || g as t from generate_series(1, 3) g";
const QByteArray threeRowsCsv = "n,t\n1,linha 1\n2,linha 2\n3,linha 3\n";

} // namespace

class ExportFiles : public FormatExport {
protected:
    QString aliasesIni() {
        QFile ini(QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n")
                      .arg(pg.host)
                      .arg(pg.port)
                      .arg(pg.database)
                      .toUtf8());
        return ini.fileName();
    }
};

TEST_F(ExportFiles, DevicesFifosAndSocketsAreRefusedAndStayWhatTheyAre) {
    struct Special {
        QString path;
        const char* kind;
        mode_t type;
    };
    QList<Special> specials;
    const QString fifo = out(QStringLiteral("fila.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    specials.append({fifo, "um pipe (FIFO)", S_IFIFO});
    const QString socketPath = out(QStringLiteral("tomada.csv"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    std::copy(native.begin(), native.end(), address.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    specials.append({socketPath, "um socket", S_IFSOCK});
    // A device node of its own (as /dev/full), where this user may make one.
    const QString device = out(QStringLiteral("cheio.csv"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0)
        specials.append({device, "um dispositivo", S_IFCHR});
    for (const Special& s : std::as_const(specials)) {
        SCOPED_TRACE(s.kind);
        const ExporterRun run = exporter(QStringLiteral("PGTESTE"), threeRows, "csv", s.path);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.errors, QStringLiteral("vantelo-export: \"%1\" é %2, não um arquivo comum; "
                                             "só um arquivo comum pode receber a exportação.\n")
                                  .arg(s.path, QLatin1String(s.kind)));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(s.path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, s.type);
    }
    EXPECT_EQ(namesIn(folder.path()).size(), specials.size()) << "nothing beside them";
    ::close(listening);
}

TEST_F(ExportFiles, ASymbolicLinkIsWrittenThroughToItsTarget) {
    const QString target = out(QStringLiteral("alvo.csv"));
    const QString link = out(QStringLiteral("atalho.csv"));
    writeEarlier(target);
    ASSERT_TRUE(QFile::link(QStringLiteral("alvo.csv"), link)); // relative, as ln -s makes it
    const ExporterRun run = exporter(QStringLiteral("PGTESTE"), threeRows, "csv", link);
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymbolicLink());
    EXPECT_EQ(fileBytes(target), threeRowsCsv);

    // F12 likewise, and a link whose target does not exist yet makes it.
    QFile::remove(target);
    exec(QString::fromLatin1(threeRows));
    EXPECT_EQ(exportAs("ttCSV", link), threeRowsCsv);
    EXPECT_TRUE(QFileInfo(link).isSymbolicLink());
    EXPECT_EQ(fileBytes(target), threeRowsCsv);
    EXPECT_EQ(namesIn(folder.path()), (QStringList{"alvo.csv", "atalho.csv"}));
}

// Each exporter puts its whole file in place in one rename: none fails on a
// name that another one moved, and nothing is left beside the target.
TEST_F(ExportFiles, ExportersRacingOnOneTargetAllSucceedAndLeaveOneWholeFile) {
    const QString target = out(QStringLiteral("disputa.csv"));
    writeEarlier(target);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTELO_ALIASES"), aliasesIni());
    env.insert(QStringLiteral("VANTELO_PASSWORD"), pg.password);
    const QString sql =
        QStringLiteral("select g, repeat('x', 200) from generate_series(1, 2000) g");
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(exporterProgram(),
                 {QStringLiteral("--alias"), QStringLiteral("PGTESTE"), QStringLiteral("--user"),
                  pg.user, QStringLiteral("--query"), sql, QStringLiteral("--format"),
                  QStringLiteral("csv"), QStringLiteral("--out"), target});
        runs.push_back(std::move(p));
    }
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(namesIn(folder.path()), QStringList{"disputa.csv"});
    const QByteArray written = fileBytes(target);
    EXPECT_EQ(written.count('\n'), 2001);
    EXPECT_TRUE(written.endsWith("2000," + QByteArray(200, 'x') + "\n"));
}

// Rows read up to a server error are not the result: F12 says so before any
// dialog, in a grid and in a table format, and the earlier file stays.
TEST_F(ExportFiles, AResultWhoseReadingFailedIsNotExported) {
    exec("select g, 1 / (g - 50000) as q from generate_series(1, 100000) g");
    Query& query = *probe().query();
    EXPECT_FALSE(runCommand([&] { query.Last(); })); // Ctrl+End: the error shows
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(QLatin1String("division by zero")))
        << errorsShown()[0].toStdString();
    for (const auto& [format, name] :
         {std::pair{"ttCSV", "parcial.csv"}, {"ttDBase", "parcial.dbf"}}) {
        SCOPED_TRACE(format);
        const QString path = out(QLatin1String(name));
        writeEarlier(path);
        dlg().clear();
        QComboBox& combo = *ui().cmbTableType;
        combo.setCurrentIndex(combo.findData(QLatin1String(format)));
        EXPECT_FALSE(runCommand([this] { main().btExportClick(); }));
        const QStringList errors = errorsShown();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(
            QStringLiteral("O resultado não foi lido até o fim (%1 registros lidos), e nada foi "
                           "exportado. A leitura parou com o erro: ")
                .arg(query.fetchedCount())))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QLatin1String("division by zero")));
        EXPECT_TRUE(dlg().askedOf(QStringLiteral("open")).isEmpty());
        EXPECT_TRUE(dlg().askedOf(QStringLiteral("save")).isEmpty());
        EXPECT_EQ(fileBytes(path), "earlier");
    }
    EXPECT_EQ(namesIn(folder.path()), (QStringList{"parcial.csv", "parcial.dbf"}));
}

// A value the field cannot take, still in the open editor: F12 shows the
// error and ends there, the typed text still in the editor.
TEST_F(ExportFiles, AnUnpostableEditStopsF12BeforeAnyDialog) {
    frmlogin->setDatabaseKind(1);
    liveButton()->setChecked(true);
    exec(QStringLiteral("select id, valor from %1 order by id").arg(table));
    ASSERT_TRUE(probe().query()->CanModify());
    QTableView& grid = *ui().gd_dados;
    const QModelIndex cell = grid.model()->index(1, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    const QPointer<QLineEdit> editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_FALSE(editor.isNull());
    editor->setText(QStringLiteral("abc"));
    const QString path = out(QStringLiteral("vivo.csv"));
    writeEarlier(path);
    QComboBox& combo = *ui().cmbTableType;
    combo.setCurrentIndex(combo.findData(QStringLiteral("ttCSV")));
    EXPECT_FALSE(runCommand([this] { main().btExportClick(); }));
    const QStringList errors = errorsShown();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QLatin1String("'abc'"))) << errors[0].toStdString();
    EXPECT_EQ(dlg().asked().size(), 1) << "no file dialog after the error";
    EXPECT_EQ(fileBytes(path), "earlier");
    ASSERT_FALSE(editor.isNull()) << "the editor stays open";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "abc");
}

// The format list drops down eight lines, as asked of it, whatever the style.
TEST_F(ExportFiles, TheFormatListShowsEightLines) {
    QComboBox& combo = *ui().cmbTableType;
    ASSERT_EQ(combo.count(), 9);
    combo.showPopup();
    QAbstractItemView& list = *combo.view();
    ASSERT_TRUE(list.isVisible());
    const QRect inside = list.viewport()->rect();
    int shown = 0;
    for (int i = 0; i < combo.count(); ++i)
        if (inside.contains(list.visualRect(combo.model()->index(i, 0))))
            ++shown;
    combo.hidePopup();
    EXPECT_EQ(shown, 8);
}
