// The export command on PostgreSQL results: the format combo, the dialogs
// and their folders, the overwrite question, the count message, what a
// cancel, Esc or a failure half way leaves, and the record the grid shows.
#include "resultsfixture.h"

#include "engine/engineerror.h"
#include "results/exportcommand.h"
#include "results/exportprogress.h"
#include "results/formatcombo.h"
#include "support/filereaders.h"
#include "support/statewait.h"
#include "support/unprivileged.h"
#include "widgets/statuspanelbar.h"

#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QTest>
#include <QUrl>

namespace {

// Registers itself as the handler for file URLs, so QDesktopServices opening a file calls open
// instead of starting another program. The destructor removes the registration, so later tests are
// not affected.
class FileOpener : public QObject {
    Q_OBJECT
public:
    FileOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Local paths of the files the command asked to open, in order.
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// A missing or unreadable file gives a fixed marker instead of empty bytes, so a comparison with
// expected contents fails visibly.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

} // namespace

class ExportCommandDb : public ResultsDb {
protected:
    // Each export test starts already connected to the server; the connection is skipped when the
    // base setup skipped the test or failed fatally.
    void SetUp() override {
        ResultsDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectDirect();
    }
    void TearDown() override {
        // One test sets the progress slice to 0 ms; restoring 50 here keeps that from leaking into
        // the next test.
        ExportProgress::setSliceMs(50);
        ResultsDb::TearDown();
    }
    QString out(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // Selects the combo item whose data is the given value; a value not in the list makes findData
    // return -1, which clears the combo.
    void choose(const char* value) {
        QComboBox& combo = *ui().cmbTableType;
        combo.setCurrentIndex(combo.findData(QLatin1String(value)));
    }
    // F12: returns whether the command ran to its end (false after an abort
    // or an error).
    bool f12() {
        return runCommand([this] { main().ExportarExecute(); });
    }
    // Asserting the move gives meaning to the later check that an export returns to record 0.
    void onRow(int row) {
        probe().query()->setCurrentRow(row);
        ASSERT_EQ(probe().query()->currentRow(), row);
    }
    // Only messageDlg questions with the Information caption count, such as the copied-records
    // message; the replace confirmation is left out.
    QStringList infoMessages() {
        QStringList texts;
        for (const auto& a : dlg().askedOf(QStringLiteral("messageDlg")))
            if (a.caption == msgTypeCaption(MsgType::Information))
                texts << a.text;
        return texts;
    }
    // Hidden files are listed too, so any leftover from a failed or stopped export would show; the
    // names come sorted.
    QStringList filesInFolder() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // readDbf returns an empty object and fills the error on failure; the count is the size of its
    // rows array.
    int dbfRows(const QString& path) {
        QString error;
        const QJsonObject t = readDbf(path, &error);
        EXPECT_FALSE(t.isEmpty()) << error.toStdString();
        return int(t["rows"].toArray().size());
    }

    // A fresh output folder for each test, removed along with the fixture.
    QTemporaryDir folder;
    FileOpener opener;
};

// The combo lists the formats sorted by shown text, each with a tt-prefixed value, DBase chosen
// first and eight visible at once. Delete and Backspace each clear the choice to index -1, whose
// value is an empty string.
TEST_F(ExportCommandDb, FormatComboListsTheFormatsSortedWithDBaseFirstChosen) {
    QComboBox& combo = *ui().cmbTableType;
    QStringList shown, values;
    for (int i = 0; i < combo.count(); ++i) {
        shown << combo.itemText(i);
        values << combo.itemData(i).toString();
    }
    EXPECT_EQ(shown, (QStringList{"ASCII", "CSV", "DBase", "Excel", "FoxPro", "HTML", "Paradox",
                                  "Script", "XLSX"}));
    EXPECT_EQ(values, (QStringList{"ttASCII", "ttCSV", "ttDBase", "ttExcel", "ttFoxPro", "ttHTML",
                                   "ttParadox", "ttScript", "ttXLSX"}));
    EXPECT_EQ(combo.currentText(), "DBase");
    EXPECT_EQ(combo.maxVisibleItems(), 8);
    ASSERT_TRUE(execute(QStringLiteral("select id from %1").arg(table)));
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        // Index 3 is Excel, so each key has a choice to clear.
        combo.setCurrentIndex(3);
        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key(key));
        EXPECT_EQ(combo.currentIndex(), -1);
        EXPECT_EQ(FormatCombo::value(combo), QString());
    }
}

