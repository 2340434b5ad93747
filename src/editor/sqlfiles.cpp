#include "editor/sqlfiles.h"

#include "editor/editortabs.h"
#include "editor/lastfolder.h"
#include "editor/sqlfileformat.h"
#include "editor/startupload.h"
#include "platform/errors.h"
#include "platform/filenames.h"
#include "platform/rawfilenames.h"
#include "platform/textcase.h"
#include "platform/trimming.h"
#include "widgets/sqleditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

SqlFiles::SqlFiles(EditorTabs& tabs, LastFolder& lastFolder)
    : m_tabs(tabs), m_lastFolder(lastFolder) {}

bool SqlFiles::hasFile(const QString& caption) {
    return !TextCase::asciiStartsWith(caption, QStringLiteral("SQL_"));
}

QString SqlFiles::backupName(const QString& path) {
    const QFileInfo info(FileNames::effective(path));
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString backup = (dot < 0 ? name : name.left(dot)) + QStringLiteral(".BAK");
    if (TextCase::asciiEquals(backup, name))
        backup = name + QStringLiteral(".BAK");
    return QDir::toNativeSeparators(info.dir().filePath(backup));
}

FileDialogOptions SqlFiles::dialogOptions(const QString& title) {
    FileDialogOptions o;
    o.title = title;
    o.filters = {{QStringLiteral("Arquivos SQL"), QStringLiteral("*.sql")},
                 {QStringLiteral("Arquivos Texto"), QStringLiteral("*.txt")},
                 {QStringLiteral("Todos os Arquivos"), QStringLiteral("*.*")}};
    o.filterIndex = 1;
    o.defaultExt = QStringLiteral("sql");
    return o;
}

// The editor can hold characters that a Windows-1252 file cannot; writing
// them as '?' would lose them without a word, so the user decides.
bool SqlFiles::confirmEncodable(const QString& text) const {
    const qsizetype at = SqlFileFormat::firstUnencodable(text);
    if (at < 0)
        return true;
    const int line = int(text.left(at).count(QLatin1Char('\n'))) + 1;
    const QString question =
        QStringLiteral("O texto contém caracteres que não existem no padrão Windows-1252 "
                       "(o primeiro é \"%1\", na linha %2). Eles serão gravados como \"?\". "
                       "Deseja gravar assim mesmo?")
            .arg(text.mid(at, text[at].isHighSurrogate() ? 2 : 1))
            .arg(line);
    return dialogs().messageDlg(question, MsgType::Confirmation, mbYes | mbNo) == mrYes;
}

// A symbolic link stays where it is: its backup is a copy of the text it
// leads to, and the new text goes through it to the file it names.
// A name that is not UTF-8 keeps its bytes in its backup's name too.
QByteArray SqlFiles::keepBackup(const QString& path) {
    const QString backup = backupName(path);
    const QByteArray file = RawFileNames::native(FileNames::effective(path));
    const QByteArray kept = RawFileNames::sibling(file, QFileInfo(backup).fileName());
    RawFileNames::remove(kept); // an older backup goes; failing to remove it is not an error
    const bool done = RawFileNames::isSymLink(file) ? RawFileNames::copy(file, kept)
                                                    : RawFileNames::rename(file, kept);
    if (!done)
        throw AppError(QStringLiteral("Não foi possível criar o arquivo de backup."));
    return kept;
}

