#pragma once

// A started main window with the session manager's data module, and helpers
// to press Ctrl+T with the user's part of the manager login scripted.
#include "app/windowrefs.h"
#include "engine/database.h"
#include "sessions/tdmgerenciador.h"
#include "sessions/tfrmgerenciador.h"
#include "sessions/tfrmloggerenciador.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/sqleditor.h"
#include "widgets/upperlineedit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>

template <class Base> class ManagerFixture : public Base {
protected:
    void TearDown() override {
        // A session window left open closes as the user would close it.
        if (frmGerenciador)
            frmGerenciador->close();
        Base::pump();
        Base::TearDown();
        frmGerenciador = nullptr;
        frmlogGerenciador = nullptr;
    }

    // Presses Ctrl+T in the main window; when a login dialog opens, it is
    // shown and handed to user, who closes it. ndkillAnswer: the reply to the
    // question the new session window asks, when one is expected.
    void ctrlT(std::function<void(TfrmlogGerenciador&)> user = {},
               std::optional<int> ndkillAnswer = std::nullopt) {
        if (user)
            Base::dlg().run([user](QDialog& d) {
                auto& login = static_cast<TfrmlogGerenciador&>(d);
                login.show();
                Base::pump();
                user(login);
                Base::pump();
                return d.result();
            });
        if (ndkillAnswer)
            Base::dlg().answer(*ndkillAnswer);
        // The keys act while the main window is the active window.
        Base::main().activateWindow();
        QApplication::setActiveWindow(&Base::main());
        QWidget* editor = Base::main().currentEditor();
        editor->setFocus();
        Base::pump();
        QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier);
        Base::pump();
    }
    int loginsShown() { return int(Base::dlg().askedOf(QStringLiteral("exec")).size()); }

    static void type(QWidget* w, const QString& text) {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

    QString iniPath() { return QDir(Base::exeDir()).filePath(QStringLiteral("Gerenciador.ini")); }
    QByteArray ini() {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeIni(const QByteArray& bytes) {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Database& manager() { return *DMGerenciador->DBGerenciador; }
};
