#include "platform/gui/qtdialogs.h"

#include "platform/appinfo.h"
#include "platform/gui/fixedpitchfont.h"
#include "platform/gui/inputbox.h"
#include "platform/rawfilenames.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget* activeParent() { return QApplication::activeWindow(); }

QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QStringList nameFilters(const FileDialogOptions& o) {
    QStringList list;
    for (const auto& [name, pattern] : o.filters)
        list.append(QStringLiteral("%1 (%2)").arg(name, pattern));
    return list;
}

bool isPattern(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// A pattern in the name box (the proposed "*.dbf", say) names no file:
// accepting it stays in the dialog, in the folder typed with it, rather than
// taking a file of that name or reporting one not found.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        const QStringList files = selectedFiles();
        // A name that is not UTF-8 is missing from Qt's list and from what Qt
        // finds on disk; typed as it shows, it names its file all the same.
        if (!files.isEmpty() && !QFileInfo::exists(files.first()) &&
            RawFileNames::isRaw(files.first())) {
            QDialog::accept();
            return;
        }
        if (files.isEmpty() || !isPattern(QFileInfo(files.first()).fileName())) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo typed(files.first());
        setDirectory(typed.absolutePath());
        selectFile(typed.fileName());
    }
};

// Qt's list leaves out the files whose names are not UTF-8; a line under it
// names them, so the user knows they are there and can type one.
void listUndecodable(QFileDialog& dlg) {
    auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
    if (!grid)
        return;
    auto* label = new QLabel(&dlg);
    label->setObjectName(QStringLiteral("undecodableNames"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    const auto show = [label](const QString& folder) {
        QStringList names = RawFileNames::undecodableNames(folder);
        label->setVisible(!names.isEmpty());
        if (names.size() > 10)
            names = names.mid(0, 10) << QStringLiteral("…");
        label->setText(QStringLiteral("Arquivos desta pasta que a lista não mostra, porque o "
                                      "nome não está em UTF-8 (digite o nome para usá-lo): ") +
                       names.join(QStringLiteral(", ")));
    };
    // The folder shown changes by a click, a typed path or the history
    // buttons; the list's model follows them all.
    if (auto* model = dlg.findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::rootPathChanged, label, show);
    show(dlg.directory().absolutePath());
}

// An option that belongs to the file being chosen, under the list.
QCheckBox* addCheckBox(QFileDialog& dlg, const FileDialogOptions& o) {
    auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
    if (o.checkBox.isEmpty() || !grid)
        return nullptr;
    auto* check = new QCheckBox(o.checkBox, &dlg);
    check->setObjectName(QStringLiteral("fileOption"));
    check->setChecked(o.checked);
    grid->addWidget(check, grid->rowCount(), 0, 1, grid->columnCount());
    return check;
}

std::optional<FileChoice> runFileDialog(const FileDialogOptions& o, QFileDialog::AcceptMode mode) {
    FileDialog dlg(activeParent(), o.title, o.initialDir);
    listUndecodable(dlg);
    const QStringList filters = nameFilters(o);
    dlg.setNameFilters(filters);
    if (o.filterIndex >= 1 && o.filterIndex <= filters.size())
        dlg.selectNameFilter(filters.at(o.filterIndex - 1));
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen && o.mustExist ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setDefaultSuffix(o.defaultExt);
    dlg.selectFile(o.fileName); // a proposed pattern shows too
    if (mode == QFileDialog::AcceptSave)
        dlg.setLabelText(QFileDialog::Accept, QStringLiteral("&Salvar"));
    QCheckBox* check = addCheckBox(dlg, o);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return FileChoice{QFileInfo(dlg.selectedFiles().first()).absoluteFilePath(),
                      int(filters.indexOf(dlg.selectedNameFilter())) + 1,
                      check && check->isChecked()};
}

} // namespace

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, AppInfo::title(), text, QMessageBox::Ok, activeParent());
    box.exec();
}

int QtDialogs::messageDlg(const QString& text, MsgType type, int buttons) {
    return messageBox(text, msgTypeCaption(type), type, buttons);
}

int QtDialogs::messageBox(const QString& text, const QString& caption, MsgType icon, int buttons) {
    QMessageBox box(iconOf(icon), caption, text, QMessageBox::NoButton, activeParent());
    struct ButtonDef {
        int flag;
        QString caption;
        QMessageBox::ButtonRole role;
        int result;
    };
    const ButtonDef defs[] = {
        {mbYes, QStringLiteral("&Sim"), QMessageBox::YesRole, mrYes},
        {mbNo, QStringLiteral("&Não"), QMessageBox::NoRole, mrNo},
        {mbOK, QStringLiteral("OK"), QMessageBox::AcceptRole, mrOk},
        {mbCancel, QStringLiteral("Cancelar"), QMessageBox::RejectRole, mrCancel}};
    QList<QPair<QAbstractButton*, int>> made;
    for (const ButtonDef& s : defs)
        if (buttons & s.flag)
            made.append({box.addButton(s.caption, s.role), s.result});
    // Esc answers Cancel, else No, else OK.
    for (int wanted : {mrCancel, mrNo, mrOk})
        for (const auto& [button, result] : made)
            if (result == wanted && !box.escapeButton())
                box.setEscapeButton(button);
    if (!made.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(made.first().first));
    box.exec();
    for (const auto& [button, result] : made)
        if (box.clickedButton() == button)
            return result;
    return mrCancel;
}

void QtDialogs::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, AppInfo::title(), text, QMessageBox::Ok, activeParent());
    showFixedPitch(box);
    box.exec();
}

// A message of several lines (a server's statement with a caret under the
// failure) keeps its columns: fixed pitch, no wrapping.
void QtDialogs::showFixedPitch(QMessageBox& box) {
    if (!box.text().contains(QLatin1Char('\n')))
        return;
    box.setTextFormat(Qt::PlainText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setFont(fixedPitchFont());
        label->setWordWrap(false);
    }
}

QString QtDialogs::inputBox(const QString& caption, const QString& prompt,
                            const QString& defaultValue) {
    InputBox box(caption, prompt, defaultValue, activeParent());
    return box.exec() == QDialog::Accepted ? box.value() : QString();
}

std::optional<FileChoice> QtDialogs::openFile(const FileDialogOptions& options) {
    return runFileDialog(options, QFileDialog::AcceptOpen);
}

std::optional<FileChoice> QtDialogs::saveFile(const FileDialogOptions& options) {
    return runFileDialog(options, QFileDialog::AcceptSave);
}

int QtDialogs::exec(QDialog& dialog) { return dialog.exec(); }
