// The file dialogs the program asks through, on real Qt widgets: the name
// proposed shows in the name box, a pattern there included.

#include "platform/gui/qtdialogs.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs act on the file dialog once it shows (and again each time act asks
// for it by returning true).
void onDialog(const std::function<bool(QFileDialog&, QLineEdit&)>& act) {
    QTimer::singleShot(10, [act] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* edit = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!dlg || !dlg->isVisible() || !edit) {
            onDialog(act); // not up yet
            return;
        }
        // A message over the dialog (a name not found) fails the test
        // instead of waiting for an answer.
        QTimer::singleShot(3000, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "message: " << box->text().toStdString();
                box->reject();
            }
        });
        if (act(*dlg, *edit))
            onDialog(act);
    });
}

} // namespace

// The table exports propose their pattern; Enter on it keeps the dialog
// (a pattern names no file), and a name typed then gets the extension.
TEST(FileDialog, ProposedPatternShowsInTheNameBoxAndNamesNoFile) {
    QTemporaryDir folder;
    for (const auto& [pattern, ext] :
         {std::pair{"*.txt", "txt"}, {"*.dbf", "dbf"}, {"*.db", "db"}}) {
        SCOPED_TRACE(pattern);
        FileDialogOptions o;
        o.title = QStringLiteral("Exportar");
        o.filters = {{QStringLiteral("Arquivos"), QLatin1String(pattern)}};
        o.defaultExt = QLatin1String(ext);
        o.fileName = QLatin1String(pattern);
        o.initialDir = folder.path();
        QStringList shown;
        int step = 0;
        onDialog([&](QFileDialog&, QLineEdit& edit) {
            shown << edit.text();
            if (step++ == 0) {
                QTest::keyClick(&edit, Qt::Key_Return);
                return true;
            }
            edit.setText(QStringLiteral("saida"));
            QTest::keyClick(&edit, Qt::Key_Return);
            return false;
        });
        QtDialogs qt;
        const auto choice = qt.saveFile(o);
        EXPECT_EQ(shown, (QStringList{QLatin1String(pattern), QLatin1String(pattern)}));
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->path, QDir(folder.path()).filePath(QStringLiteral("saida.") + ext));
    }
}

// The SQL open dialog proposes "*.sql" too; it opens only a file that exists.
TEST(FileDialog, OpenDialogWithAProposedPatternOpensAnExistingFile) {
    QTemporaryDir folder;
    QFile existing(QDir(folder.path()).filePath(QStringLiteral("consulta.sql")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    FileDialogOptions o;
    o.filters = {{QStringLiteral("Arquivos SQL"), QStringLiteral("*.sql")}};
    o.defaultExt = QStringLiteral("sql");
    o.fileName = QStringLiteral("*.sql");
    o.initialDir = folder.path();
    QStringList shown;
    int step = 0;
    onDialog([&](QFileDialog&, QLineEdit& edit) {
        shown << edit.text();
        if (step++ == 0) {
            QTest::keyClick(&edit, Qt::Key_Return);
            return true;
        }
        edit.setText(QStringLiteral("consulta.sql"));
        QTest::keyClick(&edit, Qt::Key_Return);
        return false;
    });
    QtDialogs qt;
    const auto choice = qt.openFile(o);
    EXPECT_EQ(shown, (QStringList{"*.sql", "*.sql"}));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->path, existing.fileName());
}

// Qt's list leaves out a file whose name is not UTF-8 (a Latin-1
// "relação.sql"); a line under it names the file, and the name typed as it
// reads is accepted although Qt finds no such file.
TEST(FileDialog, AFileWhoseNameIsNotUtf8IsNamedUnderTheListAndOpensWhenTyped) {
    QTemporaryDir start;
    QTemporaryDir folder;
    const QByteArray latin1 = QFile::encodeName(folder.path()) + "/rela\xe7\xe3o.sql";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    FileDialogOptions o;
    o.filters = {{QStringLiteral("Arquivos SQL"), QStringLiteral("*.sql")}};
    o.defaultExt = QStringLiteral("sql");
    o.initialDir = start.path();
    QStringList notes; // the line under the list, when shown
    int step = 0;
    onDialog([&](QFileDialog& dlg, QLineEdit& edit) {
        auto* label = dlg.findChild<QLabel*>(QStringLiteral("undecodableNames"));
        notes << (label && label->isVisible() ? label->text() : QString());
        // The user goes to the folder by typing it, then types the name.
        edit.setText(step++ == 0 ? folder.path() : QStringLiteral("relação.sql"));
        QTest::keyClick(&edit, Qt::Key_Return);
        return step == 1;
    });
    QtDialogs qt;
    const auto choice = qt.openFile(o);
    ::unlink(latin1.constData());
    EXPECT_EQ(notes, (QStringList{QString(),
                                  "Arquivos desta pasta que a lista não mostra, porque o nome "
                                  "não está em UTF-8 (digite o nome para usá-lo): relação.sql"}));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->path, QDir(folder.path()).filePath(QStringLiteral("relação.sql")));
}

// A save dialog says so on its button, and an option that belongs to the
// file (the CSV's byte-order mark) is a check box under the list: shown as
// the caller had it, returned as the user left it.
TEST(FileDialog, ASaveDialogSaysSaveAndReturnsItsCheckBox) {
    QTemporaryDir folder;
    for (const bool initially : {false, true}) {
        SCOPED_TRACE(initially);
        FileDialogOptions o;
        o.title = QStringLiteral("Exportar como CSV");
        o.filters = {{QStringLiteral("CSV"), QStringLiteral("*.csv")}};
        o.defaultExt = QStringLiteral("csv");
        o.fileName = QStringLiteral("Exporta.csv");
        o.initialDir = folder.path();
        o.checkBox = QStringLiteral("Com marca");
        o.checked = initially;
        QString title, button, checkText;
        bool shownChecked = !initially;
        onDialog([&](QFileDialog& dlg, QLineEdit& edit) {
            title = dlg.windowTitle();
            button = dlg.labelText(QFileDialog::Accept);
            if (auto* check = dlg.findChild<QCheckBox*>(QStringLiteral("fileOption"))) {
                checkText = check->text();
                shownChecked = check->isChecked();
                check->click();
            }
            QTest::keyClick(&edit, Qt::Key_Return);
            return false;
        });
        QtDialogs qt;
        const auto choice = qt.saveFile(o);
        EXPECT_EQ(title, o.title);
        EXPECT_EQ(button, QStringLiteral("&Salvar"));
        EXPECT_EQ(checkText, o.checkBox);
        EXPECT_EQ(shownChecked, initially);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->path, QDir(folder.path()).filePath(QStringLiteral("Exporta.csv")));
        EXPECT_EQ(choice->checked, !initially);
    }
}
