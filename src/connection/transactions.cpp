#include "connection/transactions.h"

#include "engine/database.h"
#include "engine/query.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "widgets/imagelist.h"

#include <QAbstractButton>
#include <QTimer>
#include <utility>

Transactions::Transactions(Database& database, Query& query, QAbstractButton& btTransaction,
                           QTimer& Timer1)
    : m_db(database), m_query(query), m_button(btTransaction), m_timer1(Timer1) {
    QObject::connect(&m_db, &Database::connectionLost, &m_button,
                     [this](bool transactionLost) { connectionLost(transactionLost); });
}

void Transactions::connectionLost(bool transactionLost) {
    m_button.setChecked(false);
    showGlyph(m_button, 1);
    m_timer1.start();
    if (transactionLost)
        dialogs().showMessage(QStringLiteral("A conexão com o banco de dados foi perdida; a "
                                             "transação aberta foi desfeita pelo servidor."));
}

void Transactions::beforeReconnect() {
    bool goOn = true;
    FormCloseQuery(goOn);
    if (!goOn)
        throw Abort();
}

void Transactions::closeResult() {
    m_query.Close();
    m_query.setRequestLive(false);
}

void Transactions::setCellEditCommit(std::function<bool()> commitCellEdit) {
    m_commitCellEdit = std::move(commitCellEdit);
}

void Transactions::postPendingEdit() {
    // A value the field refuses stays typed in its cell (its error was shown)
    // and nothing is committed.
    if (m_commitCellEdit && !m_commitCellEdit())
        throw Abort();
    m_query.checkBrowseMode();
}

void Transactions::commitOrKeepDown() {
    try {
        postPendingEdit();
        m_db.Commit();
    } catch (...) {
        // The button tells the truth: a transaction still open keeps it down.
        if (m_db.InTransaction()) {
            m_button.setChecked(true);
            showGlyph(m_button, 2);
        }
        m_timer1.start();
        throw; // the error display shows why, and the command ends here
    }
}

void Transactions::btTransactionClick() {
    const bool wanted = m_button.isChecked();
    showGlyph(m_button, wanted ? 2 : 1);
    if (!wanted && m_db.InTransaction()) {
        commitOrKeepDown();
        closeResult();
    }
    if (wanted && !m_db.InTransaction()) {
        try {
            m_db.StartTransaction();
        } catch (...) {
            dialogs().showMessage(QStringLiteral("Problemas na Conexão!"));
        }
    }
    m_timer1.start();
}

void Transactions::btRollbackClick() {
    if (m_query.Active())
        closeResult();
    if (m_db.InTransaction()) {
        m_db.Rollback();
        m_button.setChecked(false);
        btTransactionClick();
    }
    m_timer1.start();
}

void Transactions::press() {
    m_button.setChecked(true);
    btTransactionClick();
}

void Transactions::FormCloseQuery(bool& canClose) {
    canClose = true;
    if (!m_db.InTransaction())
        return;
    const int answer =
        dialogs().messageDlg(QStringLiteral("Há transação ativa, deseja efetuar o Commit ?"),
                             MsgType::Confirmation, mbYes | mbNo | mbCancel);
    if (answer == mrYes) {
        postPendingEdit(); // a failed post keeps the window open with the edit
        try {
            m_db.Commit();
            closeResult();
        } catch (const std::exception& e) {
            // The close goes on: undo what is left and tell why.
            const QString message = errorMessage(e);
            try {
                m_db.Rollback();
            } catch (...) {
            }
            closeResult();
            dialogs().showMessage(message);
        }
    } else if (answer == mrNo) {
        m_db.Rollback(); // a failure keeps the window open
    } else {
        canClose = false;
    }
}