// F12 with no result, after a statement (the query is closed) or with an
// empty result does nothing, although the button is disabled then.
TEST_F(ExportCommandDb, NothingToExportAsksNothing) {
    // Before any result, F12 runs to its end and asks nothing.
    EXPECT_TRUE(f12());
    ASSERT_TRUE(execute(QStringLiteral("update %1 set nome = nome where id = 0").arg(table)));
    EXPECT_TRUE(f12());
    ASSERT_TRUE(execute(QStringLiteral("select * from %1 where id = 0").arg(table)));
    // An empty result disables the button, yet F12 still goes through the command and ends
    // quietly.
    EXPECT_FALSE(ui().btExport->isEnabled());
    EXPECT_TRUE(f12());
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(ExportCommandDb, TableExportAsksBeforeReplacingAndTheFoldersFollowIt) {
    ASSERT_TRUE(execute(QStringLiteral("select id, nome, valor from %1 order by id").arg(table)));
    const QString path = out("clientes.dbf");
    onRow(2);
    // The file dialog returns the path, and the copied-records message is answered with OK.
    dlg().choose(path).answer(mrOk);
    EXPECT_TRUE(f12());
    EXPECT_EQ(probe().query()->currentRow(), 0) << "the first record after any export";
    auto saves = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].caption, QString("Exportar Seleção de Registros como tabela DBase"));
    const QList<QPair<QString, QString>> filters = {{"Arquivos DBase", "*.dbf"}};
    EXPECT_EQ(saves[0].file.filters, filters);
    EXPECT_EQ(saves[0].file.defaultExt, "dbf");
    EXPECT_EQ(saves[0].file.fileName, "*.dbf");
    // The first table dialog starts in the program's folder.
    EXPECT_EQ(saves[0].file.initialDir, exeDir());
    EXPECT_EQ(infoMessages(), QStringList{"Cópia concluída. Registros copiados: 3"});
    // The dBase file holds the three exported rows.
    EXPECT_EQ(dbfRows(path), 3);
    // The SQL dialogs start where the table went.
    EXPECT_EQ(probe().lastFolder().initialDir(), QDir::toNativeSeparators(folder.path()));

    // Again: one question; No leaves the file as it was.
    const QByteArray before = contents(path);
    dlg().clear();
    onRow(1);
    // The dialog picks the same file, so the replace question comes, and No is the answer.
    dlg().choose(path).answer(mrNo);
    EXPECT_TRUE(f12());
    EXPECT_EQ(probe().query()->currentRow(), 0);
    saves = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].file.initialDir, QDir::toNativeSeparators(folder.path()));
    const auto asked = dlg().askedOf(QStringLiteral("messageDlg"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text,
              "Deseja substituir o arquivo " + QDir::toNativeSeparators(path) + " ?");
    EXPECT_EQ(asked[0].caption, msgTypeCaption(MsgType::Confirmation));
    EXPECT_EQ(asked[0].buttons, mbYes | mbNo);
    EXPECT_EQ(contents(path), before);

    // The combo cleared: straight to the dialog with the last table settings; Yes replaces.
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 where id < 3").arg(table)));
    ui().cmbTableType->setCurrentIndex(-1);
    dlg().clear();
    // Yes replaces the file and OK closes the count message. The select keeps ids 1 and 2, so two
    // records are copied.
    dlg().choose(path).answer(mrYes).answer(mrOk);
    EXPECT_TRUE(f12());
    saves = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].caption, QString("Exportar Seleção de Registros como tabela DBase"));
    EXPECT_EQ(infoMessages(), QStringList{"Cópia concluída. Registros copiados: 2"});
    EXPECT_EQ(dbfRows(path), 2);
    // The destination table is split into the folder, with a trailing separator, and the bare file
    // name.
    EXPECT_EQ(probe().exportCommand().tblDest().DatabaseName(),
              QDir::toNativeSeparators(folder.path()) + QDir::separator());
    EXPECT_EQ(probe().exportCommand().tblDest().TableName(), "clientes.dbf");
    EXPECT_EQ(filesInFolder(), QStringList{"clientes.dbf"});
}

// With no format chosen and no earlier table export, the save dialog has neither caption nor
// filters. The .txt name decides the format, which writes a .sch file beside the text file.
TEST_F(ExportCommandDb, ClearedComboBeforeAnyTableExportLetsTheExtensionChoose) {
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    ui().cmbTableType->setCurrentIndex(-1);
    dlg().choose(out("lista.txt")).answer(mrOk);
    EXPECT_TRUE(f12());
    const auto saves = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].caption, "");
    EXPECT_TRUE(saves[0].file.filters.isEmpty());
    EXPECT_EQ(filesInFolder(), (QStringList{"lista.sch", "lista.txt"}));
    EXPECT_EQ(infoMessages(), QStringList{"Cópia concluída. Registros copiados: 3"});
}

