/*
 * Runs the session manager's window: two buttons over a grid that lists the database sessions
 * through the data module's session query, and ends the selected one with a kill statement. The
 * grid reads the query through SessionListModel. The grid's current cell and the query's current
 * row follow each other, with m_syncing stopping the echo. On the first show the window lists the
 * sessions, then checks the user table for NDKILL and may put the account hint into an editor.
 * Clicks and the F5 and F10 keys run through runCommand, and closing clears the shared references
 * and closes all three queries.
 */
#include "sessions/tfrmgerenciador.h"

#include "editor/editorhost.h"
#include "engine/database.h"
#include "engine/field.h"
#include "engine/query.h"
#include "platform/errors.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/dialogs.h"
#include "platform/settings.h"
#include "sessions/sessionlistmodel.h"
#include "sessions/sessionrefs.h"
#include "sessions/tdmgerenciador.h"
#include "sessions/tfrmloggerenciador.h"
#include "widgets/sqleditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <optional>
#include <utility>

namespace {

// The fixed window size also sets the panel and grid widths and the grid's height below the
// 58-pixel panel.
constexpr int windowWidth = 635;
constexpr int windowHeight = 447;

// Two green arrows chasing each other round a circle.
QIcon refreshPicture() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0, 150, 40);
    p.setPen(QPen(green, 2.6, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(4, 4, 16, 16);
    // Angles are in sixteenths of a degree. Two 140-degree arcs starting at 100 and 280 degrees
    // leave two 40-degree gaps, where the arrowheads sit.
    p.drawArc(ring, 100 * 16, 140 * 16);
    p.drawArc(ring, 280 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    // Arrow heads at the end of each arc, pointing along the turn.
    p.drawPolygon(QPolygonF({QPointF(1.5, 14), QPointF(8.5, 14), QPointF(5, 19)}));
    p.drawPolygon(QPolygonF({QPointF(15.5, 10), QPointF(22.5, 10), QPointF(19, 5)}));
    return QIcon(pm);
}

// A red prohibition sign over a black exclamation mark.
QIcon terminatePicture() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(10.5, 5, 3, 9.5));
    p.drawEllipse(QRectF(10.5, 16, 3, 3));
    const QColor red(220, 0, 0);
    p.setPen(QPen(red, 2.6));
    p.setBrush(Qt::NoBrush);
    // The ring and its diagonal are drawn after the exclamation mark, so the red stroke lies over
    // the black.
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
    p.drawLine(QPointF(5.5, 5.5), QPointF(18.5, 18.5));
    return QIcon(pm);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QIcon& picture, const QString& hint, int left) {
    // Every button is 89 by 41 pixels at y 8 inside the 58-pixel panel. Lefts 4 and 97 leave a
    // 4-pixel gap (4 + 89 + 4 = 97).
    auto* b = new QPushButton(picture, caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setIconSize(QSize(24, 24));
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
    b->setToolTip(hint);
    b->setGeometry(left, 8, 89, 41);
    // Not auto-default, so Enter in the grid does not press a button.
    b->setAutoDefault(false);
    return b;
}

// A session is known by its SID and serial number.
struct SessionKey {
    QString sid;
    QString serial;
};

std::optional<SessionKey> currentSession(Query& q) {
    // No key is taken when the list is closed or has no current row, so a refresh then keeps the
    // position Open gives.
    if (!q.Active() || q.currentRow() < 0)
        return std::nullopt;
    return SessionKey{q.FieldByName(QStringLiteral("SID"))->AsString(),
                      q.FieldByName(QStringLiteral("SERIAL#"))->AsString()};
}

// Searches the rows by the text of SID and SERIAL#. When the session has gone, the current row
// stays where Open put it.
void gotoSession(Query& q, const SessionKey& key) {
    const int sid = q.FieldByName(QStringLiteral("SID"))->Index();
    const int serial = q.FieldByName(QStringLiteral("SERIAL#"))->Index();
    const int rows = q.RecordCount();
    for (int row = 0; row < rows; ++row)
        if (q.text(row, sid) == key.sid && q.text(row, serial) == key.serial) {
            q.setCurrentRow(row);
            return;
        }
}

} // namespace

