/*
 * Tests how a failed command reaches the user. A table of messages checks errorDisplayText's
 * full-stop rule. runCommand is run with handlers that return, throw Abort, throw AppError or
 * throw std::runtime_error, and ScriptedDialogs records what would have been shown.
 * QtDialogs::showError is then driven on a real QMessageBox, whose label is inspected from a
 * callback once the box is visible.
 */
#include "platform/appinfo.h"
#include "platform/errors.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/qtdialogs.h"
#include "support/qtprinters.h"
#include "support/scripteddialogs.h"
#include "support/statewait.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <stdexcept>

// A period is added only when the last character sorts after '.'. '!', a blank and '-' sort before
// it and are kept as they are, while '?' and the digit '3' sort after it and get one. An empty
// message has no last character and stays empty.
TEST(ErrorDisplay, AppendsAFullStopUnlessTheLastCharacterSortsAtOrBeforeIt) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Tabela inexistente", "Tabela inexistente."},
                 {"Feito.", "Feito."},
                 {"Erro!", "Erro!"},   // '!' sorts before '.'
                 {"Erro: ", "Erro: "}, // blank sorts before '.'
                 {"valor -", "valor -"},
                 {"Erro?", "Erro?."},
                 {"linha 3", "linha 3."},
                 {"", ""}};
    // Each input is streamed with its failure so that the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(errorDisplayText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(RunCommand, SilentAbortShowsNothingAndErrorsReachTheDisplay) {
    ScriptedDialogs dlg;
    // runCommand returns true only when the handler returns normally. An Abort gives false without
    // showing anything, so asked() is still empty after it.
    EXPECT_TRUE(runCommand([] {}));
    EXPECT_FALSE(runCommand([] { throw Abort(); }));
    EXPECT_TRUE(dlg.asked().isEmpty());

    // AppError and std::runtime_error both give false and one "error" dialog each, with the full
    // stop added by errorDisplayText.
    EXPECT_FALSE(runCommand(
        [] { throw AppError(QStringLiteral("Não foi possível criar o arquivo de backup")); }));
    EXPECT_FALSE(runCommand([] { throw std::runtime_error("disk full"); }));
    // Exactly two dialogs are recorded, because the earlier Abort added none.
    ASSERT_EQ(dlg.asked().size(), 2);
    EXPECT_EQ(dlg.asked()[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dlg.asked()[0].text, QStringLiteral("Não foi possível criar o arquivo de backup."));
    EXPECT_EQ(dlg.asked()[1].text, QStringLiteral("disk full."));
}

TEST(RunCommand, AnAbortInACalledHandlerEndsTheCallerToo) {
    ScriptedDialogs dlg;
    bool callerFinished = false;
    auto inner = [] { throw Abort(); };
    // The Abort from inner unwinds through this lambda up to runCommand, so the assignment after
    // inner() is skipped; because it is an Abort, no dialog is shown either.
    runCommand([&] {
        inner();
        callerFinished = true;
    });
    EXPECT_FALSE(callerFinished);
    EXPECT_TRUE(dlg.asked().isEmpty());
}

// The caret on the last line stands under "frmo" only if every character has the same width, so
// the label must use a fixed-pitch font and must not wrap.
TEST(ErrorDisplay, AServersCaretLineKeepsItsColumnInFixedPitch) {
    QtDialogs dialogs;
    QString fontFamily;
    bool fixed = false, wraps = true;
    // Asks for the active modal widget each time, since the box exists only while showError is
    // running.
    const auto box = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    ActWhen user([&] { return box() && box()->isVisible(); },
                 [&] {
                     auto* label = box()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                     ASSERT_NE(label, nullptr);
                     // A font Qt takes for fixed pitch, and the caret under
                     // the column its line's text puts it at, as laid out.
                     const QFontMetricsF m(label->font());
                     fixed = QFontInfo(label->font()).fixedPitch() &&
                             qFuzzyCompare(m.horizontalAdvance(QStringLiteral("LINE 3:   ")),
                                           m.horizontalAdvance(QStringLiteral("          "))) &&
                             qFuzzyCompare(m.horizontalAdvance(QLatin1Char('i')),
                                           m.horizontalAdvance(QLatin1Char('W')));
                     fontFamily = QFontInfo(label->font()).family();
                     // Wrapping would move part of a long line onto the next one and shift the
                     // caret away from its column.
                     wraps = label->wordWrap();
                     // The checks run inside the callback because showError returns only after the
                     // box is closed here.
                     box()->accept();
                 });
    dialogs.showError(QStringLiteral("ERROR:  syntax error at or near \"frmo\"\n"
                                     "LINE 3:   frmo t\n"
                                     "          ^"));
    // The family name is printed on failure to show which font was picked.
    EXPECT_TRUE(fixed) << fontFamily.toStdString();
    EXPECT_FALSE(wraps);

    // A one-line message has no caret line, so showFixedPitch must leave its label's font as it
    // was.
    QMessageBox oneLine(QMessageBox::Critical, QString(), QStringLiteral("Tabela inexistente."));
    const QFont before = oneLine.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->font();
    QtDialogs::showFixedPitch(oneLine);
    EXPECT_EQ(oneLine.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->font(), before);
}