TEST_F(ExportCommandDb, CancelledDialogsEndQuietlyOnTheFirstRecord) {
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    // Each format is cancelled at the file dialog from record 2; whatever the return value, the
    // query goes back to record 0, and nothing is written, shown or opened.
    for (const char* format : {"ttScript", "ttHTML", "ttExcel", "ttParadox"}) {
        choose(format);
        onRow(2);
        dlg().cancelFile();
        const bool table = QByteArray(format) == "ttParadox";
        // A grid format ends with the silent abort; a table format just ends.
        EXPECT_EQ(f12(), table) << format;
        EXPECT_EQ(probe().query()->currentRow(), 0) << format;
    }
    EXPECT_TRUE(filesInFolder().isEmpty());
    EXPECT_TRUE(dlg().messages().isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
}

// Grid exports make f12 return false even when they finish. The HTML and Excel files then go to
// the opener, while the Script file does not.
TEST_F(ExportCommandDb, GridFormatsOpenHtmlAndExcelButNotScript) {
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    // Typed without an extension, HTML and Excel names are kept as typed.
    for (const auto& [format, name] : {std::pair{"ttHTML", "pagina"}, std::pair{"ttExcel", "conta"},
                                       std::pair{"ttScript", "script.sql"}}) {
        choose(format);
        dlg().choose(out(QLatin1String(name)));
        EXPECT_FALSE(f12());
    }
    EXPECT_EQ(opener.opened, (QStringList{out("pagina"), out("conta")}));
    EXPECT_EQ(filesInFolder(), (QStringList{"conta", "pagina", "script.sql"}));
    // Grid dialogs are open dialogs with a default name per format; HTML has no default extension,
    // so names typed without one stay as typed.
    const auto opens = dlg().askedOf(QStringLiteral("open"));
    ASSERT_EQ(opens.size(), 3);
    EXPECT_EQ(opens[0].file.fileName, "ExportaHTML.html");
    EXPECT_EQ(opens[0].file.defaultExt, "");
    EXPECT_EQ(opens[1].file.fileName, "ExportaExcel.xls");
    const QList<QPair<QString, QString>> excel = {{"(*.xls)", "*.xls"}, {"(*.slk)", "*.slk"}};
    EXPECT_EQ(opens[1].file.filters, excel);
    EXPECT_TRUE(contents(out("conta")).startsWith("ID;PW2W 3000;N;E\r\n"));
    // Grid formats neither start in nor move the table folder.
    EXPECT_EQ(probe().lastFolder().folder(), QString());
}

// Esc during a long export stops it: the earlier file stays, no message.
TEST_F(ExportCommandDb, EscStopsALongExportAndKeepsTheEarlierFile) {
    // The progress runs in slices of 0 ms here; TearDown sets it back to 50.
    ExportProgress::setSliceMs(0);
    ASSERT_TRUE(execute(QStringLiteral("select g as id, ('nome ' || g)::varchar(20) as nome "
                                       "from generate_series(1, 3000) g")));
    for (const char* format : {"ttScript", "ttDBase"}) {
        SCOPED_TRACE(format);
        // A file with the target name already exists with known contents, to check that a stopped
        // export leaves it alone.
        const QString path = out(QByteArray(format) == "ttScript" ? "longo.sql" : "longo.dbf");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        choose(format);
        dlg().clear();
        dlg().choose(path);
        // Only the dBase export asks about the existing file; the Script export asks nothing.
        if (QByteArray(format) == "ttDBase")
            dlg().answer(mrYes);
        QString shown;
        int records = -1;
        // Once the progress shows, the user presses keys.
        ActWhen user(
            [&] {
                // The status bar label named exportProgress appears once the export writes
                // records; its text is kept to check that it reports written records.
                auto* label = ui().StatusBar1->findChild<QLabel*>(QStringLiteral("exportProgress"));
                shown = label ? label->text() : QString();
                return !shown.isEmpty();
            },
            [&] {
                // Keys other than Esc do nothing meanwhile.
                QTest::keyClick(ui().gd_dados, Qt::Key_F12);
                // RecNo above zero proves the export was under way when Esc came.
                records = probe().query()->RecNo();
                QTest::keyClick(ui().gd_dados, Qt::Key_Escape);
            },
            0);
        // After Esc the command aborts, so f12 is false: the old file keeps its contents, no
        // message is shown, no queued answer remains, the progress label is gone and the query is
        // back on record 0.
        EXPECT_FALSE(f12());
        ASSERT_TRUE(user.done());
        EXPECT_TRUE(shown.contains(QLatin1String("registros gravados"))) << shown.toStdString();
        EXPECT_GT(records, 0);
        EXPECT_EQ(contents(path), "earlier");
        EXPECT_TRUE(infoMessages().isEmpty());
        EXPECT_TRUE(dlg().messages().isEmpty());
        EXPECT_EQ(dlg().pending(), 0);
        EXPECT_EQ(ui().StatusBar1->findChild<QLabel*>(QStringLiteral("exportProgress")), nullptr);
        EXPECT_EQ(probe().query()->currentRow(), 0);
    }
    // Both earlier files are still there, and nothing else was left in the folder.
    EXPECT_EQ(filesInFolder(), (QStringList{"longo.dbf", "longo.sql"}));
}

TEST_F(ExportCommandDb, FailuresShowTheErrorAndKeepTheEarlierFile) {
    VANTELO_RUN_UNPRIVILEGED();
    // A value the table cannot hold in the second record.
    ASSERT_TRUE(execute("select * from (values (1, date '2024-01-01'), (2, date 'infinity')) "
                        "as v(id, quando)"));
    const QString path = out("datas.dbf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    // Yes answers the replace question; the infinity date in the second record then fails the
    // export.
    dlg().choose(path).answer(mrYes);
    EXPECT_FALSE(f12());
    // The error names the field and the value, no count message appears, and the earlier file and
    // the folder stay unchanged.
    EXPECT_EQ(errorsShown(),
              QStringList{"Field quando: the date infinity cannot be stored in a table."});
    EXPECT_TRUE(infoMessages().isEmpty());
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(filesInFolder(), QStringList{"datas.dbf"});

    // A grid-format file that cannot be created: the error, nothing opened.
    choose("ttHTML");
    dlg().clear();
    // A path inside a folder that does not exist.
    const QString missing = out("nao/existe.html");
    dlg().choose(missing);
    EXPECT_FALSE(f12());
    EXPECT_EQ(errorsShown(),
              QStringList{"Cannot create file \"" + QDir::toNativeSeparators(missing) +
                          "\". The folder does not exist."});
    EXPECT_TRUE(opener.opened.isEmpty());

    // A file the user may not write, in a folder the user may write: a
    // table and a grid format refuse it and leave it as it was.
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    for (const char* format : {"ttDBase", "ttHTML"}) {
        SCOPED_TRACE(format);
        const bool table = QLatin1String(format) == "ttDBase";
        const QString readOnly = out(QStringLiteral("leitura.") + (table ? "dbf" : "html"));
        {
            QFile old(readOnly);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        // Owner and user may only read the file, while the folder stays writable.
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser));
        const QStringList before = filesInFolder();
        choose(format);
        dlg().clear();
        dlg().choose(readOnly);
        if (table)
            dlg().answer(mrYes); // the question whether to replace it
        EXPECT_FALSE(f12());
        // No queued answer is left over, so the dBase export used its Yes.
        EXPECT_EQ(dlg().pending(), 0);
        EXPECT_EQ(errorsShown(),
                  QStringList{"Cannot create file \"" + QDir::toNativeSeparators(readOnly) +
                              "\". Access denied."});
        EXPECT_EQ(contents(readOnly), "earlier");
        EXPECT_EQ(filesInFolder(), before);
        EXPECT_TRUE(opener.opened.isEmpty());
    }
}

// A changed record of a live result is posted before anything is exported.
TEST_F(ExportCommandDb, PendingEditIsPostedFirst) {
    // A live open with kind 1 makes the result editable; the changed name of the second record is
    // still pending when F12 comes.
    frmlogin->setDatabaseKind(1);
    liveButton()->setChecked(true);
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    ASSERT_TRUE(probe().query()->CanModify());
    onRow(1);
    probe().query()->Edit();
    probe().query()->FieldByName(QStringLiteral("nome"))->setAsString(QStringLiteral("novo"));
    choose("ttScript");
    dlg().choose(out("vivo.sql"));
    // The Script export posts the edit first: the query is back in browse state, the file shows
    // the new value in the second record, and the server log contains the UPDATE.
    EXPECT_FALSE(f12());
    EXPECT_EQ(probe().query()->State(), dsBrowse);
    EXPECT_EQ(contents(out("vivo.sql")), "\"id\",\"nome\"\r\n\"1\",\"abc\"\r\n\"2\",\"novo\"\r\n"
                                         "\"3\",\"gama\"\r\n");
    EXPECT_TRUE(logged().contains(QLatin1String("UPDATE"))) << logged().toStdString();
}

#include "exportcommand_db.moc"
