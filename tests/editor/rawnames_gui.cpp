// SQL files whose names are not UTF-8 (a Latin-1 "relação.sql"), on real
// files: opened, saved over with their backup, and named in messages.
#include "editor/editortabs.h"
#include "editor/sqlfiles.h"
#include "platform/gui/commandrunner.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/sqleditor.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray latin1Name("rela\xe7\xe3o.sql");   // "relação.sql" in Latin-1
const QByteArray latin1Backup("rela\xe7\xe3o.BAK"); // its backup, in the same bytes

// QTemporaryDir leaves out the names Qt cannot spell: they go by their bytes.
int removeEntry(const char* name, const struct stat*, int, FTW*) { return ::remove(name); }

class RawNamesBase : public MainWindowFixture {
protected:
    ~RawNamesBase() override {
        ::nftw(QFile::encodeName(m_dir.path()).constData(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
    }
    SqlEditor& editor() { return *main().currentEditor(); }
    QString caption() { return ui().Pages->tabText(ui().Pages->currentIndex()); }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QByteArray native(const QByteArray& name) const {
        return QFile::encodeName(m_dir.path()) + '/' + name;
    }
    void make(const QByteArray& name, const QByteArray& content) const {
        const int fd = ::open(native(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0640);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
        ::close(fd);
    }
    QByteArray bytes(const QByteArray& name) const {
        QByteArray content("<missing>");
        const int fd = ::open(native(name).constData(), O_RDONLY);
        if (fd < 0)
            return content;
        content.clear();
        char block[4096];
        for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
            content.append(block, n);
        ::close(fd);
        return content;
    }
    // Every name in the folder as bytes, hidden ones included.
    QList<QByteArray> names() const {
        QList<QByteArray> found;
        DIR* dir = ::opendir(QFile::encodeName(m_dir.path()).constData());
        while (const dirent* e = ::readdir(dir))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                found.append(e->d_name);
        ::closedir(dir);
        std::sort(found.begin(), found.end());
        return found;
    }
    void typeText(const QString& text) {
        editor().setText(text);
        editor().setModified(true);
    }
    void save() {
        runCommand([this] { main().btGravaClick(); });
    }

    QTemporaryDir m_dir;
};

class RawNames : public RawNamesBase {
protected:
    void SetUp() override {
        RawNamesBase::SetUp();
        startWith({});
    }
};

using RawNamesStartUp = RawNamesBase;

} // namespace

// The user types the name as it reads; the tab shows it so, and the save
// puts the new text and the backup under the file's own bytes.
TEST_F(RawNames, OpenedByItsNameThenSavedOverWithItsBackup) {
    make(latin1Name, "select 'velho'\r\n");
    make(latin1Backup, "older\r\n");
    const QString shown = path(QStringLiteral("relação.sql"));
    dlg().choose(shown);
    ASSERT_TRUE(runCommand([this] { main().btabrirClick(); }))
        << dlg().messages().join(' ').toStdString();
    EXPECT_EQ(editor().text(), QStringLiteral("select 'velho'\r\n"));
    EXPECT_EQ(caption(), shown);

    typeText(QStringLiteral("select 'novo'"));
    dlg().choose(caption()).answer(mrYes);
    save();
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join(' ').toStdString();
    EXPECT_EQ(dlg().askedOf("messageDlg").at(0).text,
              QStringLiteral("Deseja substituir o arquivo ") + shown + QStringLiteral(" ?"));
    EXPECT_EQ(bytes(latin1Name), "select 'novo'\r\n");
    EXPECT_EQ(bytes(latin1Backup), "select 'velho'\r\n");
    EXPECT_FALSE(editor().isModified());
    // No file under a UTF-8 spelling and no stand-in left beside them; the
    // mode stays.
    EXPECT_EQ(names(), (QList<QByteArray>{latin1Backup, latin1Name}));
    struct stat st {};
    ASSERT_EQ(::stat(native(latin1Name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Qt hands the program its arguments decoded, each bad byte as U+FFFD: the
// one file that decodes so opens, and its tab shows the name as it reads.
TEST_F(RawNamesStartUp, TheStartUpNameAsQtDecodesItOpensTheFile) {
    make(latin1Name, "select 1\r\n");
    startWith({path(QFile::decodeName(latin1Name))});
    EXPECT_EQ(editor().text(), QStringLiteral("select 1\r\n"));
    EXPECT_EQ(caption(), path(QStringLiteral("relação.sql")) + QLatin1Char(' '));
}

// Two files that Qt decodes alike: neither is guessed, and the message says
// why, naming the folder, instead of a file not found.
TEST_F(RawNames, AnAmbiguousNameIsRefusedInPortugueseNamingTheFolder) {
    make(latin1Name, "um");
    make("rela\xe9\xe3o.sql", "dois");
    typeText(QStringLiteral("keep me"));
    const QString garbled = path(QFile::decodeName(latin1Name));
    dlg().choose(garbled);
    EXPECT_FALSE(runCommand([this] { main().btabrirClick(); }));
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_EQ(dlg().messages().at(0),
              QStringLiteral("Não foi possível abrir o arquivo \"%1\": o nome não está em UTF-8 "
                             "válido, e na pasta %2 não há um único arquivo que corresponda a "
                             "ele.")
                  .arg(garbled, m_dir.path()));
    EXPECT_EQ(editor().text(), QStringLiteral("keep me"));
}

// A file-size limit stops the save: the system's reason is shown, the file
// and its backup keep their texts, and nothing is left beside them.
TEST_F(RawNames, AFailedSaveShowsTheSystemsReasonAndLeavesNoStandIn) {
    make(latin1Name, "old\r\n");
    make(latin1Backup, "older\r\n");
    typeText(QStringLiteral("a text longer than the file size limit"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const QString shown = path(QStringLiteral("relação.sql"));
    dlg().choose(shown).answer(mrYes);
    save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_EQ(dlg().messages().at(0), QStringLiteral("Cannot write file \"%1\". %2")
                                              .arg(shown, QString::fromLocal8Bit(strerror(EFBIG))) +
                                          QLatin1Char('.'));
    EXPECT_EQ(bytes(latin1Name), "old\r\n");
    EXPECT_EQ(bytes(latin1Backup), "older\r\n");
    EXPECT_EQ(names(), (QList<QByteArray>{latin1Backup, latin1Name}));
    EXPECT_TRUE(editor().isModified());
}