TfrmGerenciador::TfrmGerenciador(TDMGerenciador& data, EditorHost& editors, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_data(data), m_editors(editors) {
    setObjectName(QStringLiteral("frmGerenciador"));
    setWindowTitle(QStringLiteral("Gerenciador de Conexões"));
    // Closing deletes the window, and the destructor then clears the shared reference.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setFixedSize(windowWidth, windowHeight);
    buildControls();
}

TfrmGerenciador::~TfrmGerenciador() {
    // Only a reference that still points here is cleared, so a newer window is not lost.
    if (frmGerenciador == this)
        frmGerenciador = nullptr;
}

void TfrmGerenciador::buildControls() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, windowWidth, 58);
    btatualizar = makeButton(Panel1, "btatualizar", QStringLiteral("&Atualizar"), refreshPicture(),
                             QStringLiteral("Atualizar Conexões. (F5)"), 4);
    btGerenciador = makeButton(Panel1, "btGerenciador", QStringLiteral("&Finalizar"),
                               terminatePicture(), QStringLiteral("Finalizar Conexão. (F10)"), 97);
    connect(btatualizar, &QPushButton::clicked, this,
            [this] { runCommand([this] { btatualizarClick(); }); });
    connect(btGerenciador, &QPushButton::clicked, this,
            [this] { runCommand([this] { btGerenciadorClick(); }); });

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(0, 58, windowWidth, windowHeight - 58);
    // The model asks this window for each cell's look, so status colours follow the query's
    // current data.
    m_model = new SessionListModel(
        *m_data.qrProcesso, [this](int row, QFont& f, QColor& c) { gridCalcCellColors(row, f, c); },
        this);
    // The base style must be the grid's own font and text colour, because the model reports only
    // differences from it.
    m_model->setBaseStyle(grid->font(), grid->palette().color(QPalette::Text));
    grid->setModel(m_model);
    grid->verticalHeader()->hide(); // no fixed column
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    QHeaderView* titles = grid->horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setFixedHeight(grid->fontMetrics().height() + 6);
    titles->setStretchLastSection(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    sizeColumns();

    // Changes from either side go through showCurrentRow and gridCurrentChanged, which keep the
    // grid and the list on the same row.
    Query* list = m_data.qrProcesso;
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current); });
    connect(list, &Query::dataSetChanged, this, &TfrmGerenciador::showCurrentRow);
    connect(list, &Query::currentChanged, this, &TfrmGerenciador::showCurrentRow);

    // The window's own keys, active while it is the active window.
    const struct {
        QAction** action;
        const char* name;
        Qt::Key key;
        void (TfrmGerenciador::*handler)();
    } keys[] = {{&Atualizar, "Atualizar", Qt::Key_F5, &TfrmGerenciador::btatualizarClick},
                {&Gerenciador, "Gerenciador", Qt::Key_F10, &TfrmGerenciador::btGerenciadorClick}};
    for (const auto& k : keys) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(k.name));
        a->setShortcut(QKeySequence(k.key));
        a->setShortcutContext(Qt::WindowShortcut);
        const auto handler = k.handler;
        connect(a, &QAction::triggered, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        addAction(a);
        *k.action = a;
    }
}

// Widths in characters of the grid's font, never narrower than the title.
void TfrmGerenciador::sizeColumns() {
    const QFontMetrics fm = grid->fontMetrics();
    const QList<SessionListModel::Column>& columns = SessionListModel::columns();
    for (int c = 0; c < columns.size(); ++c) {
        // For example, 10 characters at a '0' advance of 6 pixels give 60. That is compared with
        // the title's width, and 4 pixels are added for margins.
        const int width = std::max(columns[c].width * fm.horizontalAdvance(QLatin1Char('0')),
                                   fm.horizontalAdvance(columns[c].title)) +
                          4;
        grid->horizontalHeader()->resizeSection(c, width);
    }
}

