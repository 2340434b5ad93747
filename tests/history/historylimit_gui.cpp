// The history under a file-size limit (`ulimit -f`): the write fails, and the
// failure names the system's reason beside SQLite's.
#include "history/historystore.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

TEST(HistoryStoreLimit, AWritePastTheFileSizeLimitNamesTheSystemsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.db"));
    HistoryStore store(path);
    ASSERT_TRUE(store.isWorking());
    QString reported;
    store.onFailure([&](const QString& message) { reported = message; });

    // No file may grow past the largest one there is now.
    qint64 largest = 0;
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files))
        largest = std::max(largest, f.size());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(largest);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    HistoryEntry entry;
    entry.when = QDateTime::currentDateTime();
    entry.text = QString(300 * 1024, QLatin1Char('x'));
    store.add(entry);
    store.flush();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(store.isWorking());
    EXPECT_TRUE(reported.endsWith(QStringLiteral(" (%1)").arg(strerror(EFBIG))))
        << reported.toStdString() << " largest " << largest;
}
