#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's browser while it lives: the web addresses the
// program asks to open are recorded instead of opened.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    BrowserRecorder();
    ~BrowserRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};