// The grid's current cell follows the list's current row, and back.
void TfrmGerenciador::showCurrentRow() {
    const int row = m_data.qrProcesso->currentRow();
    // A row the model does not have yet, or no current row, leaves the grid as it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The grid keeps the column the user last stood on.
    const QModelIndex target = m_model->index(row, m_column);
    if (target == grid->currentIndex())
        return;
    // m_syncing tells gridCurrentChanged that this move came from the list and must not be written
    // back.
    m_syncing = true;
    grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    grid->scrollTo(target);
}

void TfrmGerenciador::gridCurrentChanged(const QModelIndex& current) {
    if (!current.isValid())
        return;
    // The column is remembered even during syncing, so the next move keeps it.
    m_column = current.column();
    Query& list = *m_data.qrProcesso;
    // A move from the list, or one already matching its row, ends here; only a user move sets the
    // list's row.
    if (m_syncing || current.row() == list.currentRow())
        return;
    runCommand([&] { list.setCurrentRow(current.row()); });
}

// --- Show and close ----------------------------------------------------------------

void TfrmGerenciador::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show centres the window and lists the sessions; a restore from minimised does
    // neither again.
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    grid->setFocus(); // the arrow keys walk the sessions at once
    // FormShow goes through runCommand, as do the window's other commands.
    runCommand([this] { FormShow(); });
}

void TfrmGerenciador::FormShow() {
    // A failed first listing is reported with its message, and the window stays open.
    try {
        btatualizarClick();
    } catch (const std::exception& e) {
        dialogs().showMessage(QStringLiteral("Não foi possível Efetuar Login. Erro: ") +
                              errorMessage(e));
    }
    // The first listing ran before the window was active, so disabling the
    // grid passed its focus on for good; the arrow keys belong to the grid.
    grid->setFocus();
    // checkNdkill runs even when the listing failed.
    try {
        checkNdkill();
    } catch (...) {
        // A missing or unreadable user table says nothing to the user.
    }
    // The user query is closed in every case once the check is over.
    runCommand([this] { m_data.qrusuario->Close(); });
}

void TfrmGerenciador::checkNdkill() {
    Query& users = *m_data.qrusuario;
    // Close and Open re-run the check. An empty result means no NDKILL row in the user table.
    users.Close();
    users.Open();
    if (!users.IsEmpty())
        return;
    const QString question =
        QStringLiteral("Este usuário não é \"NDKILL\" no Banco. Para verificar sintaxe de "
                       "criação do usuário escolha \"SIM\". ");
    // Any answer but Yes leaves the editors untouched.
    if (Mensagem(question, QStringLiteral("Aviso")) != mrYes)
        return;
    // The placement rule: only an empty editor takes the text as it is.
    SqlEditor* editor = m_editors.currentEditor();
    // A missing or non-empty current editor gets a new tab, so existing text is never overwritten.
    if (!editor || !editor->text().isEmpty()) {
        m_editors.newTab();
        editor = m_editors.currentEditor();
    }
    if (editor)
        editor->setText(accountHint());
}

void TfrmGerenciador::closeEvent(QCloseEvent* event) {
    // The close is always accepted; FormClose runs first through runCommand.
    runCommand([this] { FormClose(); });
    event->accept();
}

void TfrmGerenciador::FormClose() {
    // The parent is read before the references are cleared. A login dialog that owns this window
    // is its parent.
    auto* login = qobject_cast<TfrmlogGerenciador*>(parentWidget());
    frmGerenciador = nullptr;
    frmlogGerenciador = nullptr;
    m_data.qrGerenciador->Close();
    m_data.qrProcesso->Close();
    m_data.qrusuario->Close();
    // The hidden login dialog lived on only to own this window.
    if (login && !login->isVisible())
        login->deleteLater();
}

