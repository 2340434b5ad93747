#pragma once

#include "app/version.h"

#include <QWidget>

class ClickableLabel;
class QLabel;

// The splash window shown while the program starts: the artwork, the system
// code, the version line and the maker's notice with its web address.
class TfrmEspera : public QWidget {
    Q_OBJECT
public:
    static QString picturePath() { return QStringLiteral(":/pictures/splash.jpg"); }

    explicit TfrmEspera(QWidget* parent = nullptr, const Identity& id = identity(),
                        const QString& picture = picturePath());

    // Handlers.
    void FormCreate();
    void linkMouseEnter();
    void linkMouseLeave();
    void linkClick();
    void FormClose() {}

    QLabel* picture = nullptr; // background picture; empty when the artwork is damaged
    QLabel* fcTitulo = nullptr;
    QLabel* fcVersao = nullptr;
    QLabel* fcLabel = nullptr;
    ClickableLabel* link = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(const QString& picturePath);

    Identity m_id;
};
