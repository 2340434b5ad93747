#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One alias: its name and its keys (upper-case, in the file's order). A key
// given twice keeps its first value.
struct Alias {
    QString name;
    QList<QPair<QString, QString>> keys;

    QString value(const QString& key) const;
    QString driverName() const { return value(QStringLiteral("DRIVER")); }
};

// The aliases the support team configures: an INI file with one section per
// alias, read once, in the file's order. A section that appears again adds
// its keys to the alias of that name.
class AliasStore {
public:
    // The file named by VANTELO_ALIASES, else aliases.ini in the user's
    // configuration folder (vantelo/aliases.ini).
    static QString defaultPath();
    // Reads the file; the built-in DEMO alias follows the file's aliases (a
    // file's own [DEMO] section wins), or is the only one without a file.
    static AliasStore load(const QString& path);
    static AliasStore parse(const QString& text);
    static Alias demoAlias();

    const QList<Alias>& aliases() const { return m_aliases; }
    // Alias names compare without regard to letter case (accented letters
    // too, as the login upper-cases them).
    const Alias* find(const QString& name) const;

private:
    qsizetype indexOf(const QString& name) const;

    QList<Alias> m_aliases;
};
