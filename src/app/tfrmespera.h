#pragma once

#include <QWidget>

// The splash window shown while the program starts.
class TfrmEspera : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEspera(QWidget* parent = nullptr);
};