QString SqlFiles::fileKey(const QString& path) {
    const QFileInfo info(FileNames::effective(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString SqlFiles::shownName(const QString& name) {
    // A name that is not UTF-8 shows as its bytes read in Windows-1252.
    const QString effective = FileNames::effective(name);
    const QString shown = RawFileNames::shownPath(effective);
    return shown == effective ? name : shown + name.mid(effective.size());
}

void SqlFiles::loadIntoCurrent(const QString& name) {
    const QString path = shownName(name);
    const SqlFileFormat::EditorText read = SqlFileFormat::readEditorText(path);
    if (m_beforeReplace)
        m_beforeReplace(m_tabs.currentTab());
    SqlEditor* editor = m_tabs.currentEditor();
    editor->setPlainText(read.text); // line ends already as the document keeps them
    editor->setModified(false);
    loaded(m_tabs.currentTab(), *editor, path, read);
}

// A file with a NUL byte loads up to it; the user hears of it, and a save
// over that file later asks first.
void SqlFiles::loaded(QWidget* tab, SqlEditor& editor, const QString& path,
                      const SqlFileFormat::EditorText& read) {
    editor.fileForm = read.form;
    m_tabs.setTabCaption(tab, path);
    showForm(editor);
    m_stoppedFiles.remove(fileKey(path));
    // Read as Windows-1252, a UTF-8 text shows its accents garbled: the
    // user hears why before running or saving it.
    if (read.invalidUtf8Line > 0)
        dialogs().messageDlg(
            QStringLiteral("O arquivo %1 parece estar em UTF-8, mas tem um byte inválido na "
                           "linha %2: foi aberto como Windows-1252, e os caracteres acentuados "
                           "podem aparecer trocados. Confira o texto antes de executá-lo ou "
                           "gravá-lo.")
                .arg(path)
                .arg(read.invalidUtf8Line),
            MsgType::Warning, mbOK);
    if (!read.cutAtNul) {
        m_cutFiles.remove(fileKey(path));
        return;
    }
    m_cutFiles.insert(fileKey(path));
    dialogs().messageDlg(QStringLiteral("O arquivo ") + path +
                             QStringLiteral(" contém um byte nulo: o texto depois do primeiro "
                                            "byte nulo não foi carregado."),
                         MsgType::Warning, mbOK);
}

// The tab keeps the beginning of the text, not tied to the file: only its
// own save, to a name the user chooses, writes it; over the file, it asks.
void SqlFiles::loadStopped(const QString& path, int lines, bool closing) {
    if (lines > 0)
        m_stoppedFiles.insert(fileKey(path));
    if (closing)
        return;
    dialogs().messageDlg(
        lines > 0 ? QStringLiteral("A abertura do arquivo %1 foi interrompida: o editor tem só as "
                                   "primeiras %2 linhas do texto, e a guia não ficou ligada ao "
                                   "arquivo.")
                        .arg(path, QLocale().toString(lines))
                  : QStringLiteral("A abertura do arquivo %1 foi interrompida.").arg(path),
        MsgType::Information, mbOK);
}

void SqlFiles::btGravaClick() {
    SqlEditor* editor = m_tabs.currentEditor();
    QWidget* tab = m_tabs.currentTab();
    const QString text = Trimming::trimControl(editor->text());
    if (text.isEmpty() || (!editor->fileForm.utf8 && !confirmEncodable(text)))
        return;

    FileDialogOptions options = dialogOptions(QStringLiteral("Salvar SQL como"));
    const QString caption = m_tabs.tabCaption(tab);
    options.fileName = hasFile(caption) ? caption : caption + QStringLiteral(".sql");
    options.initialDir = m_lastFolder.initialDir();
    const auto choice = dialogs().saveFile(options);
    if (!choice)
        return;
    const QString path = QDir::toNativeSeparators(choice->path);
    m_lastFolder.followFile(path);

    const QFileInfo target(FileNames::effective(path));
    const bool raw = RawFileNames::isRaw(target.filePath());
    if (!raw && (!target.exists() || target.isDir())) { // a folder is refused by the write
        SqlFileFormat::write(path, text, editor->fileForm);
        m_tabs.setTabCaption(tab, path);
        showForm(*editor);
        return;
    }
    if (m_stoppedFiles.contains(fileKey(path)) &&
        dialogs().messageDlg(QStringLiteral("A abertura do arquivo ") + path +
                                 QStringLiteral(" foi interrompida: o texto do editor pode ser só "
                                                "o começo do arquivo. Deseja substituir o "
                                                "arquivo assim mesmo?"),
                             MsgType::Warning, mbYes | mbNo) != mrYes)
        return;
    if (m_cutFiles.contains(fileKey(path)) &&
        dialogs().messageDlg(QStringLiteral("O arquivo ") + path +
                                 QStringLiteral(" foi aberto só até o primeiro byte nulo: o texto "
                                                "depois dele não está no editor e não será "
                                                "gravado. Deseja substituir o arquivo assim "
                                                "mesmo?"),
                             MsgType::Warning, mbYes | mbNo) != mrYes)
        return;
    const QString question =
        QStringLiteral("Deseja substituir o arquivo ") + path + QStringLiteral(" ?");
    if (dialogs().messageDlg(question, MsgType::Confirmation, mbYes | mbNo) != mrYes)
        return;
    // The new text is complete on disk before the old version moves aside,
    // so no failure leaves the name without the one or the other.
    SqlFileFormat::Replacement next(path, text, editor->fileForm);
    const QByteArray file = RawFileNames::native(FileNames::effective(path));
    const QByteArray backup = keepBackup(path);
    try {
        next.commit();
    } catch (...) {
        if (!RawFileNames::exists(file))
            RawFileNames::rename(backup, file);
        throw;
    }
    editor->setModified(false);
}

// The tab's tool tip tells the file and how it is written.
void SqlFiles::showForm(const SqlEditor& editor) {
    QTabWidget* pages = m_tabs.pages();
    const int index = pages->indexOf(editor.parentWidget());
    pages->setTabToolTip(index, pages->tabText(index) + QLatin1Char('\n') +
                                    SqlFileFormat::formName(editor.fileForm));
}

void SqlFiles::btabrirClick() {
    FileDialogOptions options = dialogOptions(QStringLiteral("Abrir SQL"));
    options.fileName = QStringLiteral("*.sql");
    options.initialDir = m_lastFolder.initialDir();
    const auto choice = dialogs().openFile(options);
    if (!choice)
        return;
    const QString path = QDir::toNativeSeparators(choice->path);
    m_lastFolder.followFile(path);

    loadIntoCurrent(path);
}

void SqlFiles::loadStartUpFile(const QString& name, QWidget& statusBar) {
    QPointer<QWidget> bar(&statusBar);
    afterFirstPaint(*m_tabs.currentEditor()->viewport(), [this, name, bar] {
        if (!bar)
            return;
        try {
            startLoad(name, *bar);
        } catch (...) {
            // No file, or one that cannot be read: the tab stays as it is.
        }
    });
}

void SqlFiles::startLoad(const QString& name, QWidget& statusBar) {
    const QString path = shownName(name);
    QPointer<QWidget> tab(m_tabs.currentTab());
    QPointer<SqlEditor> editor(m_tabs.currentEditor());
    m_load = std::make_unique<StartUpLoad>(
        *editor, statusBar, path,
        [this, tab] {
            if (m_beforeReplace && tab)
                m_beforeReplace(tab);
        },
        [this, tab, editor, path](StartUpLoad::End how) {
            loadEnded(int(how), tab, editor, path);
        });
    m_load->start();
}

void SqlFiles::loadEnded(int how, QWidget* tab, SqlEditor* editor, const QString& path) {
    const auto end = StartUpLoad::End(how);
    if (end == StartUpLoad::End::Unreadable)
        return;
    const SqlFileFormat::EditorText& read = m_load->read();
    if (end == StartUpLoad::End::Complete && tab && editor) {
        loaded(tab, *editor, path, read);
        return;
    }
    const int lines = m_load->linesLoaded();
    if (editor && lines > 0)
        editor->fileForm = read.form; // its own save keeps the file's encoding
    loadStopped(path, lines, end == StartUpLoad::End::Closing);
    if (end == StartUpLoad::End::Closing && tab)
        QTimer::singleShot(0, tab->window(), &QWidget::close);
}

bool SqlFiles::loading() const { return m_load && m_load->running(); }

SqlFiles::~SqlFiles() = default;

void SqlFiles::FormClose() {
    QTabWidget* pages = m_tabs.pages();
    QWidget* start = pages->currentWidget();
    if (!start)
        return;
    do {
        m_tabs.syncCurrent();
        SqlEditor* editor = m_tabs.currentEditor();
        if (hasFile(m_tabs.tabCaption(m_tabs.currentTab())) && !Trimming::isBlank(editor->text()) &&
            editor->isModified())
            btGravaClick(); // an error ends the loop, and with it the close
        pages->setCurrentIndex((pages->currentIndex() + 1) % pages->count());
        pages->currentWidget()->repaint();
    } while (pages->currentWidget() != start);
}