// --- Refresh and terminate -----------------------------------------------------------

void TfrmGerenciador::btatualizarClick() {
    // Disabling moves the focus away; it comes back with the list.
    m_refocusGrid = m_refocusGrid || grid->hasFocus();
    grid->setEnabled(false);
    Query& list = *m_data.qrProcesso;
    // The row is remembered by its session, not its position: rows move as
    // sessions come and go, and a position could put another session under
    // the next termination.
    const std::optional<SessionKey> mark = currentSession(list);
    // Closing and opening re-runs the list, and dataSetChanged rebuilds the model.
    list.Close();
    list.Open();
    if (mark)
        gotoSession(list, *mark);
    grid->setEnabled(true);
    if (std::exchange(m_refocusGrid, false))
        grid->setFocus();
}

void TfrmGerenciador::btGerenciadorClick() {
    grid->repaint();
    try {
        Query& list = *m_data.qrProcesso;
        // The key comes from the list's current row. killSessionSql raises for anything but
        // digits, and that error is caught below like a failed execution.
        const QString sid = list.FieldByName(QStringLiteral("SID"))->AsString();
        const QString serial = list.FieldByName(QStringLiteral("SERIAL#"))->AsString();
        m_data.qrGerenciador->setSQL(TDMGerenciador::killSessionSql(sid, serial));
        m_data.qrGerenciador->ExecSQL();
        // The list is re-read at once, so the ended session leaves the grid before the message.
        btatualizarClick();
        dialogs().showMessage(QStringLiteral("Processo no Oracle finalizado com Sucesso."));
    } catch (const std::exception& e) {
        dialogs().showMessage(QStringLiteral("Não foi possível finalizar o processo. Erro: ") +
                              errorMessage(e));
        // After the message, Abort stops the command, so the refresh below runs only after a
        // successful kill.
        throw Abort();
    }
    btatualizarClick();
}

void TfrmGerenciador::gridCalcCellColors(int row, QFont& font, QColor& colour) const {
    const Query& list = *m_data.qrProcesso;
    // Without a STATUS field no cell changes, so the model returns no font or colour.
    const Field* status = list.FindField(QStringLiteral("STATUS"));
    if (!status)
        return;
    const QString text = list.text(row, status->Index());
    // ACTIVE is bold red and INACTIVE bold blue. Any other status keeps the grid's own look.
    if (text == QLatin1String("ACTIVE")) {
        colour = QColor(255, 0, 0);
        font.setBold(true);
    } else if (text == QLatin1String("INACTIVE")) {
        colour = QColor(0, 0, 255);
        font.setBold(true);
    }
}

int TfrmGerenciador::Mensagem(const QString& text, const QString& caption) {
    // The text is cut to 4096 characters. The result is the pressed button, which checkNdkill
    // compares with mrYes.
    return dialogs().messageBox(text.left(4096), caption, MsgType::Confirmation, mbYes | mbNo);
}

QString TfrmGerenciador::accountHint() {
    // The password is read from the NDKILL password setting each time the hint is built.
    const QString lines[] = {
        QStringLiteral("CREATE USER NDKILL IDENTIFIED BY ") + Settings::ndkillPassword.value() +
            QLatin1Char(';'),
        QStringLiteral("GRANT CONNECT TO NDKILL;"),
        QStringLiteral("GRANT SELECT_CATALOG_ROLE TO NDKILL;"),
        QStringLiteral("GRANT ALTER SYSTEM TO NDKILL;"),
        QStringLiteral(
            "/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/"),
        QStringLiteral("/*-- Permite criar usuário NDKILL caso não exista."),
        QStringLiteral("     OBS: Utilizar estes comandos no SQL Plus"),
        QStringLiteral("     No QELVO estes comandos não funcionarão.").leftJustified(72) +
            QStringLiteral("--*/"),
    };
    QStringList padded;
    for (const QString& line : lines)
        padded << line.leftJustified(80);
    return padded.join(QLatin1String("\r\n"));
}
