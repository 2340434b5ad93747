#pragma once

#include "app/version.h"

#include <QDialog>

class ClickableLabel;
class QLabel;

// The About box: the artwork, the maker, the version line, the system line
// and the maker's web address. Esc or a click on "aqui" closes it.
class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    static QString picturePath() { return QStringLiteral(":/pictures/about.jpg"); }

    explicit TfrmSobre(QWidget* parent = nullptr, const Identity& id = identity(),
                       const QString& picture = picturePath());

    // Handlers.
    void FormCreate();
    void FormKeyDown(int key);
    void linkMouseEnter(QLabel* label);
    void linkMouseLeave(QLabel* label);
    void linkClick();
    void fcLabel1Click();
    void FormDestroy() {}

    QLabel* fcImager1 = nullptr; // empty when the artwork is damaged
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* lbSistema = nullptr;
    QLabel* Comments = nullptr;
    QLabel* Label1 = nullptr;
    ClickableLabel* link = nullptr;
    QLabel* Label2 = nullptr;
    ClickableLabel* fcLabel1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls(const QString& picturePath);
    ClickableLabel* addLink(const QString& name, const QString& text, int left, int top);

    Identity m_id;
};
