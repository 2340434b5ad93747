#include "engine/aliasstore.h"

#include "engine/demodatabase.h"
#include "platform/textcase.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

QString Alias::value(const QString& key) const {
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
    a.keys = {{QStringLiteral("DRIVER"), QStringLiteral("SQLITE")},
              {QStringLiteral("PATH"), DemoDatabase::path()},
              {QStringLiteral("CREATE FROM"), QStringLiteral(":/demo/demo.sql")}};
    return a;
}

AliasStore AliasStore::load(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        AliasStore s;
        s.m_aliases.append(demoAlias());
        return s;
    }
    return parse(QString::fromUtf8(f.readAll()));
}

AliasStore AliasStore::parse(const QString& text) {
    AliasStore s;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            Alias a;
            a.name = line.mid(1, line.size() - 2).trimmed();
            if (!a.name.isEmpty() && !s.find(a.name))
                s.m_aliases.append(a);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || s.m_aliases.isEmpty())
            continue;
        s.m_aliases.last().keys.append(
            {line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed()});
    }
    return s;
}

const Alias* AliasStore::find(const QString& name) const {
    for (const Alias& a : m_aliases)
        if (TextCase::asciiEquals(a.name, name))
            return &a;
    return nullptr;
}
