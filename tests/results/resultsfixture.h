#pragma once

// A shown main window on the test PostgreSQL, with a table of three rows of
// this test's own and a reader of what the server logged since the start.
#include "app/tfmain.h"
#include "app/windowrefs.h"
#include "connection/tfrmlogin.h"
#include "engine/database.h"
#include "engine/query.h"
#include "platform/gui/commandrunner.h"
#include "results/executecommand.h"
#include "results/resultmodel.h"
#include "support/pgmainwindowfixture.h"
#include "support/qtprinters.h"
#include "support/typeprinters.h"
#include "widgets/dbnavigator.h"
#include "widgets/sqleditor.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcessEnvironment>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

class ResultsDb : public PgMainWindowFixture {
protected:
    void SetUp() override {
        PgMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        table = QStringLiteral("t_") + uniqueSuffix();
        admin->exec(QStringLiteral("CREATE TABLE %1 (id int primary key, nome varchar(20), "
                                   "valor numeric(10,2))")
                        .arg(table));
        admin->exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'abc', 1.50), (2, 'Beta', 20), "
                                   "(3, 'gama', NULL)")
                        .arg(table));
        admin->exec(QStringLiteral("GRANT ALL ON %1 TO \"%2\"").arg(table, pg.user));
        startWith({});
        markLog();
    }
    void TearDown() override {
        if (admin) {
            closeMainConnection();
            admin->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        }
        PgMainWindowFixture::TearDown();
    }

    // Sets the main connection's parameters as a confirmed login leaves them.
    void setParams() {
        ui().DBGeral->setLogin(
            LoginParams::forAlias(QStringLiteral("PGTESTE"), pg.user, pg.password));
    }
    void connectDirect() {
        setParams();
        ui().DBGeral->setConnected(true);
    }
    // Puts the text in the current editor and runs the execute command as Ctrl+E does.
    bool execute(const QString& sql) {
        main().currentEditor()->setText(sql);
        return runCommand([this] { main().btExecClick(); });
    }
    QString onServer(const QString& sql) { return admin->exec(sql); }
    // The aliases of the test server: PGTESTE (libpq), PGODBC (psqlODBC) and
    // LOCAL, an SQLite file at sqlitePath.
    void useEveryDriver(const QString& sqlitePath = QString()) {
        if (!sqlitePath.isEmpty()) { // an empty file is an empty SQLite database
            QFile file(sqlitePath);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        useAliases(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n"
                                  "[PGODBC]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\n"
                                  "ODBC OPTIONS=Server=%1;Port=%2;Database=%3\n")
                       .arg(pg.host)
                       .arg(pg.port)
                       .arg(pg.database) +
                   (sqlitePath.isEmpty()
                        ? QString()
                        : QStringLiteral("[LOCAL]\nDRIVER=SQLITE\nPATH=%1\n").arg(sqlitePath)));
    }

    static QString logPath() {
        return QProcessEnvironment::systemEnvironment().value(QStringLiteral("VANTELO_PG_LOG"));
    }
    // Later reads of the log start here.
    void markLog() { logStart = QFile(logPath()).size(); }
    // The statements the server received since the mark (one line each).
    QString logged() {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        log.seek(logStart);
        return QString::fromUtf8(log.readAll());
    }
    // How often the server received exactly this text as a statement.
    int timesReceived(const QString& sql) {
        int n = 0;
        for (const QString& line : logged().split(QLatin1Char('\n')))
            if (line.endsWith(QStringLiteral(": ") + sql) &&
                (line.contains(QStringLiteral("LOG:  statement: ")) ||
                 line.contains(QStringLiteral("LOG:  execute "))))
                ++n;
        return n;
    }

    // How often the server refused this text outright (parse errors are not logged as statements).
    int timesRefused(const QString& sql) {
        int n = 0;
        for (const QString& line : logged().split(QLatin1Char('\n')))
            if (line.endsWith(QStringLiteral(" STATEMENT:  ") + sql))
                ++n;
        return n;
    }

    QToolButton* padlock() { return main().button(ToolButton::btTransaction); }
    QToolButton* liveButton() { return main().button(ToolButton::btReqLive); }
    // The rows as the grid shows them.
    QAbstractItemModel& model() { return *ui().gd_dados->model(); }
    QStringList structureColumn(int column) {
        QStringList out;
        for (int r = 0; r < ui().grdStru->rowCount(); ++r) {
            const QTableWidgetItem* item = ui().grdStru->item(r, column);
            out << (item ? item->text() : QString());
        }
        return out;
    }
    QStringList errorsShown() {
        QStringList out;
        for (const auto& a : dlg().askedOf(QStringLiteral("error")))
            out << a.text;
        return out;
    }
    bool exportEnabled() { return ui().cmbTableType->isEnabled() && ui().btExport->isEnabled(); }
    bool exportDisabled() { return !ui().cmbTableType->isEnabled() && !ui().btExport->isEnabled(); }

    QString table;
    qint64 logStart = 0;
};
