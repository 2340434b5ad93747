#include "platform/appinfo.h"
#include "platform/errors.h"
#include "platform/gui/commandrunner.h"
#include "support/qtprinters.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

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
    for (const auto& c : cases)
        EXPECT_EQ(errorDisplayText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(RunCommand, SilentAbortShowsNothingAndErrorsReachTheDisplay) {
    ScriptedDialogs dlg;
    EXPECT_TRUE(runCommand([] {}));
    EXPECT_FALSE(runCommand([] { throw Abort(); }));
    EXPECT_TRUE(dlg.asked().isEmpty());

    EXPECT_FALSE(runCommand(
        [] { throw AppError(QStringLiteral("Não foi possível criar o arquivo de backup")); }));
    EXPECT_FALSE(runCommand([] { throw std::runtime_error("disk full"); }));
    ASSERT_EQ(dlg.asked().size(), 2);
    EXPECT_EQ(dlg.asked()[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dlg.asked()[0].text, QStringLiteral("Não foi possível criar o arquivo de backup."));
    EXPECT_EQ(dlg.asked()[1].text, QStringLiteral("disk full."));
}

TEST(RunCommand, AnAbortInACalledHandlerEndsTheCallerToo) {
    ScriptedDialogs dlg;
    bool callerFinished = false;
    auto inner = [] { throw Abort(); };
    runCommand([&] {
        inner();
        callerFinished = true;
    });
    EXPECT_FALSE(callerFinished);
    EXPECT_TRUE(dlg.asked().isEmpty());
}
