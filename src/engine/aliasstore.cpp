/*
 * Turns the aliases INI text into Alias records. parse walks the lines, opening or reopening an
 * alias at each section header and appending its upper-cased key=value pairs. load adds the
 * built-in DEMO alias, and find looks names up without regard to case.
 */
#include "engine/aliasstore.h"

#include "engine/demodatabase.h"
#include "engine/driverkind.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

QString Alias::value(const QString& key) const {
    // The first pair with the key wins. A missing key gives an empty string.
    for (const auto& [k, v] : keys)
        if (k == key)
            return v;
    return {};
}

QString AliasStore::defaultPath() {
    const QString env =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("VANTELO_ALIASES"));
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantelo/aliases.ini");
}

Alias AliasStore::demoAlias() {
    Alias a;
    a.name = QStringLiteral("DEMO");
    a.keys = {{QStringLiteral("DRIVER"), driverKindInfo(DriverKind::SQLite).name.toString()},
              {QStringLiteral("PATH"), DemoDatabase::path()},
              {QStringLiteral("CREATE FROM"), QStringLiteral(":/demo/demo.sql")}};
    return a;
}

AliasStore AliasStore::load(const QString& path) {
    QFile f(path);
    // With no path, or with a file that cannot be opened, DEMO is the only alias.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        AliasStore s;
        s.m_aliases.append(demoAlias());
        return s;
    }
    // The built-in alias stays on offer after the file's own, unless the
    // file has one of that name.
    AliasStore s = parse(QString::fromUtf8(f.readAll()));
    if (!s.find(QStringLiteral("DEMO")))
        s.m_aliases.append(demoAlias());
    return s;
}

AliasStore AliasStore::parse(const QString& text) {
    AliasStore s;
    // The alias the keys belong to: a section met again takes its later keys
    // too, whatever came between.
    qsizetype current = -1;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return at the end of each line of a CRLF file.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A header of "[]" leaves current at -1, so the keys below it are dropped until the
            // next header.
            current = s.indexOf(name);
            if (current < 0 && !name.isEmpty()) {
                s.m_aliases.append(Alias{name, {}});
                current = s.m_aliases.size() - 1;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=', or with nothing before it, is skipped. So is a key that comes before
        // any section.
        if (eq <= 0 || current < 0)
            continue;
        s.m_aliases[current].keys.append(
            {line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed()});
    }
    return s;
}

qsizetype AliasStore::indexOf(const QString& name) const {
    for (qsizetype i = 0; i < m_aliases.size(); ++i)
        if (m_aliases[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Alias* AliasStore::find(const QString& name) const {
    const qsizetype i = indexOf(name);
    return i < 0 ? nullptr : &m_aliases[i];
}
